#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/** A preset the user saved: the sound parameters it holds (never the mix or the ducking
    switch), or, for a file that cannot be used, why not. */
struct UserPreset
{
    juce::String name;
    juce::File file;
    /** (parameter ID, plain value) for each sound parameter the file holds, in the order
        factory presets apply theirs, then the pre-delay's sync and note. Parameters the
        file leaves out keep their values, but for those two: a file from before the
        pre-delay could follow the tempo has it off, at the note the choice starts at. */
    std::vector<std::pair<juce::String, float>> values;
    /** Empty when the preset can be used; otherwise what is wrong with its file. */
    juce::String problem;

    bool isUsable() const noexcept { return problem.isEmpty(); }
};

/** Writes the preset's values through the parameter objects, one host gesture per
    parameter, as a factory preset does. Values out of range are limited to it. */
void applyUserPreset (juce::AudioProcessorValueTreeState& state, const UserPreset& preset);

/** True when the preset is usable and every value it holds equals the current one,
    with the factory presets' tolerances. */
bool userPresetMatches (juce::AudioProcessorValueTreeState& state, const UserPreset& preset);
