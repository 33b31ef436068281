#pragma once

#include "ReferenceReverbEngine.h"

#include "ReferenceDucker.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's audio path exactly as first written, one sample at a time: ducking
    gains, the reference engine, then the dry/wet mix. It reads its settings from the
    parameters of a real processor, so a test can drive both with one set of knobs and
    compare their output bit for bit. */
class ReferenceProcessor
{
public:
    explicit ReferenceProcessor (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int maximumBlockSize);
    /** Stereo in place; with monoInput the right channel is first replaced by the left. */
    void process (juce::AudioBuffer<float>& buffer, bool monoInput = false);
    /** The host's tempo, for a predelay in time with it. */
    double bpm = 120.0;

    /** The meter values the processor publishes for the last block. */
    float getDuckingDb() const noexcept { return duckingDb; }
    float getBlockPeak() const noexcept { return blockPeak; }

private:
    float value (const char* id) const { return apvts.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState& apvts;
    ReferenceReverbEngine reverb;
    ReferenceDucker ducker;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoothed;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> duckGains;
    float duckingDb = 0.0f, blockPeak = 0.0f;
};
