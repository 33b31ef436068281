/*
 * Joins the factory table and the user's preset store into one numbered list, and loads, steps and
 * saves by way of it. An item ID is just a position: factory index plus 1, or user index plus
 * firstUserPresetId. Finding the current item compares the live parameters with the presets, so no
 * selection is stored. The one thing remembered between calls is the name a save was refused for.
 */
#include "PresetBrowser.h"

#include "FactoryPresets.h"
#include "FileOperations.h"

#include "session/EditHistory.h"
#include "text/Quoted.h"

#include <algorithm>

PresetBrowser::PresetBrowser (juce::AudioProcessorValueTreeState& stateToUse, EditHistory& historyToUse,
                              UserPresetStore& storeToUse)
    : state (stateToUse), history (historyToUse), store (storeToUse)
{
}

void PresetBrowser::refresh()
{
    store.rescan();
}

std::vector<PresetBrowser::Item> PresetBrowser::getItems() const
{
    std::vector<Item> items;

    const auto& factory = getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        items.push_back ({ (int) i + 1, factory[i].name, true });

    // A file that cannot be used is listed, with what is wrong with it.
    const auto& user = store.getPresets();
    // These IDs shift when the store's list changes, so an ID kept across a refresh, save, rename
    // or delete may mean another preset.
    for (size_t i = 0; i < user.size(); ++i)
        items.push_back ({ firstUserPresetId + (int) i,
                           user[i].isUsable() ? user[i].name : user[i].name + " (unusable: " + user[i].problem + ")",
                           user[i].isUsable() });

    return items;
}

int PresetBrowser::findCurrentId() const
{
    // Index 0 becomes ID 1, which keeps 0 free to mean no match.
    if (const auto factory = findMatchingFactoryPreset (state); factory >= 0)
        return factory + 1;

    const auto& user = store.getPresets();
    for (size_t i = 0; i < user.size(); ++i)
        if (userPresetMatches (state, user[i]))
            return firstUserPresetId + (int) i;

    return 0;
}

juce::String PresetBrowser::getCurrentName() const
{
    const auto id = findCurrentId();

    if (const auto* user = findUserPreset (id))
        return user->name;

    return id > 0 ? juce::String (getFactoryPresets()[(size_t) id - 1].name) : juce::String();
}

const UserPreset* PresetBrowser::findUserPreset (int id) const
{
    // A factory ID or 0 gives a negative index, such as 3 - 1001 = -998, and so yields null. The
    // pointer refers into the store's own list, so use it before that list is read again.
    const auto index = id - firstUserPresetId;
    const auto& user = store.getPresets();
    return index >= 0 && index < (int) user.size() ? &user[(size_t) index] : nullptr;
}

bool PresetBrowser::load (int id)
{
    const auto& factory = getFactoryPresets();

    if (history.isGestureOpen())
        return false;

    if (id >= 1 && id <= (int) factory.size())
    {
        const auto& preset = factory[(size_t) id - 1];
        history.beginStep ("Load " + quoted (preset.name));
        applyFactoryPreset (state, preset);
        history.endStep();
        return true;
    }

    if (const auto* preset = findUserPreset (id); preset != nullptr && preset->isUsable())
    {
        history.beginStep ("Load " + quoted (preset->name));
        applyUserPreset (state, *preset);
        history.endStep();
        return true;
    }

    return false;
}

int PresetBrowser::step (int fromId, int direction)
{
    std::vector<int> ids;
    for (const auto& item : getItems())
        if (item.usable)
            ids.push_back (item.id);

    const auto n = (int) ids.size();
    const auto at = std::find (ids.begin(), ids.end(), fromId);

    // Adding n before the second remainder keeps a backward step from going negative: with n = 10,
    // from position 0 by -1, (-1 % 10 + 10) % 10 = 9. The factory items are always usable, so n is
    // never 0 here.
    const auto next = at == ids.end() ? (direction > 0 ? 0 : n - 1)
                                      : (((int) (at - ids.begin()) + direction) % n + n) % n;
    const auto id = ids[(size_t) next];
    return load (id) ? id : 0;
}

PresetBrowser::Result PresetBrowser::save (const juce::String& name)
{
    // After "Plate" was refused, " plate " confirms it, but "Hall" does not and is saved without
    // leave to replace.
    const auto replace = replaceAskedFor.isNotEmpty() && name.trim().equalsIgnoreCase (replaceAskedFor);
    const auto result = store.save (name, state, replace);

    // Any outcome other than exists clears the question, so one confirmation cannot serve a later
    // save.
    replaceAskedFor = result.outcome == UserPresetStore::Outcome::exists ? name.trim() : juce::String();
    return result;
}

PresetBrowser::Result PresetBrowser::rename (const juce::String& oldName, const juce::String& newName)
{
    return store.rename (oldName, newName);
}

PresetBrowser::Result PresetBrowser::remove (const juce::String& name)
{
    return store.remove (name);
}

PresetBrowser::Result PresetBrowser::ensureFolder()
{
    const auto& folder = store.getFolder();

    // Tests whether a problem is present, not its text, so a failure with an empty reason still
    // counts.
    if (const auto why = FileOperations::createFolder (folder))
        return { UserPresetStore::Outcome::failed,
                 "The preset folder " + folder.getFullPathName() + " cannot be created: " + *why };

    return { UserPresetStore::Outcome::done, {} };
}
