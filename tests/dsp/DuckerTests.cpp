#include "dsp/Ducker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
float run (Ducker& d, float level, int samples)
{
    float g = 1.0f;
    for (int i = 0; i < samples; ++i)
        g = d.processSample (level);
    return g;
}

Ducker prepared (double rate, float depth = 24.0f, float threshold = -40.0f, float attack = 10.0f, float release = 250.0f)
{
    Ducker d;
    d.prepare (rate);
    d.setParameters (depth, threshold, attack, release);
    return d;
}
} // namespace

TEST (Ducker, SettlesOnTheReductionTheLevelAsks)
{
    // Single-precision truth: the smoothed reduction settles about 0.0005 dB short of
    // the target (the target itself carries the log's rounding).
    struct Case { float level; float expectedDb; };
    for (auto c : { Case { 0.1f, 20.0f }, Case { 1.0f, 24.0f }, Case { 0.01f * std::pow (10.0f, 0.3f), 6.0f } })
    {
        auto d = prepared (44100.0);
        const auto gain = run (d, c.level, 44100 * 5);
        EXPECT_NEAR (d.getReductionDb(), c.expectedDb, 0.002f) << c.level;
        EXPECT_LT (d.getReductionDb(), c.expectedDb + 1.0e-4f) << c.level;
        EXPECT_NEAR (gain, std::pow (10.0f, -c.expectedDb / 20.0f), 1.0e-4f) << c.level;
    }
}

TEST (Ducker, ThresholdIsStrict)
{
    auto d = prepared (48000.0);
    const auto atThreshold = d.getThresholdGain();
    EXPECT_EQ (atThreshold, std::exp (-40.0f * 0.11512925f));

    EXPECT_EQ (run (d, atThreshold, 4800), 1.0f);
    EXPECT_EQ (d.getReductionDb(), 0.0f);

    EXPECT_LT (run (d, atThreshold * 1.01f, 4800), 1.0f);
}

