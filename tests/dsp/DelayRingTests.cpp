#include "dsp/DelayRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

TEST (DelayRing, KeepsPositionsAcrossTheRingsEndAndTheCountersWrap)
{
    DelayRing ring;
    ring.setMinimumLength (200);
    ASSERT_EQ (ring.getLength(), 256);

    // Writes of a full span from every offset around the end of the ring, starting just
    // below 2^32 so the counter wraps too: every position reads back what was written
    // there, one by one and as a contiguous span.
    const auto top = std::numeric_limits<std::uint32_t>::max() - 300;
    std::vector<float> values ((size_t) DelayRing::spanLength);

    for (std::uint32_t step = 0; step < 16; ++step)
    {
        const auto start = top + 37 * step;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (float) (start + i);
        ring.write (start, values.data(), DelayRing::spanLength);

        for (std::uint32_t from = start; from < start + 8; ++from)
        {
            const auto* run = ring.span (from);
            for (std::uint32_t i = 0; from + i < start + (std::uint32_t) DelayRing::spanLength; ++i)
            {
                ASSERT_EQ (run[i], (float) (from + i)) << "span from " << from << ", sample " << i;
                ASSERT_EQ (ring.read (from + i), (float) (from + i));
            }
        }
    }
}
