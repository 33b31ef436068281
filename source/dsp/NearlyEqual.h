#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace emberlune
{
/** True when two floats are equal up to rounding: the difference is at most the
    smallest normal float, or at most float epsilon times the larger magnitude.
    Non-finite values must match exactly, so NaN equals nothing.

    The framework's own helper in JUCE 7 scales the tolerance by max (a, b) without
    taking magnitudes, so two negative values one ulp apart compare unequal there;
    this version behaves the same whichever JUCE we are built against.
*/
inline bool nearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);

    return diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace emberlune
