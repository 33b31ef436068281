// The block-wise audio path against the straightforward per-sample code it replaced
// (kept in tests/reference): the output must be the same to the last bit, for every
// block size and rate, with settings thrown between blocks.
#include "TestHelpers.h"

#include "reference/ReferencePlateReverb.h"
#include "reference/ReferenceProcessor.h"
#include "reference/ReferenceReverbEngine.h"

#include "dsp/Ducker.h"
#include "dsp/PlateReverb.h"
#include "dsp/ReverbEngine.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr int randomBlocks = 0; // stands for "random sizes" in the tables below

const int blockSizes[] { 1, 17, 64, 512, 4096, randomBlocks };
const double rates[] { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

/** Noise bursts at several levels with silent gaps and an impulse: ducking engages and
    lets go, the tail rings out, and every tap and branch gets signal. */
std::vector<float> testSignal (int numSamples, std::uint32_t seed)
{
    auto out = noise (numSamples, 1.0f, seed);
    const float levels[] { 0.3f, 0.0f, 0.001f, 0.05f, 0.0f, 0.8f };
    const auto section = std::max (numSamples / 6, 1);

    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] *= levels[std::min (i / section, 5)];

    out[(size_t) (section + 7) % (size_t) numSamples] = 1.0f;
    return out;
}

/** Cuts [0, total) into blocks of the given size (or random ones) and calls f (start, n). */
template <typename Function>
void forEachBlock (int total, int blockSize, std::uint32_t seed, Function&& f)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> randomSize (1, 1500);

    for (int start = 0; start < total;)
    {
        const auto n = std::min (total - start, blockSize == randomBlocks ? randomSize (rng) : blockSize);
        f (start, n);
        start += n;
    }
}

std::string describe (double rate, int blockSize)
{
    return std::to_string ((int) rate) + " Hz, blocks of "
         + (blockSize == randomBlocks ? std::string ("random size") : std::to_string (blockSize));
}

/** Bitwise equality, reporting the first difference. */
::testing::AssertionResult sameBits (const float* fast, const float* reference, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::memcmp (fast + i, reference + i, sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "first difference at sample " << i << ": " << fast[i]
                                                 << " against " << reference[i];
    return ::testing::AssertionSuccess();
}

struct PlateSettings
{
    float decay, damping, diffusion, modDepth, modRate;
};

PlateSettings randomPlateSettings (std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    return { 0.1f + 19.9f * unit (rng), unit (rng), unit (rng), unit (rng), 0.05f + 9.95f * unit (rng) };
}

ReverbParams randomEngineSettings (std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    ReverbParams p;
    p.decaySeconds = 0.1f + 19.9f * unit (rng);
    p.damping = unit (rng);
    p.preDelayMs = unit (rng) < 0.2f ? 0.0f : 200.0f * unit (rng);
    p.diffusion = unit (rng);
    p.modDepth = unit (rng);
    p.modRateHz = 0.05f + 9.95f * unit (rng);
    p.lowCutHz = 20.0f + 980.0f * unit (rng);
    p.highCutHz = 1000.0f + 19000.0f * unit (rng);
    // A third of the time in time with a tempo, up to the line's two seconds and past.
    if (unit (rng) < 0.33f)
    {
        p.preDelayQuarterNotes = NoteValue::at ((int) (unit (rng) * NoteValue::count)).quarterNotes();
        p.tempoBpm = 25.0 + 175.0 * unit (rng);
    }
    return p;
}
} // namespace

TEST (BlockProcessing, PlateMatchesThePerSampleReference)
{
    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (describe (rate, blockSize));
            const auto length = (int) (rate * 0.75);
            auto left = testSignal (length, 1), right = testSignal (length, 2);
            auto refLeft = left, refRight = right;

            PlateReverb plate;
            ReferencePlateReverb reference;
            plate.prepare (rate);
            reference.prepare (rate);
            std::mt19937 rng (3);

            forEachBlock (length, blockSize, 4, [&] (int start, int n)
            {
                const auto s = randomPlateSettings (rng);
                plate.setParameters (s.decay, s.damping, s.diffusion, s.modDepth, s.modRate);
                reference.setParameters (s.decay, s.damping, s.diffusion, s.modDepth, s.modRate);
                plate.process (left.data() + start, right.data() + start, n);
                reference.process (refLeft.data() + start, refRight.data() + start, n);
            });

            EXPECT_TRUE (sameBits (left.data(), refLeft.data(), length));
            EXPECT_TRUE (sameBits (right.data(), refRight.data(), length));
            EXPECT_EQ (plate.getLfoSin(), reference.getLfoSin());
            EXPECT_EQ (plate.getLfoCos(), reference.getLfoCos());
            EXPECT_GT (rms (left.data(), length), 1.0e-3);
        }
    }
}

