#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

/** A circular buffer of a power-of-two length, addressed by a running sample counter
    that every line of a structure shares. Sample number p lives at p & mask, so a
    delay of d samples is simply a read of position now - d: no per-line write index,
    no wrap tests. The counter is unsigned and wraps at 2^32, which every power-of-two
    length divides, so positions stay consistent across the wrap.

    A line keeps at least `minimumLength` of the latest samples; callers ask for the
    longest look-back they need plus the longest stretch they write before reading. */
class DelayRing
{
public:
    /** Allocates and clears; not for the audio thread. */
    void setMinimumLength (int minimumLength)
    {
        std::size_t length = 1;
        while (length < (std::size_t) std::max (minimumLength, 1))
            length <<= 1;

        buffer.assign (length, 0.0f);
        mask = (std::uint32_t) (length - 1);
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    int getLength() const noexcept { return (int) buffer.size(); }

    float read (std::uint32_t position) const noexcept { return buffer[position & mask]; }
    void write (std::uint32_t position, float x) noexcept { buffer[position & mask] = x; }

    /** dest[i] = the sample at position start + i, for i < n (n at most the length). */
    void read (std::uint32_t start, float* dest, int n) const noexcept
    {
        const auto first = (std::size_t) (start & mask);
        const auto run = std::min ((std::size_t) n, buffer.size() - first);
        std::copy_n (buffer.data() + first, run, dest);
        std::copy_n (buffer.data(), (std::size_t) n - run, dest + run);
    }

    /** Stores source[i] at position start + i, for i < n (n at most the length). */
    void write (std::uint32_t start, const float* source, int n) noexcept
    {
        const auto first = (std::size_t) (start & mask);
        const auto run = std::min ((std::size_t) n, buffer.size() - first);
        std::copy_n (source, run, buffer.data() + first);
        std::copy_n (source + run, (std::size_t) n - run, buffer.data());
    }

private:
    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    std::uint32_t mask = 0;
};
