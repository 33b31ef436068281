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

/** The user's presets: one small, readable file per preset in a folder that every build
    of the plug-in (and the renderer) shares. Message thread only; the folder is read when
    asked (`rescan`), never behind the caller's back. */
class UserPresetStore
{
public:
    /** Where the presets live: $XDG_DATA_HOME/Tarnwick/Emberlune/Presets on Linux
        (~/.local/share/... when that is unset), %APPDATA%\Tarnwick\Emberlune\Presets on
        Windows, the user's application support folder on other systems. */
    static juce::File defaultFolder();

    static constexpr const char* fileExtension = ".emberlune-preset";
    static constexpr int maxNameLength = 64;
    /** Preset files larger than this are not read: no preset comes near it. */
    static constexpr juce::int64 maxFileSize = 64 * 1024;

    explicit UserPresetStore (juce::File folderToUse = defaultFolder());

    const juce::File& getFolder() const noexcept { return folder; }

    /** Reads the folder again: every preset file, usable or not, in name order. */
    void rescan();
    /** The presets as of the last rescan. */
    const std::vector<UserPreset>& getPresets() const noexcept { return presets; }
    /** The preset of that name (letter case aside), or null. */
    const UserPreset* find (const juce::String& name) const;

    /** Why a name cannot be a preset's (in a sentence for the user), or empty when it
        can: names that are empty, too long, hold characters a file system refuses or
        path separators, or are a factory preset's. */
    static juce::String checkName (const juce::String& name);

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

    /** Reads one preset file from anywhere; a file that cannot be used comes back with
        its problem set and no values. */
    static UserPreset readFile (const juce::File& file);
    /** Reads a preset from a file's bytes (UTF-8 text), as `readFile` does once the
        file is read. */
    static UserPreset parse (const juce::String& name, const void* data, size_t size, const juce::File& file = {});
    /** The file's text for the sound parameters' current values. */
    static juce::String toText (juce::AudioProcessorValueTreeState& state);

private:
    juce::File fileFor (const juce::String& name) const;
    Result ensureFolder() const;
    static Result writeReplacing (const juce::File& target, const juce::String& text);

    juce::File folder;
    std::vector<UserPreset> presets;
};

/** Writes the preset's values through the parameter objects, one host gesture per
    parameter, as a factory preset does. Values out of range are limited to it. */
void applyUserPreset (juce::AudioProcessorValueTreeState& state, const UserPreset& preset);

/** True when the preset is usable and every value it holds equals the current one,
    with the factory presets' tolerances. */
bool userPresetMatches (juce::AudioProcessorValueTreeState& state, const UserPreset& preset);
