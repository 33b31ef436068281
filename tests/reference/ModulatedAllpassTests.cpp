#include "reference/ModulatedAllpass.h"

#include <gtest/gtest.h>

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
