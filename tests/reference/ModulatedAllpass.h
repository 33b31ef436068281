#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** An allpass whose delay moves around `baseDelay`, read with linear interpolation
    between the two neighbouring samples. The buffer is two samples longer than the
    largest delay so that both neighbours are always in the past. */
struct ModulatedAllpass
{
    std::vector<float> buffer;
    int size = 1;
    int writePos = 0;
    float baseDelay = 1.0f;
    float minDelay = 1.0f;
    float maxDelay = 1.0f;

    /** Allocates and clears; not for the audio thread. */
    void setSize (int newSize, float newBaseDelay, float newMinDelay, float newMaxDelay)
    {
        size = newSize < 1 ? 1 : newSize;
        buffer.assign ((size_t) size, 0.0f);
        writePos = 0;
        baseDelay = newBaseDelay;
        minDelay = newMinDelay;
        maxDelay = newMaxDelay;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
    }

    float process (float x, float g, float modulation, float depthSamples) noexcept
    {
        auto t = modulation * depthSamples + baseDelay;

        if (t < minDelay)
            t = minDelay;
        else
            t = std::min (maxDelay, t);

        const auto k = (int) t;
        const auto frac = t - (float) k;

        auto i0 = writePos - k;
        if (i0 < 0)
            i0 += size;

        auto i1 = i0 - 1;
        if (i1 < 0)
            i1 += size;

        const auto a = buffer[(size_t) i0];
        const auto d = a + (buffer[(size_t) i1] - a) * frac;
        const auto v = x - g * d;
        buffer[(size_t) writePos] = v;

        if (++writePos == size)
            writePos = 0;

        return g * v + d;
    }
};
