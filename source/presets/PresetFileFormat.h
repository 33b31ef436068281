#pragma once

#include "UserPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A user preset's file: small, readable JSON naming the plug-in, the version that wrote
    it and the sound parameters by ID in plain units. Unknown IDs are passed over (a
    newer version may write more), and a file that cannot be used is never applied, not
    even in part: it reads as a preset with the reason and no values. */
class PresetFileFormat
{
public:
    static constexpr const char* fileExtension = ".emberlune-preset";
    /** Preset files larger than this are not read: no preset comes near it. */
    static constexpr juce::int64 maxFileSize = 64 * 1024;

    /** Reads one preset file from anywhere, named after the file. */
    static UserPreset read (const juce::File& file);
    /** Reads a preset from a file's bytes (UTF-8 text), as `read` does once the file is
        read. */
    static UserPreset parse (const juce::String& name, const void* data, size_t size, const juce::File& file = {});
    /** The file's text for the sound parameters' current values (the twelve of a factory
        preset, the pre-delay's sync and note). */
    static juce::String toText (juce::AudioProcessorValueTreeState& state);
};
