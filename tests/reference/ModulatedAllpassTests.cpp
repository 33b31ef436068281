#include "reference/Allpass.h"
#include "reference/FixedDelay.h"
#include "reference/ModulatedAllpass.h"
#include "dsp/NearlyEqual.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST (FixedDelay, WritesBeforeReadingSoDelayZeroIsTheInput)
{
    FixedDelay d;
    d.setSize (5, 0);
    for (float x : { 0.5f, -1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f })
        EXPECT_EQ (d.process (x), x);
}

TEST (FixedDelay, DelaysByDelaySamplesAndWrapsAtSize)
{
    FixedDelay d;
    d.setSize (4, 3);
    std::vector<float> out;
    for (int i = 0; i < 10; ++i)
        out.push_back (d.process ((float) (i + 1)));

    const std::vector<float> expected { 0, 0, 0, 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ (out, expected);
    EXPECT_EQ (d.tap (0), 10.0f);
    EXPECT_EQ (d.tap (3), 7.0f);
}

TEST (Allpass, ImpulseResponseOfADelayOfItsSize)
{
    // With this sign convention the impulse response is g at 0, then (1 - g^2) (-g)^(k-1) at k N.
    Allpass ap;
    ap.setSize (3);
    const auto g = 0.5f;
    std::vector<float> out;
    out.push_back (ap.process (1.0f, g));
    for (int i = 1; i < 10; ++i)
        out.push_back (ap.process (0.0f, g));

    const std::vector<float> expected { 0.5f, 0, 0, 0.75f, 0, 0, -0.375f, 0, 0, 0.1875f };
    EXPECT_EQ (out, expected);
}

TEST (Allpass, CoefficientZeroIsAPureDelay)
{
    Allpass ap;
    ap.setSize (2);
    std::vector<float> out;
    for (int i = 0; i < 5; ++i)
        out.push_back (ap.process ((float) (i + 1), 0.0f));
    EXPECT_EQ (out, (std::vector<float> { 0, 0, 1, 2, 3 }));
}

TEST (ModulatedAllpass, InterpolatesBetweenTheTwoNeighbours)
{
    ModulatedAllpass ap;
    ap.setSize (10, 3.0f, 1.0f, 8.0f);
    // Feed a ramp with g = 0 (a modulated delay); read 3.25 samples back.
    float y = 0.0f;
    for (int i = 0; i < 8; ++i)
        y = ap.process ((float) i, 0.0f, 1.0f, 0.25f);

    // At i = 7 the samples written 3 and 4 samples ago are 4 and 3.
    EXPECT_FLOAT_EQ (y, 3.75f);
}

TEST (ModulatedAllpass, ClampsTheDelayToItsRange)
{
    struct Case { float modulation; float expected; };
    // Ramp input, g = 0: the output is i - delay once the buffer is full.
    for (auto c : { Case { -100.0f, 9.0f - 1.0f }, Case { 100.0f, 9.0f - 6.0f }, Case { 0.0f, 9.0f - 3.0f } })
    {
        ModulatedAllpass ap;
        ap.setSize (10, 3.0f, 1.0f, 6.0f);
        float y = 0.0f;
        for (int i = 0; i < 10; ++i)
            y = ap.process ((float) i, 0.0f, c.modulation, 1.0f);
        EXPECT_EQ (y, c.expected) << "modulation " << c.modulation;
    }
}

TEST (NearlyEqual, FollowsTheMagnitudeScaledRule)
{
    const auto one = 1.0f;
    const auto oneUp = std::nextafter (one, 2.0f);
    const auto minusOneDown = std::nextafter (-one, -2.0f);
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE (emberlune::nearlyEqual (one, oneUp));
    EXPECT_TRUE (emberlune::nearlyEqual (-one, minusOneDown)); // negative values compare by magnitude
    EXPECT_FALSE (emberlune::nearlyEqual (250.0f, 251.0f));
    EXPECT_FALSE (emberlune::nearlyEqual (1.0f, 1.0f + 4.0f * std::numeric_limits<float>::epsilon()));
    EXPECT_TRUE (emberlune::nearlyEqual (0.0f, std::numeric_limits<float>::min()));
    EXPECT_TRUE (emberlune::nearlyEqual (inf, inf));
    EXPECT_FALSE (emberlune::nearlyEqual (inf, -inf));
    EXPECT_FALSE (emberlune::nearlyEqual (inf, 1.0f));
    EXPECT_FALSE (emberlune::nearlyEqual (nan, 1.0f));
    EXPECT_FALSE (emberlune::nearlyEqual (nan, nan));
}
