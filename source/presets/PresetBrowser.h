#pragma once

#include "UserPresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class EditHistory;

/** The preset browser's work, without its controls: the list of presets as the selector
    shows it (the factory presets, then the user's), which of them the settings match,
    loading and stepping through them as undoable steps, and saving, renaming and
    deleting the user's. The editor shows what it says and passes on what the user asks;
    tests drive it without an editor. Message thread only. */
class PresetBrowser
{
public:
    /** The list's item IDs: the factory presets from 1 in their order, the user's from
        here in the list's order. 0 is no preset ("Custom"). */
    static constexpr int firstUserPresetId = 1001;

    PresetBrowser (juce::AudioProcessorValueTreeState& state, EditHistory& history, UserPresetStore& store);

    struct Item
    {
        int id;
        /** The preset's name; for a file that cannot be used, with what is wrong with it. */
        juce::String text;
        bool usable;
    };

    /** Reads the preset folder again: another instance may have saved meanwhile. */
    void refresh();
    /** The factory presets, then the user's as of the last refresh (or the last save,
        rename or delete, which read the folder again). */
    std::vector<Item> getItems() const;

    /** The item the settings match: a factory preset first, then the user's in list
        order; 0 when none does. Mix and the ducking switch are never part of a preset. */
    int findCurrentId() const;
    /** The name of the preset the settings match, or empty when none does. */
    juce::String getCurrentName() const;
    /** True when the settings match no preset, as after any change to a sound parameter
        since the last load; a load, or a change back, makes them match again. */
    bool isDirty() const { return findCurrentId() == 0; }

    /** The user preset of an item, or null (a factory preset's item, or none). */
    const UserPreset* findUserPreset (int id) const;

    /** Loads an item as one undoable step, "Load "NAME"", one host gesture per
        parameter. False, and nothing changes, for an unknown item, a file that cannot be
        used, or while a knob is held (its gesture would have others begin inside it). */
    bool load (int id);
    /** Loads the item after `fromId` (direction > 0) or before it, over the usable ones
        and round from the last to the first; from no preset, forward starts at the
        first and back at the last. Steps through the list as last read. Returns the item
        loaded, or 0 when none was. */
    int step (int fromId, int direction);

    using Result = UserPresetStore::Result;

    /** Saves the sound under a name. A preset that has the name already is replaced only
        when the save just before was refused for that very name (Outcome::exists: the
        user has been asked) and is now confirmed with it, letter case aside. */
    Result save (const juce::String& name);
    /** Takes back the question whether to replace: the name was edited, or a save begun
        afresh. */
    void forgetReplaceQuestion() { replaceAskedFor = {}; }
    Result rename (const juce::String& oldName, const juce::String& newName);
    Result remove (const juce::String& name);

    const juce::File& getFolder() const noexcept { return store.getFolder(); }
    /** Makes the preset folder where it is not there yet, for the user to open. */
    Result ensureFolder();

private:
    juce::AudioProcessorValueTreeState& state;
    EditHistory& history;
    UserPresetStore& store;
    // The name a save was last refused for because a preset has it.
    juce::String replaceAskedFor;
};
