/*
 * Checks a stereo reverb engine from outside, through its getters and the samples it writes back
 * into the buffers it is given. Each test prepares an engine for a sample rate and largest block,
 * hands it a parameter set, and then either reads back the derived state or processes audio in
 * place. Most comparisons are exact rather than within a tolerance, so a change that alters only
 * the rounding can fail them. The tests share no engine.
 */
#include "AllocationCounter.h"

#include "dsp/ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Sets just the pre-delay and the two cutoffs; the other fields keep the defaults of ReverbParams.
// The cutoff defaults here equal the 250 and 12000 Hz that prepare installs.
ReverbParams params (float preDelayMs = 20.0f, float lowCut = 250.0f, float highCut = 12000.0f)
{
    ReverbParams p;
    p.preDelayMs = preDelayMs;
    p.lowCutHz = lowCut;
    p.highCutHz = highCut;
    return p;
}

// The expected six raw values go through JUCE's own constructor first, which divides by a0 and
// stores five. Both sides then have the same form and rounding, so exact equality works.
bool sameCoefficients (const juce::dsp::IIR::Coefficients<float>& c, const std::array<float, 6>& expected)
{
    juce::dsp::IIR::Coefficients<float> reference { expected };
    return c.coefficients == reference.coefficients;
}
} // namespace

TEST (ReverbEngine, PredelayLineSizeAndSampleCounts)
{
    struct Case { double rate; float ms; int expected; };
    // The delay is held between 0 and 200 ms, then becomes whole samples: 500 ms at 44100 Hz gives
    // 0.2 * 44100 = 8820, -5 ms gives 0, and 0.05 ms at 48000 Hz is 2.4 samples, which gives 2.
    const Case cases[] {
        { 44100.0, 0.0f, 0 }, { 44100.0, 200.0f, 8820 }, { 44100.0, 500.0f, 8820 }, { 44100.0, -5.0f, 0 },
        { 48000.0, 200.0f, 9600 }, { 48000.0, 20.0f, 960 }, { 48000.0, 0.05f, 2 },
    };

    for (const auto& c : cases)
    {
        ReverbEngine engine;
        engine.prepare (c.rate, 512);
        // One slot more than the longest delay: 8820 + 1 or 9600 + 1. The size follows the rate
        // alone, before any parameters are set.
        EXPECT_EQ (engine.getPreDelay().size, c.rate == 44100.0 ? 8821 : 9601);
        engine.setParameters (params (c.ms));
        EXPECT_EQ (engine.getPreDelay().delaySamples, c.expected) << c.rate << " Hz, " << c.ms << " ms";
    }
}

TEST (ReverbEngine, PredelayShiftsTheWholeWetSignal)
{
    auto render = [] (float preDelayMs)
    {
        ReverbEngine engine;
        engine.prepare (48000.0, 256);
        auto p = params (preDelayMs);
        p.modDepth = 0.0f; // keep the path time-invariant
        std::vector<float> left (24000, 0.0f), right (24000, 0.0f);
        left[0] = 1.0f;
        right[0] = 0.5f;
        for (int start = 0; start < 24000; start += 256)
        {
            engine.setParameters (p);
            // 24000 is no multiple of 256, so the last block is shorter: 24000 - 93 * 256 = 192
            // samples.
            engine.process (left.data() + start, right.data() + start, std::min (256, 24000 - start));
        }
        return std::make_pair (left, right);
    };

    const auto undelayed = render (0.0f);
    const auto delayed = render (20.0f);

    // 20 ms at 48000 Hz is 960 samples. The input impulse sits at index 0, so a zero there also
    // shows that the output carries no dry signal.
    for (size_t i = 0; i < 960; ++i)
        ASSERT_TRUE (delayed.first[i] == 0.0f && delayed.second[i] == 0.0f) << i;

    for (size_t i = 0; i + 960 < 24000; ++i)
    {
        ASSERT_EQ (delayed.first[i + 960], undelayed.first[i]) << i;
        ASSERT_EQ (delayed.second[i + 960], undelayed.second[i]) << i;
    }
}

