#include "PowerSpectrum.h"

#include <cassert>
#include <cmath>

PowerSpectrum::PowerSpectrum (int order)
    : size (1 << order), half (size / 2),
      reversed ((size_t) half),
      twiddleRe ((size_t) half), twiddleIm ((size_t) half),
      splitRe ((size_t) half), splitIm ((size_t) half),
      re ((size_t) half), im ((size_t) half)
{
    assert (order >= 2 && order <= 24);

    const auto bits = order - 1;
    for (int i = 0; i < half; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed[(size_t) i] = r;
    }

    // The factors in double precision, rounded once: each as close to its exact value as
    // a float can be.
    const auto pi = 3.14159265358979323846;
    for (int length = 2; length <= half; length *= 2)
    {
        for (int j = 0; j < length / 2; ++j)
        {
            const auto a = -2.0 * pi * (double) j / (double) length;
            twiddleRe[(size_t) (length / 2 - 1 + j)] = (float) std::cos (a);
            twiddleIm[(size_t) (length / 2 - 1 + j)] = (float) std::sin (a);
        }
    }
    for (int k = 0; k < half; ++k)
    {
        const auto a = -2.0 * pi * (double) k / (double) size;
        splitRe[(size_t) k] = (float) std::cos (a);
        splitIm[(size_t) k] = (float) std::sin (a);
    }
}

void PowerSpectrum::perform (const float* input, float* power) noexcept
{
    auto* const zr = re.data();
    auto* const zi = im.data();

    // The even samples as the real parts, the odd ones as the imaginary, in bit-reversed
    // order, ready for the butterflies in place.
    for (int i = 0; i < half; ++i)
    {
        zr[reversed[(size_t) i]] = input[2 * i];
        zi[reversed[(size_t) i]] = input[2 * i + 1];
    }

    // Radix-2 butterflies, decimation in time.
    for (int length = 2; length <= half; length *= 2)
    {
        const auto span = length / 2;
        const auto* const wr = twiddleRe.data() + (span - 1);
        const auto* const wi = twiddleIm.data() + (span - 1);
        for (int start = 0; start < half; start += length)
        {
            auto* const ar = zr + start;
            auto* const ai = zi + start;
            auto* const br = zr + start + span;
            auto* const bi = zi + start + span;
            for (int j = 0; j < span; ++j)
            {
                const auto tr = br[j] * wr[j] - bi[j] * wi[j];
                const auto ti = br[j] * wi[j] + bi[j] * wr[j];
                const auto xr = ar[j], xi = ai[j];
                ar[j] = xr + tr;
                ai[j] = xi + ti;
                br[j] = xr - tr;
                bi[j] = xi - ti;
            }
        }
    }

    // The split: with Z the transform of the complex block, the real block's transform is
    // X[k] = (Z[k] + conj Z[M-k]) / 2 - i e^(-2 pi i k / N) (Z[k] - conj Z[M-k]) / 2,
    // M = N/2, Z[M] being Z[0].
    for (int k = 0; k < half; ++k)
    {
        const auto m = k == 0 ? 0 : half - k;
        const auto er = 0.5f * (zr[k] + zr[m]), ei = 0.5f * (zi[k] - zi[m]);
        const auto orr = 0.5f * (zi[k] + zi[m]), oi = -0.5f * (zr[k] - zr[m]);
        const auto xr = er + (orr * splitRe[(size_t) k] - oi * splitIm[(size_t) k]);
        const auto xi = ei + (orr * splitIm[(size_t) k] + oi * splitRe[(size_t) k]);
        power[k] = xr * xr + xi * xi;
    }
}
