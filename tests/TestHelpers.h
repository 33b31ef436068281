/*
 * Lets tests drive the processor and measure its output. Parameters are written through their
 * host-facing objects and read back as plain values. Seeded noise gives repeatable input, which
 * processInBlocks overwrites with the processor's output for rms, peak and allFinite to examine.
 */
#pragma once

#include "processor/EmberluneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testing_helpers
{
/** Sets a parameter the way a host or control does: through the parameter object. */
inline void setParam (EmberluneAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.apvts.getParameter (id);
    // The setter takes a value in 0..1, so the plain one is normalised first; id must name an
    // existing parameter.
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline float getParam (EmberluneAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed = 1)
{
    std::vector<float> out ((size_t) numSamples);
    auto state = seed;
    for (auto& s : out)
    {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly: before scaling, 0 gives -1,
        // 8388608 gives 0 and 16777215 just under 1.
        s = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

/** Channels of the noise above, each from the next seed. */
inline juce::AudioBuffer<float> noiseChannels (int channels, int numSamples, float amplitude, std::uint32_t seed)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
    {
        // Neighbouring seeds overlap: channel 1 for seed 7 equals channel 0 for seed 8.
        const auto values = noise (numSamples, amplitude, seed + (std::uint32_t) c);
        std::copy (values.begin(), values.end(), b.getWritePointer (c));
    }
    return b;
}

inline juce::AudioBuffer<float> stereoNoise (int numSamples, float amplitude, std::uint32_t seed = 7)
{
    return noiseChannels (2, numSamples, amplitude, seed);
}

inline double rms (const float* data, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) data[i] * data[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

inline float peak (const float* data, int n)
{
    float m = 0.0f;
    // A NaN compares false and leaves m unchanged, so only allFinite reveals one.
    for (int i = 0; i < n; ++i)
        m = std::max (m, std::abs (data[i]));
    return m;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

/** Runs a whole signal through the processor in blocks of the given size. */
inline void processInBlocks (EmberluneAudioProcessor& p, juce::AudioBuffer<float>& signal, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        // This view refers to the signal's own memory, so processing happens in place. The last
        // block may be shorter: 1000 samples in blocks of 512 run as 512, then 488.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
}
} // namespace testing_helpers
