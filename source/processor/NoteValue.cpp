#include "NoteValue.h"

#include <cmath>

const std::array<NoteValue, NoteValue::count>& NoteValue::all() noexcept
{
    // Lengths in quarter notes: a triplet is two thirds of the plain note, a dotted
    // note one and a half times it.
    static constexpr std::array<NoteValue, count> values { {
        { "1/64",   "1/64",         1, 16 },
        { "1/32 T", "1/32 triplet", 1, 12 },
        { "1/64 D", "1/64 dotted",  3, 32 },
        { "1/32",   "1/32",         1, 8 },
        { "1/16 T", "1/16 triplet", 1, 6 },
        { "1/32 D", "1/32 dotted",  3, 16 },
        { "1/16",   "1/16",         1, 4 },
        { "1/8 T",  "1/8 triplet",  1, 3 },
        { "1/16 D", "1/16 dotted",  3, 8 },
        { "1/8",    "1/8",          1, 2 },
        { "1/4 T",  "1/4 triplet",  2, 3 },
        { "1/8 D",  "1/8 dotted",   3, 4 },
        { "1/4",    "1/4",          1, 1 },
    } };
    return values;
}

const NoteValue& NoteValue::at (int index) noexcept
{
    return all()[(size_t) juce::jlimit (0, count - 1, index)];
}

int NoteValue::indexOf (const juce::String& text)
{
    // Compared without spaces or case: "1/8d", "1/8 D" and "1/8 Dotted" all name it.
    const auto squeeze = [] (const juce::String& s) { return s.removeCharacters (" \t").toLowerCase(); };
    const auto wanted = squeeze (text);

    for (int i = 0; i < count; ++i)
        if (wanted == squeeze (all()[(size_t) i].text) || wanted == squeeze (all()[(size_t) i].spokenText))
            return i;

    return -1;
}

double NoteValue::usableBpm (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm >= 1.0 && bpm <= 1000.0 ? bpm : fallbackBpm;
}
