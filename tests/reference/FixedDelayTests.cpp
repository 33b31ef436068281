/*
 * Runs more samples through the delay than its buffer has slots, so that the exact comparisons
 * also cover wrapping.
 */
#include "reference/FixedDelay.h"

#include <gtest/gtest.h>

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
    // The longest delay four slots can hold, since the input takes one before the read.
    d.setSize (4, 3);
    std::vector<float> out;
    for (int i = 0; i < 10; ++i)
        out.push_back (d.process ((float) (i + 1)));

    const std::vector<float> expected { 0, 0, 0, 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ (out, expected);
    EXPECT_EQ (d.tap (0), 10.0f);
    // Ten writes leave writePos at 2: 2 - 1 - 3 = -2 wraps to slot 2, the oldest value.
    EXPECT_EQ (d.tap (3), 7.0f);
}
