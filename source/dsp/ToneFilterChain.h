#pragma once

#include "ToneFilter.h"

/** Runs a stereo pair of tone chains, a low cut then a high cut on each channel, over a
    block in place. Each section computes exactly what its processSample would, sample
    by sample; only the order in which independent sections advance differs.

    Where SSE2 is available the four sections run as one four-lane filter. The high
    cuts run one sample behind the low cuts, so that each step feeds the high-cut lanes
    the low-cut outputs of the step before: one set of vector operations advances all
    four sections. Elsewhere the sections run one after another per sample.

    The chain keeps the sections' coefficients and state between blocks, in the lanes it
    runs them in: moving them from four filters into lanes and back at every block cost
    more than a short block's filtering. So the sections are handed over (load) and
    handed back (store) only when something else is to run or change them. */
class ToneFilterChain
{
public:
    /** Takes the sections' coefficients and state, to run on from there. */
    void load (const ToneFilter& lowCutLeft, const ToneFilter& lowCutRight,
               const ToneFilter& highCutLeft, const ToneFilter& highCutRight) noexcept;
    /** Gives the sections the state they have run to (their coefficients stay theirs). */
    void store (ToneFilter& lowCutLeft, ToneFilter& lowCutRight,
                ToneFilter& highCutLeft, ToneFilter& highCutRight) const noexcept;
    /** The state section k (low cut left, low cut right, high cut left, high cut right)
        has run to. */
    ToneFilter::State getState (int k) const noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

private:
    // By value, then by section: b0, b1, b2, a1, a2, s0, s1, x1, x2, y1, y2.
    enum { numCoefficients = 5, numValues = 11 };
    alignas (16) float lanes[numValues][4] {};
};
