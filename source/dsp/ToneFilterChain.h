#pragma once

#include "ToneFilter.h"

/** Runs a stereo pair of tone chains, a low cut then a high cut on each channel, over a
    block in place. Each section computes exactly what its processSample would, sample
    by sample; only the order in which independent sections advance differs.

    Where SSE2 is available the four sections run as one four-lane filter. The high
    cuts run one sample behind the low cuts, so that each step feeds the high-cut lanes
    the low-cut outputs of the step before: one set of vector operations advances all
    four sections. Elsewhere the sections run one after another per sample. */
void processToneFilterChain (ToneFilter& lowCutLeft, ToneFilter& lowCutRight,
                             ToneFilter& highCutLeft, ToneFilter& highCutRight,
                             float* left, float* right, int numSamples) noexcept;
