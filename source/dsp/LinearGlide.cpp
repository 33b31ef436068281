/*
 * Works out step and remaining once per new target for next() to consume; the minimum length of 1
 * keeps the divisor above zero.
 */
#include "LinearGlide.h"

#include <algorithm>

void LinearGlide::setLength (int samples) noexcept
{
    length = std::max (samples, 1);
}

void LinearGlide::snapTo (float value) noexcept
{
    current = target = value;
    step = 0.0f;
    remaining = 0;
}

void LinearGlide::setTarget (float newTarget) noexcept
{
    if (newTarget == target)
        return;

    target = newTarget;
    remaining = length;
    step = (target - current) / (float) length;
}

void LinearGlide::skip (int n) noexcept
{
    // Repeated additions keep next()'s rounding, which a single multiplication could miss.
    for (int i = 0; i < n && remaining > 0; ++i)
        next();
}