TEST (Ducker, DepthZeroReleasesAndSnapsToExactlyOne)
{
    auto d = prepared (48000.0, 24.0f, -40.0f, 1.0f, 50.0f);
    run (d, 0.5f, 4800);
    ASSERT_GT (d.getReductionDb(), 10.0f);

    // Ducking switched off: depth 0, the reduction releases with the release time.
    d.setParameters (0.0f, -40.0f, 1.0f, 50.0f);
    auto previous = d.getReductionDb();
    int samples = 0;
    while (d.getReductionDb() > 0.0f && samples < 48000 * 10)
    {
        const auto g = d.processSample (0.5f);
        EXPECT_LE (d.getReductionDb(), previous);
        previous = d.getReductionDb();
        ++samples;
        if (d.getReductionDb() == 0.0f)
            EXPECT_EQ (g, 1.0f);
    }

    EXPECT_EQ (d.getReductionDb(), 0.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (d.processSample (1.0f), 1.0f);
}

TEST (Ducker, PeakEnvelopeFallsToOneOverEIn30Ms)
{
    auto d = prepared (44100.0);
    d.processSample (1.0f);
    run (d, 0.0f, 1323);
    EXPECT_NEAR (d.getEnvelope(), std::exp (-1.0f), 0.001f);
}

TEST (Ducker, CoefficientsAndTheirFloors)
{
    auto d = prepared (48000.0, 24.0f, -40.0f, 0.0f, 250.0f);
    const auto floorCoeff = d.getAttackCoeff();
    EXPECT_FLOAT_EQ (floorCoeff, std::exp (-1.0f / 4.8f));
    EXPECT_FLOAT_EQ (d.getReleaseCoeff(), std::exp (-1.0f / 12000.0f));
    EXPECT_EQ (d.getPeakReleaseCoeff(), std::exp (-1.0f / (48000.0f * 0.03f)));

    // Zero, negative and 0.1 ms times all land on the same floor.
    d.setParameters (-6.0f, -40.0f, -5.0f, 0.0f);
    EXPECT_EQ (d.getDepthDb(), 0.0f);
    EXPECT_EQ (d.getAttackCoeff(), floorCoeff);
    EXPECT_EQ (d.getReleaseCoeff(), floorCoeff);

    d.setParameters (24.0f, -40.0f, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ (d.getAttackCoeff(), floorCoeff);
}

TEST (Ducker, ThresholdAboveFullScaleNeverDucks)
{
    auto d = prepared (44100.0, 60.0f, 6.0f);
    EXPECT_NEAR (d.getThresholdGain(), 1.9953f, 1.0e-3f);
    EXPECT_EQ (run (d, 1.0f, 44100), 1.0f);
}

TEST (Ducker, GainStaysWithinItsBounds)
{
    auto d = prepared (44100.0, 60.0f, -60.0f, 1.0f, 50.0f);
    float minGain = 1.0f;
    for (int i = 0; i < 44100; ++i)
    {
        const auto g = d.processSample ((i / 4410) % 2 == 0 ? 1.0f : 0.0f);
        ASSERT_LE (g, 1.0f);
        minGain = std::min (minGain, g);
    }
    EXPECT_GE (minGain, 0.000999f); // 60 dB, up to rounding
    EXPECT_LT (minGain, 0.0011f);
}

TEST (Ducker, BeforePrepareTheEnvelopeIsTheCurrentLevel)
{
    Ducker d;
    EXPECT_EQ (d.getPeakReleaseCoeff(), 0.0f);
    d.processSample (0.8f);
    d.processSample (0.2f);
    EXPECT_EQ (d.getEnvelope(), 0.2f);
}

TEST (Ducker, ReleaseStartsWhenTheFallingTargetDropsBelowTheReduction)
{
    auto d = prepared (44100.0, 24.0f, -40.0f, 1.0f, 100.0f);
    run (d, 0.1f, 44100);
    const auto held = d.getReductionDb();

    // The envelope falls from 0.1 with 30 ms, so the target drops below the reduction at
    // once and the reduction releases smoothly rather than jumping to the target.
    d.processSample (0.0f);
    EXPECT_GE (d.getReductionDb(), held - 1.0e-3f);
    run (d, 0.0f, 2 * 44100);
    EXPECT_EQ (d.getReductionDb(), 0.0f);
}

TEST (Ducker, ABlockItCallsUnityIsOneOfUnitGainsAndAnyOtherIsWhatProcessGives)
{
    // Two duckers fed the same blocks, one through process, the other through
    // processUnlessUnity: where the latter says the gains are all 1, process must have
    // given exactly that; elsewhere both give the same bits, and they go on in the same
    // state either way. Blocks of quiet, loud and falling input, with the depth moved
    // and set to 0 between them, so that both answers occur.
    struct Block { float level; int length; float depthDb; };
    const Block blocks[] {
        { 0.001f, 480, 24.0f }, { 0.5f, 64, 24.0f }, { 0.5f, 333, 24.0f }, { 0.0f, 4800, 24.0f },
        { 0.0f, 48000, 24.0f }, { 0.001f, 1, 24.0f }, { 0.8f, 100, 0.0f }, { 0.8f, 48000, 0.0f },
        { 0.8f, 256, 0.0f }, { 0.8f, 512, 12.0f }, { 0.002f, 2400, 12.0f }, { 0.0f, 96000, 12.0f },
        { 0.3f, 7, 60.0f },
    };

    auto viaProcess = prepared (48000.0, 24.0f, -40.0f, 1.0f, 50.0f);
    auto viaUnity = prepared (48000.0, 24.0f, -40.0f, 1.0f, 50.0f);
    int unityBlocks = 0, otherBlocks = 0;

    for (const auto& b : blocks)
    {
        viaProcess.setParameters (b.depthDb, -40.0f, 1.0f, 50.0f);
        viaUnity.setParameters (b.depthDb, -40.0f, 1.0f, 50.0f);

        // A level that wobbles, so that no two samples of a block are the same.
        std::vector<float> gains ((size_t) b.length);
        for (size_t i = 0; i < gains.size(); ++i)
            gains[i] = b.level * (1.0f + 0.25f * std::sin ((float) i * 0.01f));

        auto others = gains;
        viaProcess.process (gains.data(), b.length);

        if (viaUnity.processUnlessUnity (others.data(), b.length))
        {
            ++unityBlocks;
            for (auto g : gains)
                ASSERT_EQ (g, 1.0f) << "level " << b.level << ", " << b.length << " samples";
        }
        else
        {
            ++otherBlocks;
            EXPECT_EQ (others, gains) << "level " << b.level << ", " << b.length << " samples";
        }

        EXPECT_EQ (viaUnity.getReductionDb(), viaProcess.getReductionDb());
        EXPECT_EQ (viaUnity.getEnvelope(), viaProcess.getEnvelope());
    }

    EXPECT_GE (unityBlocks, 3);
    EXPECT_GE (otherBlocks, 3);
}
