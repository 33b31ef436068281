/*
 * Drives the reverb engine the way an audio callback would: prepare for a rate, set parameters
 * before a block, then process two channel buffers in place. Settings reach the sound by two
 * routes, since the first ones after prepare take hold at once while later cutoff changes are
 * spread over the samples that follow. The tests therefore combine rendered output with the
 * engine's getters and its running count of filter updates. Many comparisons are exact, because
 * silence, a shifted signal and a finished glide must match to the last bit.
 */
#include "AllocationCounter.h"

#include "dsp/ReverbEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// The default cutoffs are the ones prepare installs, and the glide test relies on that to expect
// no filter update. Fields not set here keep the defaults of ReverbParams.
ReverbParams params (float preDelayMs = 20.0f, float lowCut = 250.0f, float highCut = 12000.0f)
{
    ReverbParams p;
    p.preDelayMs = preDelayMs;
    p.lowCutHz = lowCut;
    p.highCutHz = highCut;
    return p;
}

/** The filter holds what JUCE's own coefficient object would hold for these values. */
bool sameCoefficients (const ToneFilter& f, const std::array<float, 6>& expected)
{
    // JUCE divides the six raw values by a0 and stores the remaining five, so the expected array
    // goes through the same constructor before the exact comparison.
    juce::dsp::IIR::Coefficients<float> reference { expected };
    const auto& c = f.getCoefficients();
    return reference.coefficients == juce::Array<float> (c.data(), (int) c.size());
}
} // namespace

TEST (ReverbEngine, PredelayLineSizeAndSampleCounts)
{
    struct Case { double rate; float ms; int expected; };
    // Times are limited to 0 to 200 ms: 500 ms at 44100 Hz gives 0.2 * 44100 = 8820 samples, as
    // 200 ms does, and -5 ms gives 0. A fraction of a sample is dropped: 0.05 ms at 48000 Hz is
    // 2.4, applied as 2.
    const Case cases[] {
        { 44100.0, 0.0f, 0 }, { 44100.0, 200.0f, 8820 }, { 44100.0, 500.0f, 8820 }, { 44100.0, -5.0f, 0 },
        { 48000.0, 200.0f, 9600 }, { 48000.0, 20.0f, 960 }, { 48000.0, 0.05f, 2 },
    };

    for (const auto& c : cases)
    {
        ReverbEngine engine;
        engine.prepare (c.rate, 512);
        // The line holds one sample more than the longest delay, 8820 + 1 or 9600 + 1, whatever
        // delay is set later.
        EXPECT_EQ (engine.getPreDelaySize(), c.rate == 44100.0 ? 8821 : 9601);
        engine.setParameters (params (c.ms));
        EXPECT_EQ (engine.getPreDelaySamples(), c.expected) << c.rate << " Hz, " << c.ms << " ms";
    }
}

TEST (ReverbEngine, PredelayShiftsTheWholeWetSignal)
{
    // Modulation would follow elapsed time rather than the input, so a delayed impulse would meet
    // the plate in another phase and the two renders could not match sample for sample.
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
            engine.process (left.data() + start, right.data() + start, std::min (256, 24000 - start));
        }
        return std::make_pair (left, right);
    };

    const auto undelayed = render (0.0f);
    const auto delayed = render (20.0f);

    // 20 ms at 48000 Hz is 960 samples. Exact zeros here also show that the dry impulse at sample
    // 0 does not remain in the output.
    for (size_t i = 0; i < 960; ++i)
        ASSERT_TRUE (delayed.first[i] == 0.0f && delayed.second[i] == 0.0f) << i;

    for (size_t i = 0; i + 960 < 24000; ++i)
    {
        // 960 is three blocks of 256 plus 192, so the delayed signal sits differently against the
        // block boundaries. Equality holds only if the result does not depend on where blocks
        // begin.
        ASSERT_EQ (delayed.first[i + 960], undelayed.first[i]) << i;
        ASSERT_EQ (delayed.second[i + 960], undelayed.second[i]) << i;
    }
}

