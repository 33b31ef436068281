#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** A note value the pre-delay can follow the song's tempo in: its text as the controls
    and hosts show it ("1/8 D"), and its length as an exact fraction of a quarter note
    (a dotted eighth is 3/4), so that its length in samples comes out to the sample. */
struct NoteValue
{
    const char* text;
    const char* spokenText; // the text in words: "1/8 dotted"
    int numerator, denominator;

    static constexpr int count = 13;
    /** 1/16, as the choice starts. */
    static constexpr int defaultIndex = 6;
    /** The tempo assumed where the host gives none (or none that makes sense). */
    static constexpr double fallbackBpm = 120.0;

    /** The note values from the shortest (1/64) to the longest (1/4). */
    static const std::array<NoteValue, count>& all() noexcept;

    /** The note value at a choice index, limited to the list. */
    static const NoteValue& at (int index) noexcept;

    /** The choice a text names: the short text ("1/8 D", any case or spacing) or the words
        ("1/8 dotted", "1/32 triplet"); -1 for none. */
    static int indexOf (const juce::String& text);

    /** A host's tempo where it is one, otherwise the fallback. */
    static double usableBpm (double bpm) noexcept;

    double quarterNotes() const noexcept { return (double) numerator / (double) denominator; }

    /** The note's length at a tempo, in milliseconds. */
    double milliseconds (double bpm) const noexcept { return 60000.0 * quarterNotes() / usableBpm (bpm); }

    /** The predelay the note gives at a tempo, in milliseconds: its length, held at the
        longest the predelay's line allows (`maxMilliseconds`). */
    double delayMilliseconds (double bpm, double maxMilliseconds) const noexcept
    {
        return milliseconds (bpm) < maxMilliseconds ? milliseconds (bpm) : maxMilliseconds;
    }
};
