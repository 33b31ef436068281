#include "PresetNameRules.h"

#include "FactoryPresets.h"

#include "text/Quoted.h"

namespace
{
/** The name as the list sorts it: accented Latin letters beside their plain ones
    ("Élan" among the E's), which a plain comparison of code points would put first. */
juce::String sortKey (const juce::String& name)
{
    // U+00C0 to U+00FF, letter by letter.
    static constexpr const char* latin1 = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

    juce::String key;
    for (auto c : name)
        key += (c >= 0xc0 && c <= 0xff) ? (juce::juce_wchar) latin1[c - 0xc0] : c;
    return key;
}
} // namespace

juce::String PresetNameRules::check (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Please give the preset a name.";

    if (name != name.trim())
        return "A preset name cannot begin or end with a space.";

    // Characters for the user; bytes for the file system, which allows 255 in a name
    // (the save's hidden file adds to the preset's own).
    if (name.length() > maxNameLength || name.getNumBytesAsUTF8() > 200)
        return "A preset name can be at most " + juce::String (maxNameLength) + " characters long.";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain / or \\.";

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A preset name cannot contain control characters.";

    if (name.containsAnyOf (":*?\"<>|"))
        return "A preset name cannot contain any of : * ? \" < > |";

    if (name.startsWithChar ('.'))
        return "A preset name cannot begin with a dot.";

    if (name.endsWithChar ('.'))
        return "A preset name cannot end with a dot.";

    // Names Windows keeps for devices, with or without an extension, in any letter case.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                              "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                              "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    if (reserved.contains (stem))
        return quoted (name) + " is a name Windows keeps for devices; please choose another.";

    for (const auto& factory : getFactoryPresets())
        if (name.equalsIgnoreCase (factory.name))
            return quoted (factory.name) + " is a factory preset; please choose another name.";

    return {};
}

bool PresetNameRules::listsBefore (const juce::String& a, const juce::String& b)
{
    const auto order = sortKey (a).compareNatural (sortKey (b), false);
    return order != 0 ? order < 0 : a < b;
}