TEST (ReverbEngine, ToneFilterCutoffsAreClamped)
{
    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;

    struct Case { double rate; float low, high; float appliedLow, appliedHigh; };
    // The upper limit is 0.49 of the rate: 15680 Hz at 32000, but 21609 Hz at 44100, where 20000
    // passes unchanged. The lower limits differ, 10 Hz for the low cut and 20 Hz for the high cut.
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

        // The getters report the requested cutoff, not the limited one: a request for 5 Hz reads
        // back as 5 while the filter runs at 10.
        EXPECT_EQ (engine.getLastLowCutHz(), c.low);
        EXPECT_EQ (engine.getLastHighCutHz(), c.high);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (sameCoefficients (engine.getLowCut (ch), Coeffs::makeHighPass (c.rate, c.appliedLow)))
                << c.rate << " Hz, low cut " << c.low;
            EXPECT_TRUE (sameCoefficients (engine.getHighCut (ch), Coeffs::makeLowPass (c.rate, c.appliedHigh)))
                << c.rate << " Hz, high cut " << c.high;
        }
    }
}

TEST (ReverbEngine, CutoffsApplyAtOnceFirstThenGlideAndLandOnTheTarget)
{
    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    ReverbEngine engine;
    engine.prepare (48000.0, 512);
    // Counts are compared with a reading taken after prepare, so the test does not depend on how
    // many updates prepare itself makes.
    const auto afterPrepare = engine.getToneUpdateCount();
    EXPECT_EQ (engine.getLastLowCutHz(), 250.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 12000.0f);

    // The defaults are what prepare installed already.
    engine.setParameters (params (20.0f, 250.0f, 12000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterPrepare);
    EXPECT_FALSE (engine.isGliding());

    // The first settings after prepare apply at once.
    engine.prepare (48000.0, 512);
    const auto afterSecondPrepare = engine.getToneUpdateCount();
    engine.setParameters (params (20.0f, 300.0f, 12000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterSecondPrepare + 1);
    EXPECT_EQ (engine.getLastLowCutHz(), 300.0f);
    EXPECT_FALSE (engine.isGliding());

    // The same settings again, or one unit in the last place away, change nothing.
    for (int i = 0; i < 10; ++i)
        engine.setParameters (params (20.0f, std::nextafter (300.0f, 1000.0f), std::nextafter (12000.0f, 0.0f)));
    EXPECT_EQ (engine.getToneUpdateCount(), afterSecondPrepare + 1);
    EXPECT_FALSE (engine.isGliding());

    // Later changes glide: nothing moves until samples go through, then the filters
    // take new coefficients at every sample and land on the target's own.
    std::vector<float> left (16384, 0.0f), right (16384, 0.0f);
    engine.setParameters (params (20.0f, 1000.0f, 2000.0f));
    EXPECT_EQ (engine.getToneUpdateCount(), afterSecondPrepare + 1);
    EXPECT_TRUE (engine.isGliding());

    engine.process (left.data(), right.data(), 1);
    // Both cutoffs moved, yet the count rose by one: an update covers the low cut and the high cut
    // together.
    EXPECT_EQ (engine.getToneUpdateCount(), afterSecondPrepare + 2);
    EXPECT_GT (engine.getLastLowCutHz(), 300.0f);
    EXPECT_LT (engine.getLastLowCutHz(), 1000.0f);
    EXPECT_LT (engine.getLastHighCutHz(), 12000.0f);
    EXPECT_GT (engine.getLastHighCutHz(), 2000.0f);

    // One glide sample is already spent, so this block outlasts the glide by one sample, and the
    // total below shows that the extra sample causes no update. The buffers hold 16384 samples,
    // about 0.34 s at this rate, so a longer glide time needs larger ones.
    const auto glideSamples = (int) std::lround (ReverbEngine::toneGlideSeconds * 48000.0);
    engine.process (left.data(), right.data(), glideSamples);
    EXPECT_FALSE (engine.isGliding());
    EXPECT_EQ (engine.getLastLowCutHz(), 1000.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 2000.0f);
    EXPECT_TRUE (sameCoefficients (engine.getLowCut (0), Coeffs::makeHighPass (48000.0, 1000.0f)));
    EXPECT_TRUE (sameCoefficients (engine.getHighCut (1), Coeffs::makeLowPass (48000.0, 2000.0f)));
    const auto afterGlide = engine.getToneUpdateCount();
    EXPECT_EQ (afterGlide - (afterSecondPrepare + 1), glideSamples);

    // Steady again: no more updates.
    engine.setParameters (params (20.0f, 1000.0f, 2000.0f));
    engine.process (left.data(), right.data(), 4096);
    EXPECT_EQ (engine.getToneUpdateCount(), afterGlide);

    // snapParameters ends a glide at once.
    engine.setParameters (params (20.0f, 40.0f, 15000.0f));
    engine.snapParameters();
    EXPECT_FALSE (engine.isGliding());
    EXPECT_EQ (engine.getLastLowCutHz(), 40.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 15000.0f);

    // A new prepare goes back to 250 / 12000 until the next block's settings.
    engine.prepare (96000.0, 512);
    EXPECT_EQ (engine.getLastLowCutHz(), 250.0f);
    EXPECT_EQ (engine.getLastHighCutHz(), 12000.0f);
    EXPECT_TRUE (sameCoefficients (engine.getLowCut (0), Coeffs::makeHighPass (96000.0, 250.0f)));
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
        // Negation is exact in floating point, so each pair sums to exactly zero. The engine is
        // fresh, with no earlier tail that could hide a leak.
        right[i] = -left[i];
    }

    engine.process (left.data(), right.data(), 1024);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;
}

TEST (ReverbEngine, ProcessingAllocatesNothingOncePrepared)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    ReverbEngine engine;
    engine.prepare (48000.0, 512);
    std::vector<float> left (512, 0.1f), right (512, -0.05f);

    // Counting starts after prepare and after the test's own vectors exist, so their allocations
    // stay out of the total.
    AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        // Every block asks for new values, with the predelay going from 0 to 147 ms, so changing
        // settings and gliding filters are covered as well as steady processing.
        auto p = params (block * 3.0f, 100.0f + block, 15000.0f - block * 10.0f);
        p.decaySeconds = 0.5f + block;
        engine.setParameters (p);
        engine.process (left.data(), right.data(), 512);
    }
    engine.process (left.data(), right.data(), 0);

    EXPECT_EQ (counter.count(), 0u);
}