TEST (BlockProcessing, PlateMatchesAtRatesWhereElementsShrinkToASample)
{
    // At 100 Hz the diffusers are one sample long, so chunks are single samples.
    for (const auto blockSize : { 1, 5, 300 })
    {
        SCOPED_TRACE (blockSize);
        auto left = testSignal (3000, 5), right = testSignal (3000, 6);
        auto refLeft = left, refRight = right;
        PlateReverb plate;
        ReferencePlateReverb reference;
        plate.prepare (100.0);
        reference.prepare (100.0);

        forEachBlock (3000, blockSize, 7, [&] (int start, int n)
        {
            plate.setParameters (2.0f, 0.3f, 0.7f, 1.0f, 5.0f);
            reference.setParameters (2.0f, 0.3f, 0.7f, 1.0f, 5.0f);
            plate.process (left.data() + start, right.data() + start, n);
            reference.process (refLeft.data() + start, refRight.data() + start, n);
        });

        EXPECT_TRUE (sameBits (left.data(), refLeft.data(), 3000));
        EXPECT_TRUE (sameBits (right.data(), refRight.data(), 3000));
    }
}

TEST (BlockProcessing, EngineMatchesThePerSampleReferenceIncludingTheEndOfATail)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (describe (rate, blockSize));
            // Half a second of signal, then silence long enough for a short tail to be
            // cleared to exact zeros.
            const auto signalLength = (int) (rate * 0.5), length = (int) (rate * 4.0);
            auto left = testSignal (signalLength, 8), right = testSignal (signalLength, 9);
            left.resize ((size_t) length, 0.0f);
            right.resize ((size_t) length, 0.0f);
            auto refLeft = left, refRight = right;

            ReverbEngine engine;
            ReferenceReverbEngine reference;
            engine.prepare (rate, 512);
            reference.prepare (rate, 512);
            std::mt19937 rng (10);

            forEachBlock (length, blockSize, 11, [&] (int start, int n)
            {
                auto p = randomEngineSettings (rng);
                if (start >= signalLength)
                {
                    // Let the tail die: a short decay, allpasses that ring less, and no
                    // predelay past the knob's, which would sound the signal again.
                    p.decaySeconds = 0.1f;
                    p.diffusion = 0.2f;
                    p.preDelayQuarterNotes = 0.0;
                }
                engine.setParameters (p);
                reference.setParameters (p);
                engine.process (left.data() + start, right.data() + start, n);
                reference.process (refLeft.data() + start, refRight.data() + start, n);
            });

            EXPECT_TRUE (sameBits (left.data(), refLeft.data(), length));
            EXPECT_TRUE (sameBits (right.data(), refRight.data(), length));
            EXPECT_EQ (engine.getToneUpdateCount(), reference.getToneUpdateCount());
            EXPECT_EQ (left.back(), 0.0f);
        }
    }
}

TEST (BlockProcessing, DuckerBlockGivesWhatItGivesSampleBySample)
{
    // Levels that cross the threshold both ways, sit on it, overflow and are not
    // numbers; settings from no depth to full, and depths changing between blocks.
    std::vector<float> levels;
    for (auto level : testSignal (20000, 12))
        levels.push_back (std::abs (level));
    levels[100] = std::numeric_limits<float>::infinity();
    levels[200] = std::numeric_limits<float>::quiet_NaN();
    levels[300] = 0.01f;

    struct Setting { float depth, threshold, attack, release; };
    for (const auto s : { Setting { 24.0f, -40.0f, 5.0f, 250.0f }, Setting { 0.0f, -40.0f, 5.0f, 250.0f },
                          Setting { 48.0f, -6.0f, 0.0f, 0.0f }, Setting { 12.0f, -60.0f, 100.0f, 2000.0f } })
    {
        for (const auto blockSize : { 1, 64, 4096 })
        {
            SCOPED_TRACE (std::to_string (s.depth) + " dB deep, threshold " + std::to_string (s.threshold)
                          + ", blocks of " + std::to_string (blockSize));
            Ducker fast, reference;
            for (auto* d : { &fast, &reference })
            {
                d->prepare (48000.0);
                d->setParameters (s.depth, s.threshold, s.attack, s.release);
            }

            // Every third block a new depth, which both glide to.
            auto gains = levels;
            std::vector<float> expected;
            int blockIndex = 0;
            forEachBlock ((int) gains.size(), blockSize, 13, [&] (int start, int n)
            {
                if (++blockIndex % 3 == 0)
                {
                    const float depths[] { s.depth, 36.0f, 0.0f };
                    for (auto* d : { &fast, &reference })
                        d->setParameters (depths[(blockIndex / 3) % 3], s.threshold, s.attack, s.release);
                }
                for (int i = start; i < start + n; ++i)
                    expected.push_back (reference.processSample (levels[(size_t) i]));
                fast.process (gains.data() + start, n);
            });

            EXPECT_TRUE (sameBits (gains.data(), expected.data(), (int) gains.size()));
            EXPECT_EQ (fast.getReductionDb(), reference.getReductionDb());
            EXPECT_EQ (fast.getEnvelope(), reference.getEnvelope());
        }
    }
}

