#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** A circular float buffer with an integer delay. The input is written before the
    output is read, so a delay of 0 returns the input itself. */
struct FixedDelay
{
    std::vector<float> buffer;
    int size = 1;
    int writePos = 0;
    int delaySamples = 0;

    /** Allocates and clears; not for the audio thread. */
    void setSize (int newSize, int newDelaySamples)
    {
        size = newSize < 1 ? 1 : newSize;
        buffer.assign ((size_t) size, 0.0f);
        writePos = 0;
        delaySamples = newDelaySamples;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
    }

    float process (float x) noexcept
    {
        buffer[(size_t) writePos] = x;

        auto readPos = writePos - delaySamples;
        if (readPos < 0)
            readPos += size;

        const auto y = buffer[(size_t) readPos];

        if (++writePos == size)
            writePos = 0;

        return y;
    }

    /** The value written `offset` samples before the newest one. */
    float tap (int offset) const noexcept
    {
        auto index = writePos - 1 - offset;
        if (index < 0)
            index += size;
        return buffer[(size_t) index];
    }
};
