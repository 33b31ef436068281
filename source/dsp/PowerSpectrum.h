#pragma once

#include <vector>

/** The power spectrum of a block of real samples: |X[k]|^2 for k = 0 .. N/2 - 1, where X
    is the discrete Fourier transform of the N samples (N a power of two, at least 4).

    A real block of N samples is transformed as a complex block of N/2 (even samples the
    real part, odd ones the imaginary part) and then split into the spectrum of the real
    block: half the work of transforming the N samples as complex numbers, and no square
    root, since a display of levels wants the power. Everything is worked out in single
    precision in a fixed order, so the same samples give the same powers on every
    machine; the tables are made once, at construction, and `perform` allocates nothing. */
class PowerSpectrum
{
public:
    explicit PowerSpectrum (int order);

    int getSize() const noexcept { return size; }

    /** Reads `getSize()` samples from `input` and writes `getSize() / 2` powers to `power`. */
    void perform (const float* input, float* power) noexcept;

private:
    int size, half;
    std::vector<int> reversed;  // the bit-reversed index of each of the half-size points

    // Real and imaginary parts apart, and each pass's factors side by side, so that the
    // loops run over plain arrays that the compiler can work several at a time: the
    // factors e^(-2 pi i j / length) of the pass of that length, j < length / 2, at
    // offset length / 2 - 1; the split's e^(-2 pi i k / size), k < half.
    std::vector<float> twiddleRe, twiddleIm, splitRe, splitIm;
    std::vector<float> re, im;
};
