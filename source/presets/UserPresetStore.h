#pragma once

#include "UserPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The user's presets: one small, readable file per preset (PresetFileFormat) in a folder
    that every build of the plug-in (and the renderer) shares, named after the preset
    (PresetNameRules), written whole or not at all (FileOperations). Message thread only;
    the folder is read when asked (`rescan`), never behind the caller's back. */
class UserPresetStore
{
public:
    /** Where the presets live: $XDG_DATA_HOME/Tarnwick/Emberlune/Presets on Linux
        (~/.local/share/... when that is unset), %APPDATA%\Tarnwick\Emberlune\Presets on
        Windows, the user's application support folder on other systems. */
    static juce::File defaultFolder();

    explicit UserPresetStore (juce::File folderToUse = defaultFolder());

    const juce::File& getFolder() const noexcept { return folder; }

    /** Reads the folder again: every preset file, usable or not, in name order. */
    void rescan();
    /** The presets as of the last rescan. */
    const std::vector<UserPreset>& getPresets() const noexcept { return presets; }
    /** The preset of that name (letter case aside), or null. */
    const UserPreset* find (const juce::String& name) const;

    enum class Outcome { done, nameRefused, exists, notFound, failed };
    struct Result
    {
        Outcome outcome;
        juce::String message; // for the user; empty when done
        bool ok() const noexcept { return outcome == Outcome::done; }
    };

    /** Saves the sound parameters (the twelve of a factory preset, the pre-delay's sync
        and note) under a name. An existing preset of that name
        is replaced only when asked. The file is written aside and then renamed over the
        old one, so a failure at any point leaves the old preset whole. */
    Result save (const juce::String& name, juce::AudioProcessorValueTreeState& state, bool replaceExisting);
    Result rename (const juce::String& oldName, const juce::String& newName);
    Result remove (const juce::String& name);

private:
    juce::File fileFor (const juce::String& name) const;
    Result ensureFolder() const;

    juce::File folder;
    std::vector<UserPreset> presets;
};