TEST (ReverbEngine, ToneFilterCutoffsAreClamped)
{
    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;

    struct Case { double rate; float low, high; float appliedLow, appliedHigh; };
    // Low cuts are held from 10 Hz and high cuts from 20 Hz, both up to 0.49 of the rate: 0.49 *
    // 32000 = 15680, while at 44100 Hz the limit is 21609 and 20000 passes unchanged.
    const Case cases[] {
        { 44100.0, 5.0f, 12000.0f, 10.0f, 12000.0f },
        { 44100.0, 250.0f, 10.0f, 250.0f, 20.0f },
        { 32000.0, 250.0f, 20000.0f, 250.0f, 15680.0f },
        { 44100.0, 250.0f, 20000.0f, 250.0f, 20000.0f },
        { 44100.0, 30000.0f, 12000.0f, 0.49f * 44100.0f, 12000.0f }, // a low cut above the limit
    };

    for (const auto& c : cases)
    {
        ReverbEngine engine;
        engine.prepare (c.rate, 512);
        engine.setParameters (params (20.0f, c.low, c.high));

        // These getters give the cutoff as requested, not as applied: 5 Hz reads back as 5 though
        // the filter is made for 10.
        EXPECT_EQ (engine.getLastLowCutHz(), c.low);
        EXPECT_EQ (engine.getLastHighCutHz(), c.high);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (sameCoefficients (engine.getLowCutCoefficients (ch), Coeffs::makeHighPass (c.rate, c.appliedLow)))
                << c.rate << " Hz, low cut " << c.low;
            EXPECT_TRUE (sameCoefficients (engine.getHighCutCoefficients (ch), Coeffs::makeLowPass (c.rate, c.appliedHigh)))
                << c.rate << " Hz, high cut " << c.high;
        }
    }
}

TEST (ReverbEngine, CoefficientsAreComputedOnlyWhenACutoffChanges)
{
    ReverbEngine engine;
    engine.prepare (48000.0, 512);
    // Taken as a baseline, so the later checks count only updates after prepare, however many
    // prepare makes itself.
    const auto afterPrepare = engine.getToneUpdateCount();
    EXPECT_EQ (engine.getLastLowCutHz(), 250.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 12000.0f);

    // The defaults are what prepare installed already.
    engine.setParameters (params (20.0f, 250.0f, 12000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare);

    engine.setParameters (params (20.0f, 300.0f, 12000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare + 1);

    for (int i = 0; i < 10; ++i)
        engine.setParameters (params (20.0f, 300.0f, 12000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare + 1);

    // One unit in the last place counts as unchanged.
    engine.setParameters (params (20.0f, std::nextafter (300.0f, 1000.0f), std::nextafter (12000.0f, 0.0f)));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare + 1);

    engine.setParameters (params (20.0f, 300.0f, 11000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare + 2);

    // A new prepare goes back to 250 / 12000 until the next block's settings.
    engine.prepare (96000.0, 512);
    EXPECT_EQ (engine.getLastLowCutHz(), 250.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 12000.0f);
    // Coefficients depend on the rate as well as the cutoff, so they must match a filter designed
    // for 96000 Hz.
    EXPECT_TRUE (sameCoefficients (engine.getLowCutCoefficients (0),
                                   juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (96000.0, 250.0f)));
}

TEST (ReverbEngine, OppositeChannelsCancelToSilence)
{
    ReverbEngine engine;
    engine.prepare (44100.0, 1024);
    engine.setParameters (params());

    std::vector<float> left (1024), right (1024);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin ((float) i * 0.05f);
        // An exact negation, so left + right is exactly 0 for every sample and the silence can be
        // checked without a tolerance.
        right[i] = -left[i];
    }

    engine.process (left.data(), right.data(), 1024);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;
}

TEST (ReverbEngine, ProcessingAllocatesNothingOncePrepared)
{
    ReverbEngine engine;
    engine.prepare (48000.0, 512);
    std::vector<float> left (512, 0.1f), right (512, -0.05f);

    // Created after prepare and the two vectors, whose allocations are allowed.
    AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        // Every block moves the pre-delay (0 to 147 ms), both cutoffs and the decay, so the
        // recalculation paths run under the counter too, not just steady processing.
        auto p = params (block * 3.0f, 100.0f + block, 15000.0f - block * 10.0f);
        p.decaySeconds = 0.5f + block;
        engine.setParameters (p);
        engine.process (left.data(), right.data(), 512);
    }
    // An empty block must be accepted as well, and allocate nothing.
    engine.process (left.data(), right.data(), 0);

    EXPECT_EQ (counter.count(), 0u);
}
