/*
 * Pins down when two floats count as equal: neighbouring values do, clearly separated ones do not,
 * and infinities and NaN get cases of their own.
 */
#include "dsp/NearlyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    // A tolerance scaled by these magnitudes alone would be about min times epsilon, so passing
    // here takes an absolute floor near zero.
    EXPECT_TRUE (emberlune::nearlyEqual (0.0f, std::numeric_limits<float>::min()));
    EXPECT_TRUE (emberlune::nearlyEqual (inf, inf));
    EXPECT_FALSE (emberlune::nearlyEqual (inf, -inf));
    EXPECT_FALSE (emberlune::nearlyEqual (inf, 1.0f));
    EXPECT_FALSE (emberlune::nearlyEqual (nan, 1.0f));
    EXPECT_FALSE (emberlune::nearlyEqual (nan, nan));
}
