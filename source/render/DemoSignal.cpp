#include "DemoSignal.h"

#include <cmath>

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    const auto rate = (float) sampleRate;
    const auto length = (int) (sampleRate * 8.0);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto beat = (int) (sampleRate * 60.0 / 100.0); // 100 BPM
    juce::Random random (20261214);

    for (int i = 0; i < length; ++i)
    {
        const auto beatIndex = i / beat;
        const auto t = (float) (i % beat) / rate;
        auto left = 0.0f, right = 0.0f;

        // Two bars of hits, a bar of rest, then the last bar again.
        const auto bar = beatIndex / 4;
        if (bar == 0 || bar == 1 || bar == 3)
        {
            if (beatIndex % 2 == 0)
            {
                // Kick: a sine sweeping down from about 130 Hz.
                const auto pitch = 48.0f + 85.0f * std::exp (-t * 35.0f);
                const auto kick = 0.85f * std::exp (-t * 9.0f) * std::sin (twoPi * pitch * t);
                left += kick;
                right += kick;
            }
            else
            {
                // Snare: a short tone under a burst of noise.
                const auto snare = 0.45f * std::exp (-t * 22.0f) * (random.nextFloat() * 2.0f - 1.0f)
                                 + 0.25f * std::exp (-t * 30.0f) * std::sin (twoPi * 190.0f * t);
                left += snare;
                right += snare * 0.9f;
            }

            const auto tHat = (float) (i % (beat / 2)) / rate;
            const auto hat = 0.08f * std::exp (-tHat * 90.0f) * (random.nextFloat() * 2.0f - 1.0f);
            left += hat * 0.7f;
            right += hat;
        }

        // A soft chord that swells in under the hits and holds through the rest bar.
        const auto seconds = (float) i / rate;
        const auto swell = juce::jlimit (0.0f, 1.0f, seconds / 1.5f) * juce::jlimit (0.0f, 1.0f, (7.5f - seconds) / 0.5f);
        const auto chord = 0.06f * swell * (std::sin (twoPi * 220.0f * seconds) + std::sin (twoPi * 329.63f * seconds)
                                            + 0.6f * std::sin (twoPi * 440.0f * seconds + 0.3f));
        left += chord;
        right += chord;

        out.setSample (0, i, left);
        out.setSample (1, i, right);
    }

    return out;
}
