#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** A Schroeder allpass whose delay is its whole buffer: the oldest sample is read
    back just before its slot is overwritten. */
struct Allpass
{
    std::vector<float> buffer;
    int size = 1;
    int writePos = 0;

    /** Allocates and clears; not for the audio thread. */
    void setSize (int newSize)
    {
        size = newSize < 1 ? 1 : newSize;
        buffer.assign ((size_t) size, 0.0f);
        writePos = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
    }

    float process (float x, float g) noexcept
    {
        const auto d = buffer[(size_t) writePos];
        const auto v = x - g * d;
        buffer[(size_t) writePos] = v;

        if (++writePos == size)
            writePos = 0;

        return g * v + d;
    }

    /** The internal node written `offset` samples before the newest one. */
    float tap (int offset) const noexcept
    {
        auto index = writePos - 1 - offset;
        if (index < 0)
            index += size;
        return buffer[(size_t) index];
    }
};
