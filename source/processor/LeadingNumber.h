#pragma once

#include <juce_core/juce_core.h>

/** Reads the number at the start of a text the way JUCE's own text-to-number reading does
    (leading white space, a sign, digits with at most one point, an optional exponent;
    whatever follows is ignored; "nan" and "inf" read as themselves; no leading number
    reads as 0; the same in every locale), but safely for any text: an exponent of any
    length gives infinity or zero where JUCE's reader would overflow. Used wherever text
    from outside becomes a parameter value: saved states, host text entry, typed values. */
double readLeadingNumber (const juce::String& text);
