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

    The first `spanLength` samples are mirrored past the end, so any run of up to
    spanLength consecutive positions can be read in place as one contiguous array.

    A line keeps at least `minimumLength` of the latest samples; callers ask for the
    longest look-back they need plus the longest stretch they write before reading. */
class DelayRing
{
public:
    static constexpr int spanLength = 128;

    /** Allocates and clears; not for the audio thread. */
    void setMinimumLength (int minimumLength)
    {
        std::size_t length = 1;
        while (length < (std::size_t) std::max (minimumLength, spanLength))
            length <<= 1;

        buffer.assign (length + (std::size_t) spanLength, 0.0f);
        mask = (std::uint32_t) (length - 1);
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    int getLength() const noexcept { return (int) mask + 1; }

    float read (std::uint32_t position) const noexcept { return buffer[position & mask]; }

    /** The samples at positions start, start + 1, ... start + spanLength - 1, in place. */
    const float* span (std::uint32_t start) const noexcept { return buffer.data() + (start & mask); }

    /** Stores source[i] at position start + i, for i < n (n at most spanLength). */
    void write (std::uint32_t start, const float* source, int n) noexcept
    {
        const auto length = (std::size_t) mask + 1;
        const auto first = (std::size_t) (start & mask);
        auto* data = buffer.data();

        // Mostly the run ends before the end of the line and only needs mirroring when
        // it starts within the first spanLength samples.
        if (first + (std::size_t) n <= length)
        {
            std::copy_n (source, n, data + first);
            if (first < (std::size_t) spanLength)
                std::copy_n (data + first, std::min ((std::size_t) n, (std::size_t) spanLength - first), data + length + first);
            return;
        }

        const auto run = length - first;

        std::copy_n (source, run, data + first);
        std::copy_n (source + run, (std::size_t) n - run, data);

        // Keep the mirror of the first spanLength samples in step.
        if (first < (std::size_t) spanLength)
            std::copy_n (data + first, std::min (run, (std::size_t) spanLength - first), data + length + first);
        if (run < (std::size_t) n)
            std::copy_n (data, std::min ((std::size_t) n - run, (std::size_t) spanLength), data + length);
    }

    /** Where to put the samples for positions start .. start + n - 1 (n at most
        spanLength): in the line itself, unless they would run past its end, and then
        in `elsewhere`. Once they are there, finishWrite stores them for good. Work
        that writes its results straight into the line spares their copying in. */
    float* placeToWrite (std::uint32_t start, int n, float* elsewhere) noexcept
    {
        const auto first = (std::size_t) (start & mask);
        return first + (std::size_t) n <= (std::size_t) mask + 1 ? buffer.data() + first : elsewhere;
    }

    /** After the samples were put where placeToWrite said: copies them in if that was
        elsewhere, and keeps the mirror in step. */
    void finishWrite (std::uint32_t start, const float* written, int n) noexcept
    {
        const auto first = (std::size_t) (start & mask);
        auto* data = buffer.data();

        if (written != data + first)
        {
            write (start, written, n);
            return;
        }

        if (first < (std::size_t) spanLength)
            std::copy_n (data + first, std::min ((std::size_t) n, (std::size_t) spanLength - first), data + mask + 1 + first);
    }

private:
    std::vector<float> buffer = std::vector<float> ((std::size_t) spanLength + 1, 0.0f);
    std::uint32_t mask = 0;
};
