#pragma once

#include "processor/ParamIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>
#include <vector>

/** One factory preset: twelve values in plain parameter units, and the pre-delay's sync
    off. It leaves the dry/wet mix and the ducking switch alone, so choosing a preset
    keeps the user's balance. */
struct FactoryPreset
{
    const char* name;
    float decay;         // s
    float predelay;      // ms
    float damping;       // %
    float diffusion;     // %
    float modDepth;      // %
    float modRate;       // Hz
    float lowCut;        // Hz
    float highCut;       // Hz
    float duckDepth;     // dB
    float duckThreshold; // dB
    float duckAttack;    // ms
    float duckRelease;   // ms

    static constexpr int numValues = 12;

    /** What every preset sets besides its values: the pre-delay's tempo sync off, so
        that each one sounds as it was designed, whatever the song's tempo. */
    static constexpr std::pair<const char*, float> fixedValues[] { { ParamIDs::predelaySync, 0.0f } };

    /** (parameter ID, value) pairs in the order they are applied and compared. */
    std::array<std::pair<const char*, float>, numValues> values() const noexcept;
};

/** The ten factory presets, "Default" first. Built once, thread-safely. */
const std::vector<FactoryPreset>& getFactoryPresets();

/** Writes the preset's twelve values and its fixed ones through the parameter objects, one host gesture
    per parameter, so hosts and attachments follow. Message thread. */
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset);

/** True when all twelve current values, and the fixed ones, equal the preset's within half an interval
    (or 0.05 % of the range for continuous parameters). */
bool presetMatches (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset);

/** True when the parameter's current value equals the given plain value (limited to
    the parameter's range and snapped to its interval) within the presets' tolerance:
    half an interval, or 0.05 % of the range for a continuous parameter. False when there
    is no such parameter. */
bool parameterMatchesValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float value);

/** Index of the first preset that matches the current values, or -1. */
int findMatchingFactoryPreset (juce::AudioProcessorValueTreeState& state);
