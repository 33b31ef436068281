#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

/** What a parameter move adds that a listener hears as a click or zipper noise: the
    broadband energy above 2 kHz, in 10 ms windows, relative to the output's level. Fed
    a steady low tone, a reverb gives almost nothing up there, so whatever a window holds
    was added by the move.

    The high-pass is an eighth-order Butterworth at 2 kHz in double precision (four
    sections), which leaves a 220 Hz tone some 150 dB down. */
class ClickMeter
{
public:
    static constexpr double cornerHz = 2000.0;
    static constexpr double windowSeconds = 0.01;

    /** A steady 220 Hz tone at half scale in both channels, faded in over 100 ms so
        that its start adds nothing itself: what the meter listens to moves against. */
    static juce::AudioBuffer<float> steadyTone (double rate, double seconds)
    {
        const auto n = (int) (rate * seconds);
        const auto fadeIn = (int) (rate * 0.1);
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
        {
            const auto fade = i < fadeIn ? 0.5 - 0.5 * std::cos (3.141592653589793 * i / fadeIn) : 1.0;
            const auto s = (float) (0.5 * fade * std::sin (2.0 * 3.141592653589793 * 220.0 * i / rate));
            b.setSample (0, i, s);
            b.setSample (1, i, s);
        }
        return b;
    }

    /** The worst window in [from, to) of the buffer's channels, in dB relative to the
        mean square of the output over the same stretch. */
    static double worstWindowDb (const juce::AudioBuffer<float>& out, double rate, int from, int to)
    {
        to = std::min (to, out.getNumSamples());
        const auto window = std::max (1, (int) std::lround (windowSeconds * rate));
        std::vector<double> highEnergy ((size_t) out.getNumSamples(), 0.0);
        double level = 0.0;

        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            auto sections = highPass (rate);
            const auto* x = out.getReadPointer (c);

            // From the start, so the filters have settled by `from`.
            for (int i = 0; i < to; ++i)
            {
                auto y = (double) x[i];
                for (auto& s : sections)
                    y = s.process (y);
                highEnergy[(size_t) i] += y * y;
                if (i >= from)
                    level += (double) x[i] * x[i];
            }
        }

        level /= (double) std::max (1, to - from);
        auto worst = 0.0;

        for (int start = from; start + window <= to; start += window)
        {
            auto sum = 0.0;
            for (int i = start; i < start + window; ++i)
                sum += highEnergy[(size_t) i];
            worst = std::max (worst, sum / window);
        }

        if (level <= 0.0)
            return worst > 0.0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();

        return 10.0 * std::log10 (std::max (worst, 1.0e-30) / level);
    }

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

        double process (double x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    static std::vector<Section> highPass (double rate)
    {
        constexpr int order = 8;
        const auto pi = 3.141592653589793;
        const auto k = std::tan (pi * cornerHz / rate);
        std::vector<Section> sections;

        for (int n = 1; n <= order / 2; ++n)
        {
            const auto q = 1.0 / (2.0 * std::cos (pi * (2 * n - 1) / (2.0 * order)));
            const auto norm = 1.0 / (1.0 + k / q + k * k);
            Section s;
            s.b0 = norm;
            s.b1 = -2.0 * norm;
            s.b2 = norm;
            s.a1 = 2.0 * (k * k - 1.0) * norm;
            s.a2 = (1.0 - k / q + k * k) * norm;
            sections.push_back (s);
        }

        return sections;
    }
};
