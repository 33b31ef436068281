#include "dsp/PowerSpectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
/** The power spectrum by the definition, summed in double precision. */
std::vector<double> powersByDefinition (const std::vector<float>& x)
{
    const auto n = x.size();
    std::vector<double> power (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (size_t t = 0; t < n; ++t)
        {
            const auto a = -2.0 * 3.14159265358979323846 * (double) ((k * t) % n) / (double) n;
            re += (double) x[t] * std::cos (a);
            im += (double) x[t] * std::sin (a);
        }
        power[k] = re * re + im * im;
    }
    return power;
}

std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = d (random);
    return x;
}
} // namespace

TEST (PowerSpectrum, MatchesTheDefinitionAtEverySize)
{
    for (int order : { 2, 3, 5, 8, 10 })
    {
        SCOPED_TRACE ("order " + std::to_string (order));
        PowerSpectrum spectrum (order);
        const auto x = noise ((size_t) 1 << order, (unsigned) order);
        std::vector<float> power ((size_t) spectrum.getSize() / 2, -1.0f);
        spectrum.perform (x.data(), power.data());

        const auto expected = powersByDefinition (x);
        // Against the spectrum's total, so that a bin near zero is not held to a relative
        // error single precision cannot give.
        double total = 0.0;
        for (auto p : expected)
            total += p;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (power[k], expected[k], 1.0e-5 * total) << "bin " << k;
    }
}

TEST (PowerSpectrum, PutsAToneInItsBinAndTheDcInBinZero)
{
    // A cosine of amplitude a on bin k of N samples has |X[k]| = a N / 2; a constant c
    // has |X[0]| = c N; nothing else carries power.
    constexpr int order = 12, n = 1 << order;
    PowerSpectrum spectrum (order);
    struct Case { int bin; float amplitude; float dc; };
    for (const auto& c : { Case { 1, 1.0f, 0.0f }, Case { 100, 0.5f, 0.25f }, Case { n / 2 - 1, 0.25f, -0.5f } })
    {
        SCOPED_TRACE ("bin " + std::to_string (c.bin));
        std::vector<float> x (n);
        for (int t = 0; t < n; ++t)
            x[(size_t) t] = c.dc + c.amplitude * (float) std::cos (2.0 * 3.14159265358979323846 * c.bin * t / n);
        std::vector<float> power (n / 2);
        spectrum.perform (x.data(), power.data());

        const auto tone = std::pow (c.amplitude * n / 2.0, 2.0), dc = std::pow (c.dc * n, 2.0);
        EXPECT_NEAR (power[(size_t) c.bin], tone, 1.0e-4 * tone);
        EXPECT_NEAR (power[0], dc, 1.0e-3 * tone);
        for (int k = 1; k < n / 2; ++k)
        {
            if (k == c.bin)
                continue;
            ASSERT_LT (power[(size_t) k], 1.0e-6 * tone) << "bin " << k;
        }
    }
}

TEST (PowerSpectrum, AgreesWithTheFrameworksTransform)
{
    // What the display showed before: the framework's magnitudes, squared.
    constexpr int order = 12, n = 1 << order;
    const auto x = noise (n, 99);
    std::vector<float> data (2 * n, 0.0f);
    std::copy (x.begin(), x.end(), data.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), false);

    PowerSpectrum spectrum (order);
    std::vector<float> power (n / 2);
    spectrum.perform (x.data(), power.data());

    for (int k = 0; k < n / 2; ++k)
    {
        const auto expected = data[(size_t) k] * data[(size_t) k];
        EXPECT_NEAR (power[(size_t) k], expected, 1.0e-4f * expected + 1.0e-2f) << "bin " << k;
    }
}
