#include "reference/Allpass.h"

#include <gtest/gtest.h>

#include <vector>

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