namespace
{
/** Runs the processor and the per-sample reference side by side over a test signal,
    with parameters thrown between blocks, and returns the largest difference between
    their outputs (and of their ducking meters, in dB). */
struct ProcessorComparison
{
    float largestDifference = 0.0f, largestMeterDifference = 0.0f;
    bool identical = true;
    double outputRms = 0.0;
};

ProcessorComparison compareWithReference (double rate, int blockSize, bool duckingAllowed)
{
    const auto length = (int) (rate * 1.5);
    juce::AudioBuffer<float> buffer (2, length);
    const auto l = testSignal (length, 14), r = testSignal (length, 15);
    buffer.copyFrom (0, 0, l.data(), length);
    buffer.copyFrom (1, 0, r.data(), length);
    auto expected = buffer;

    EmberluneAudioProcessor processor;
    ReferenceProcessor reference (processor.apvts);
    setParam (processor, ParamIDs::duckEnabled, duckingAllowed ? 1.0f : 0.0f);
    processor.prepareToPlay (rate, 4096);
    reference.prepare (rate, 4096);

    std::mt19937 rng (16);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::MidiBuffer midi;
    ProcessorComparison result;
    auto blocks = 0;

    forEachBlock (length, blockSize, 17, [&] (int start, int n)
    {
        // Every few blocks a few parameters jump, as automation or a preset would move
        // them; the mix glides, ducking (where allowed) switches on and off.
        if (++blocks % 3 == 0)
            for (const auto* id : ParamIDs::all)
                if (unit (rng) < 0.3f && (duckingAllowed || std::string (id) != ParamIDs::duckEnabled))
                    processor.apvts.getParameter (id)->setValueNotifyingHost (unit (rng));

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        juce::AudioBuffer<float> referenceBlock (expected.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        reference.process (referenceBlock);

        const auto meter = processor.duckingDb.load();
        result.largestMeterDifference = std::max (result.largestMeterDifference, std::abs (meter - reference.getDuckingDb()));
        result.identical = result.identical && meter == reference.getDuckingDb();
    });

    for (int c = 0; c < 2; ++c)
    {
        result.identical = result.identical && sameBits (buffer.getReadPointer (c), expected.getReadPointer (c), length);
        for (int i = 0; i < length; ++i)
            result.largestDifference = std::max (result.largestDifference,
                                                 std::abs (buffer.getSample (c, i) - expected.getSample (c, i)));
    }

    result.outputRms = rms (buffer.getReadPointer (0), length);
    return result;
}
} // namespace

TEST (BlockProcessing, ProcessorWithoutDuckingMatchesThePerSampleReferenceBitForBit)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (describe (rate, blockSize));
            const auto result = compareWithReference (rate, blockSize, false);
            EXPECT_TRUE (result.identical) << "largest difference " << result.largestDifference;
            EXPECT_GT (result.outputRms, 1.0e-3);
        }
    }
}

TEST (BlockProcessing, ProcessorWithDuckingStaysWithinATolerance)
{
    // Not bit for bit: the ducker's logarithm and exponential are our own vectorised
    // ones (at most 1 ulp from the true value, see ExpLog), the reference uses the C
    // library's, and the two may round a gain differently in the last bit.
    auto largest = 0.0f;
    auto identicalRuns = 0;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (describe (rate, blockSize));
            const auto result = compareWithReference (rate, blockSize, true);
            EXPECT_LE (result.largestDifference, 1.0e-5f);
            EXPECT_LE (result.largestMeterDifference, 1.0e-4f);
            EXPECT_GT (result.outputRms, 1.0e-3);
            largest = std::max (largest, result.largestDifference);
            identicalRuns += result.identical ? 1 : 0;
        }
    }

    std::printf ("with ducking: largest difference from the reference %g; %d of %d runs identical\n",
                 (double) largest, identicalRuns, (int) (3 * std::size (blockSizes)));
}
