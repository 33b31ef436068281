#pragma once

#include <cstdint>
#include <cstring>

namespace emberlune
{
/** True when two values are the same bit for bit. What is worked out from a setting
    once per block is kept while the setting stays the same to the last bit: the same
    input through the same arithmetic gives the same result, so keeping the old result
    changes nothing. Plain == would not do, since +0 equals -0 and NaN equals nothing. */
inline bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

inline bool sameBits (double a, double b) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}
} // namespace emberlune
