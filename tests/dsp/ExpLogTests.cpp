#include "dsp/Ducker.h"
#include "dsp/ExpLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

float floatOf (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof (x));
    return x;
}

/** Distance in units in the last place between two finite floats of the same sign. */
std::int64_t ulpDistance (float a, float b)
{
    return std::llabs ((std::int64_t) bitsOf (a) - (std::int64_t) bitsOf (b));
}

struct Accuracy
{
    std::int64_t worstUlps = 0;
    float worstInput = 0.0f;
    long tested = 0, notCorrectlyRounded = 0;
};

/** Runs f over every `stride`-th float between two positive or two negative floats and
    compares it with the correctly rounded truth (the double-precision function, whose
    error is far below half a float ulp, rounded once). */
template <typename Fast, typename Exact>
Accuracy measure (float from, float to, std::uint32_t stride, Fast&& fast, Exact&& exact)
{
    Accuracy a;
    auto lo = bitsOf (from), hi = bitsOf (to);
    if (lo > hi)
        std::swap (lo, hi);

    for (auto b = lo; b <= hi && b >= lo; b += stride)
    {
        const auto x = floatOf (b);
        const auto truth = (float) exact ((double) x);
        const auto ulps = ulpDistance (fast (x), truth);
        ++a.tested;
        a.notCorrectlyRounded += ulps != 0 ? 1 : 0;
        if (ulps > a.worstUlps)
        {
            a.worstUlps = ulps;
            a.worstInput = x;
        }
    }

    return a;
}
} // namespace

TEST (ExpLog, LogarithmIsWithinOneUlpOverTheDuckersRange)
{
    // The ducker takes the logarithm of envelopes above the threshold: from the lowest
    // threshold (-60 dB) up to the largest float. A prime stride reaches every mantissa
    // pattern across the range.
    const auto lowest = std::exp (-60.0f * Ducker::dbToNeper);
    const auto a = measure (lowest, std::numeric_limits<float>::max(), 101,
                            [] (float x) { return emberlune::logOf (x); }, [] (double x) { return std::log (x); });

    EXPECT_GT (a.tested, 10'000'000);
    EXPECT_LE (a.worstUlps, 1) << "at " << a.worstInput;
    // Nearly always correctly rounded.
    EXPECT_LT ((double) a.notCorrectlyRounded, 1.0e-4 * (double) a.tested);
    std::printf ("logOf: %ld values, %ld not correctly rounded, worst %lld ulp\n",
                 a.tested, a.notCorrectlyRounded, (long long) a.worstUlps);
}

TEST (ExpLog, ExponentialIsWithinOneUlpOverTheDuckersRange)
{
    // The ducker's gains: e^(-r / 20 ln 10) for reductions r from 0.001 dB to the
    // deepest setting, 60 dB; and, more sparsely, the whole range the function accepts.
    const auto a = measure (-0.001f * Ducker::dbToNeper, -60.0f * Ducker::dbToNeper, 13,
                            [] (float y) { return emberlune::expOf (y); }, [] (double y) { return std::exp (y); });
    EXPECT_GT (a.tested, 10'000'000);
    EXPECT_LE (a.worstUlps, 1) << "at " << a.worstInput;
    EXPECT_LT ((double) a.notCorrectlyRounded, 1.0e-4 * (double) a.tested);
    std::printf ("expOf: %ld values, %ld not correctly rounded, worst %lld ulp\n",
                 a.tested, a.notCorrectlyRounded, (long long) a.worstUlps);

    for (const auto& [from, to] : { std::pair { -80.0f, -1.0e-30f }, std::pair { 1.0e-30f, 80.0f } })
    {
        const auto wide = measure (from, to, 1009, [] (float y) { return emberlune::expOf (y); },
                                   [] (double y) { return std::exp (y); });
        EXPECT_LE (wide.worstUlps, 1) << "at " << wide.worstInput;
    }
}

TEST (ExpLog, EdgesOfTheirRanges)
{
    EXPECT_EQ (emberlune::logOf (1.0f), 0.0f);
    EXPECT_EQ (emberlune::logOf (std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ (emberlune::expOf (0.0f), 1.0f);
    EXPECT_EQ (emberlune::expOf (-0.0f), 1.0f);

    // Powers of two have exact logarithms up to rounding of k ln 2.
    for (int k = -10; k <= 127; ++k)
        EXPECT_EQ (emberlune::logOf (std::ldexp (1.0f, k)), (float) ((double) k * std::log (2.0))) << k;
}
