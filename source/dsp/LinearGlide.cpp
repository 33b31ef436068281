/*
 * Stores the step count that later glides divide by.
 */
#include "LinearGlide.h"

#include <algorithm>

void LinearGlide::setLength (int samples) noexcept
{
    // Zero would make setTarget's division fail; 0 becomes 1.
    length = std::max (samples, 1);
}
