#pragma once

#include "processor/AnalysisFifo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** What the spectrum display's tests feed it: samples written into an analysis FIFO as
    the audio thread writes them, and sines. */
namespace spectrum_signals
{
/** Writes samples into the analysis FIFO as the audio thread does (as many as fit). */
inline void feed (AnalysisFifo& f, const std::vector<float>& wet, const std::vector<float>& ducked)
{
    const auto n = std::min ((int) wet.size(), f.fifo.getFreeSpace());
    const auto scope = f.fifo.write (n);
    std::copy_n (wet.data(), scope.blockSize1, f.wetSamples.data() + scope.startIndex1);
    std::copy_n (ducked.data(), scope.blockSize1, f.duckedSamples.data() + scope.startIndex1);
    std::copy_n (wet.data() + scope.blockSize1, scope.blockSize2, f.wetSamples.data() + scope.startIndex2);
    std::copy_n (ducked.data() + scope.blockSize1, scope.blockSize2, f.duckedSamples.data() + scope.startIndex2);
}

/** n samples of a sine, going on from `phase`. */
inline std::vector<float> sine (int n, double hz, double rate, double& phase, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t) n);
    for (auto& s : out)
    {
        s = amplitude * (float) std::sin (phase);
        phase += 2.0 * juce::MathConstants<double>::pi * hz / rate;
    }
    return out;
}

/** The width of a bin of the display's 4096-point transform at 48 kHz. */
constexpr double binHz48k = 48000.0 / 4096.0;
} // namespace spectrum_signals
