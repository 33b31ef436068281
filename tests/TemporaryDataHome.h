#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_helpers
{
/** Points XDG_DATA_HOME at a fresh, empty folder for the life of the object, so that a
    processor made meanwhile keeps its user presets there and never in the real user's
    folder; the folder and the old setting come back afterwards. */
struct TemporaryDataHome
{
    TemporaryDataHome()
    {
        if (const auto* old = std::getenv ("XDG_DATA_HOME"))
            previous = old;

        folder.createDirectory();
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryDataHome()
    {
        if (previous.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");

        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    /** Where the presets go under this data folder. */
    juce::File presetFolder() const { return folder.getChildFile ("Tarnwick/Emberlune/Presets"); }

    // Named for this object alone: test programs run side by side, and two that picked
    // the same free name at once would share, and delete, one folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("emberlune-data-" + juce::Uuid().toString(), {}, false);
    juce::String previous;
};
} // namespace testing_helpers
