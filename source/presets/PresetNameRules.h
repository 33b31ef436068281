#pragma once

#include <juce_core/juce_core.h>

/** What a user preset may be called, and how names are ordered and told apart. A name is
    also a file's name in a folder every build shares, so it must suit every file system
    the plug-in runs on, Windows' included, wherever the preset was saved. */
class PresetNameRules
{
public:
    static constexpr int maxNameLength = 64;

    /** Why a name cannot be a preset's (in a sentence for the user), or empty when it
        can: names that are empty, too long, hold characters a file system refuses or
        path separators, or are a factory preset's. */
    static juce::String check (const juce::String& name);

    /** True when `a` comes before `b` in the list: in natural order ("plate 9" before
        "plate 10"), letter case aside, accented Latin letters beside their plain ones
        ("Élan" among the E's); names that tie so are ordered by their code points. */
    static bool listsBefore (const juce::String& a, const juce::String& b);
};
