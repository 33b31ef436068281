/*
 * Keeps a sorted list of presets in step with a folder of files. Saving, renaming and removing
 * read the folder before looking a name up, so they decide on the files as they are now, and read
 * it again after touching the disk. Each reading rebuilds the list, so a pointer from an earlier
 * lookup must not be used after it. Failures come back as an outcome with a sentence for the user.
 */
#include "UserPresetStore.h"

#include "FileOperations.h"
#include "PresetFileFormat.h"
#include "PresetNameRules.h"

#include "text/Quoted.h"

#include <algorithm>
#include <cstdlib>

juce::File UserPresetStore::defaultFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // XDG: a relative XDG_DATA_HOME is to be ignored.
    juce::File base;
    const auto* variable = std::getenv ("XDG_DATA_HOME");
    const auto dataHome = variable != nullptr ? juce::String::fromUTF8 (variable) : juce::String();
    // An unset variable has become an empty string, which is not an absolute path, so it takes the
    // same fallback as a relative one.
    if (juce::File::isAbsolutePath (dataHome))
        base = juce::File (dataHome);
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #elif JUCE_MAC
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #else
    // %APPDATA%
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif

    return base.getChildFile ("Tarnwick").getChildFile ("Emberlune").getChildFile ("Presets");
}

UserPresetStore::UserPresetStore (juce::File folderToUse) : folder (std::move (folderToUse)) {}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    // The extension is added to the whole name, dots included: "v1.2" is stored as
    // "v1.2.emberlune-preset", and reading drops only the last extension to get "v1.2" back. Save
    // and rename check the name first, since a path separator in it would lead elsewhere.
    return folder.getChildFile (name + PresetFileFormat::fileExtension);
}

void UserPresetStore::rescan()
{
    presets.clear();

    // A folder that does not exist yet simply means an empty list, not an error.
    if (! folder.isDirectory())
        return;

    // Hidden files are left out: a save in progress (or cut short) writes to one.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + PresetFileFormat::fileExtension,
                                                            juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        if (file.getFileName().startsWithChar ('.'))
            continue;

        // A file that cannot be used is listed too, with its problem, so it can still be found,
        // renamed or removed by name.
        presets.push_back (PresetFileFormat::read (file));
    }

    std::sort (presets.begin(), presets.end(), [] (const UserPreset& a, const UserPreset& b)
    {
        return PresetNameRules::listsBefore (a.name, b.name);
    });
}

const UserPreset* UserPresetStore::find (const juce::String& name) const
{
    const auto wanted = name.trim();

    // The exact spelling goes first: where the file system holds both "plate" and "Plate", asking
    // for "Plate" must not return the other one.
    for (const auto& preset : presets)
        if (preset.name == wanted)
            return &preset;

    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (wanted))
            return &preset;

    return nullptr;
}

UserPresetStore::Result UserPresetStore::ensureFolder() const
{
    // A returned value means failure even if its text is empty; the message then ends in a plain
    // full stop.
    if (const auto why = FileOperations::createFolder (folder))
        return { Outcome::failed, "The preset folder " + folder.getFullPathName() + " cannot be created"
                                      + (why->isNotEmpty() ? ": " + *why : juce::String (".")) };

    return { Outcome::done, {} };
}

UserPresetStore::Result UserPresetStore::save (const juce::String& rawName, juce::AudioProcessorValueTreeState& state,
                                               bool replaceExisting)
{
    const auto name = rawName.trim();

    if (const auto problem = PresetNameRules::check (name); problem.isNotEmpty())
        return { Outcome::nameRefused, problem };

    rescan();
    const auto* existing = find (name);

    if (existing != nullptr && ! replaceExisting)
        return { Outcome::exists, "A preset named " + quoted (existing->name) + " exists already." };

    // Comes after the name and clash checks, so a refused save does not create the folder.
    if (auto folderReady = ensureFolder(); ! folderReady.ok())
        return folderReady;

    const auto target = fileFor (name);
    Result result { Outcome::done, {} };
    if (const auto why = FileOperations::writeReplacing (target, PresetFileFormat::toText (state)))
        result = { Outcome::failed, "The preset cannot be saved: the folder " + target.getParentDirectory().getFullPathName()
                                        + " cannot be written (" + *why + ")." };

    // Replacing "plate" with "Plate" on a file system that tells them apart: the old file
    // goes once the new one is whole.
    if (result.ok() && existing != nullptr && existing->file != target && existing->file.existsAsFile())
    {
        // On a file system that does not tell letter cases apart the two names are one
        // file, which the new text has just replaced.
        if (FileOperations::areDistinctFiles (existing->file, target))
            existing->file.deleteFile();
    }

    // This empties the list that `existing` points into, so it has to follow the last use of that
    // pointer. It runs after a failed write as well.
    rescan();
    return result;
}

UserPresetStore::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& rawNewName)
{
    const auto newName = rawNewName.trim();

    rescan();
    const auto* existing = find (oldName);

    if (existing == nullptr)
        return { Outcome::notFound, "There is no preset named " + quoted (oldName.trim()) + " any more." };

    if (const auto problem = PresetNameRules::check (newName); problem.isNotEmpty())
        return { Outcome::nameRefused, problem };

    // Only the identical spelling ends here; a change of letter case goes on to the move.
    if (newName == existing->name)
        return { Outcome::done, {} };

    // From "plate" to "Plate" the lookup, which ignores case, can find the very preset being
    // renamed, and that is no clash.
    if (const auto* clash = find (newName); clash != nullptr && clash != existing)
        return { Outcome::exists, "A preset named " + quoted (clash->name) + " exists already." };

    // The file moves as it is, unread: a rename keeps what the file holds, even a part
    // that a newer version wrote.
    const auto source = existing->file;
    const auto target = fileFor (newName);
    const auto why = FileOperations::move (source, target);

    // `existing` is invalid from here on; the move worked on copies of the paths.
    rescan();

    if (why)
        return { Outcome::failed, "The preset cannot be renamed: " + *why + "." };

    return { Outcome::done, {} };
}

UserPresetStore::Result UserPresetStore::remove (const juce::String& name)
{
    rescan();
    const auto* existing = find (name);

    if (existing == nullptr)
        return { Outcome::notFound, "There is no preset named " + quoted (name.trim()) + " any more." };

    // Copied because the rescan destroys the preset it comes from, while the failure message still
    // needs the path.
    const auto file = existing->file;
    // Also true when the file is already gone, so a preset deleted elsewhere since the rescan
    // counts as done.
    const auto deleted = file.deleteFile();
    rescan();

    if (! deleted)
        return { Outcome::failed, "The preset cannot be deleted: " + file.getFullPathName() + " cannot be removed." };

    return { Outcome::done, {} };
}
