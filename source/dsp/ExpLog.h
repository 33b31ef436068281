#pragma once

#include <cstdint>
#include <cstring>

/** Natural exponential and logarithm of floats, written so that a loop over them
    compiles to vector code, and giving the same result on every machine.

    Both work in double precision from an exact reduction of the argument and round
    once to float at the end, so the result is the correctly rounded one or its
    neighbour (at most 1 ulp from the true value; measured by the tests over the whole
    range the ducker feeds them). The library functions they replace choose between
    implementations by processor at run time and so may differ from one machine to
    the next in the last bit; these are plain IEEE arithmetic in a fixed order. */
namespace emberlune
{
namespace detail
{
inline std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline float floatOf (std::uint32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline double doubleOf (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

constexpr double ln2 = 0.6931471805599453094;
} // namespace detail

/** a where `pick` is true, else b, by masking bits: both values are always computed,
    so a loop over this stays free of branches and compiles to vector code. */
inline float select (bool pick, float a, float b) noexcept
{
    const auto mask = 0u - (std::uint32_t) pick;
    return detail::floatOf ((detail::bitsOf (a) & mask) | (detail::bitsOf (b) & ~mask));
}

/** ln x for positive normal x and +infinity (which it returns as it is). */
inline float logOf (float x) noexcept
{
    using namespace detail;

    // x = 2^k * m with m in [sqrt(1/2), sqrt(2)): subtracting the bits of sqrt(1/2)
    // moves the exponent boundary there, and the integer shift takes k from the result.
    const auto bits = bitsOf (x);
    const auto offset = (std::int32_t) (bits - 0x3f3504f3u);
    const auto k = offset >> 23;
    const auto m = (double) floatOf (bits - ((std::uint32_t) k << 23));

    // ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 0.1716: the odd series to
    // s^13 leaves an error below 1e-12 of the result.
    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s;
    const auto series = 1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13))))));
    const auto result = (float) ((double) k * ln2 + 2.0 * s * series);

    return select (bits >= 0x7f800000u, x, result);
}

/** e^y for y in [-80, 80]. */
inline float expOf (float y) noexcept
{
    using namespace detail;

    // y = n ln 2 + t with n the nearest integer and |t| <= ln 2 / 2; adding and taking
    // away 1.5 * 2^52 rounds to an integer in the last bits of the double.
    constexpr double shifter = 6755399441055744.0;
    const auto yd = (double) y;
    const auto shifted = yd * (1.0 / ln2) + shifter;
    const auto n = shifted - shifter;
    const auto t = yd - n * ln2;

    // e^t by its Taylor series to t^11: the first omitted term is below 1e-13 of it.
    const auto p = 1.0 + t * (1.0 + t * (1.0 / 2 + t * (1.0 / 6 + t * (1.0 / 24 + t * (1.0 / 120 + t * (1.0 / 720
                 + t * (1.0 / 5040 + t * (1.0 / 40320 + t * (1.0 / 362880 + t * (1.0 / 3628800 + t * (1.0 / 39916800)))))))))));

    // 2^n built from its exponent bits; n itself sits in the low bits of the shifted
    // sum (integer arithmetic only, which vector units have for 64-bit lanes).
    const auto nBits = bitsOf (shifted) - bitsOf (shifter);
    const auto scale = doubleOf ((nBits + 1023u) << 52);
    return (float) (p * scale);
}
} // namespace emberlune
