/*
 * Loads normalised coefficients into a section and rederives its state from the samples it
 * remembers.
 */
#include "ToneFilter.h"

#include "NearlyEqual.h"

void ToneFilter::setCoefficients (const std::array<float, 6>& raw) noexcept
{
    // Normalised exactly as JUCE normalises them.
    const auto a0 = raw[3];
    const auto a0Inv = emberlune::nearlyEqual (a0, 0.0f) ? 0.0f : 1.0f / a0;
    c = { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };

    // The bracket with x2 and y2 is the s1 the sample before last left.
    s0 = ((c[1] * x1) - (c[3] * y1)) + ((c[2] * x2) - (c[4] * y2));
    s1 = (c[2] * x1) - (c[4] * y1);
}

void ToneFilter::reset() noexcept
{
    s0 = s1 = 0.0f;
    x1 = x2 = y1 = y2 = 0.0f;
}