TEST (ReverbEngine, ADeadTailIsClearedToExactZerosButALiveOneIsNot)
{
    ReverbEngine engine;
    engine.prepare (48000.0, 512);
    auto p = params();
    p.decaySeconds = 0.3f;
    engine.setParameters (p);

    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    left[0] = right[0] = 1.0f;
    engine.process (left.data(), right.data(), 512);

    // A short decay sinks below the floor within seconds; a moment later the output is
    // exactly zero, and stays so.
    int firstZeroBlock = -1;
    for (int block = 0; block < 48000 * 10 / 512; ++block)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine.setParameters (p);
        engine.process (left.data(), right.data(), 512);
        const auto silent = std::all_of (left.begin(), left.end(), [] (float s) { return s == 0.0f; });
        if (silent && firstZeroBlock < 0)
            firstZeroBlock = block;
        // Any later sound discards the candidate, so the final value marks the start of a silence
        // that lasted to the end of the run, not a passing gap.
        if (! silent)
            firstZeroBlock = -1;
    }
    EXPECT_GE (firstZeroBlock, 0);
    EXPECT_LT (firstZeroBlock * 512, 48000 * 5);

    // An impulse through a plate with no diffusion leaves long silent gaps between its
    // echoes; they must come through untouched.
    ReverbEngine sparse;
    // At this rate the plate's lengths are the unscaled ones its own tests list, and 14000 Hz
    // stays below the 0.49 limit of about 14583 Hz.
    sparse.prepare (29761.0, 512);
    auto q = params (0.0f, 10.0f, 14000.0f);
    q.diffusion = 0.0f;
    q.modDepth = 0.0f;
    q.decaySeconds = 10.0f;
    sparse.setParameters (q);
    std::vector<float> l (29761 * 2, 0.0f), r (29761 * 2, 0.0f);
    l[0] = r[0] = 1.0f;
    sparse.process (l.data(), r.data(), (int) l.size());
    // The plate's tests put a left echo at sample 12725, 2043 samples after the one before it.
    // Clearing the state during that gap would lose it. The neighbouring samples are included
    // because the filters can spread the pulse.
    EXPECT_GT (std::abs (l[12725]) + std::abs (l[12726]) + std::abs (l[12724]), 0.01f);
    // Sample 40000 is about 1.3 s in, early in a 10 s decay, so echoes must still be arriving. The
    // maximum is signed, so only positive ones count.
    EXPECT_GT (*std::max_element (l.begin() + 40000, l.end()), 1.0e-4f);
}
