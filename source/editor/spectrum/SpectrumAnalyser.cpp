#include "editor/spectrum/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
// The power of a bin at `floorDb`: (10^(-96 / 20))^2.
constexpr float floorPower = 2.5118864e-10f;
} // namespace

SpectrumAnalyser::SpectrumAnalyser() = default;

bool SpectrumAnalyser::runFrame (AnalysisFifo& fifo)
{
    const auto arrived = drain (fifo);

    for (auto* ch : { &wet, &ducked })
    {
        if (arrived)
            analyse (*ch);
        else
            decay (*ch);
    }
    return arrived;
}

bool SpectrumAnalyser::drain (AnalysisFifo& fifo)
{
    auto arrived = false;

    // The FIFO hands over at most what the scratch buffers hold at a time; each read goes
    // into the histories before the next.
    for (;;)
    {
        const auto n = std::min (fifo.fifo.getNumReady(), fftSize);
        int total = 0;
        {
            const auto scope = fifo.fifo.read (n);
            std::copy_n (fifo.wetSamples.data() + scope.startIndex1, scope.blockSize1, wetScratch.data());
            std::copy_n (fifo.duckedSamples.data() + scope.startIndex1, scope.blockSize1, duckedScratch.data());
            std::copy_n (fifo.wetSamples.data() + scope.startIndex2, scope.blockSize2, wetScratch.data() + scope.blockSize1);
            std::copy_n (fifo.duckedSamples.data() + scope.startIndex2, scope.blockSize2, duckedScratch.data() + scope.blockSize1);
            total = scope.blockSize1 + scope.blockSize2;
        }

        if (total == 0)
            break;

        push (wet, wetScratch.data(), total);
        push (ducked, duckedScratch.data(), total);
        arrived = true;
    }

    return arrived;
}

void SpectrumAnalyser::push (Channel& ch, const float* samples, int n)
{
    auto& h = ch.history;

    if (n < fftSize)
    {
        std::move (h.begin() + n, h.end(), h.begin());
        std::copy_n (samples, n, h.end() - n);
    }
    else
    {
        std::copy_n (samples + (n - fftSize), fftSize, h.begin());
    }
}

void SpectrumAnalyser::decay (Channel& ch)
{
    for (auto& v : ch.power)
        v *= keptShare;
}

void SpectrumAnalyser::analyse (Channel& ch)
{
    // A history of exact zeros (a host playing silence once the tail has gone) transforms
    // to zeros, so the smoothing comes to the kept share of each value, exactly what the
    // decay without samples gives: no transform needed for it.
    if (std::all_of (ch.history.begin(), ch.history.end(), [] (float v) { return v == 0.0f; }))
    {
        decay (ch);
        return;
    }

    std::copy (ch.history.begin(), ch.history.end(), windowed.begin());
    window.multiplyWithWindowingTable (windowed.data(), (size_t) fftSize);
    spectrum.perform (windowed.data(), binPower.data());

    // Each bin's power as the square of its amplitude over the number of bins, smoothed.
    constexpr auto binsSquared = (float) numBins * (float) numBins;
    for (int i = 0; i < numBins; ++i)
        ch.power[(size_t) i] = keptShare * ch.power[(size_t) i] + newShare * (binPower[(size_t) i] / binsSquared);
}

const std::vector<float>& SpectrumAnalyser::getPower (Stream stream) const noexcept
{
    return channel (stream).power;
}

bool SpectrumAnalyser::isBelowFloor() const
{
    return *std::max_element (wet.power.begin(), wet.power.end()) < floorPower;
}

float SpectrumAnalyser::bandLevelDb (Stream stream, float lowHz, float highHz, double sampleRate) const
{
    const auto rate = (float) (sampleRate > 0.0 ? sampleRate : fallbackSampleRate);
    const auto binHz = rate / (float) fftSize;
    const auto lo = lowHz / binHz;
    const auto hi = highHz / binHz;
    const auto& power = channel (stream).power;

    float p;

    // Bin 0 holds the DC offset and never enters a curve.
    if (hi - lo >= 1.0f)
    {
        const auto first = juce::jlimit (1, numBins - 1, (int) std::ceil (lo));
        auto last = (int) hi;
        last = last < first ? first : std::min (last, numBins - 1);

        auto sum = 0.0f;
        for (int i = first; i <= last; ++i)
            sum += power[(size_t) i];
        p = sum / (float) (last - first + 1);
    }
    else
    {
        // Narrower than a bin: interpolate between the neighbouring bins.
        const auto c = juce::jlimit (1.0f, (float) (numBins - 2), (lo + hi) / 2.0f);
        const auto i = (int) c;
        p = power[(size_t) i] + (power[(size_t) i + 1] - power[(size_t) i]) * (c - (float) i);
    }

    const auto a = std::sqrt (p);
    return a > 0.0f ? std::max (20.0f * std::log10 (a), floorDb) : floorDb;
}
