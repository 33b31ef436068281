#pragma once

#include <juce_core/juce_core.h>

/** A name or path between quotation marks, for a sentence that tells the user about it:
    `"Dark Hall" is a factory preset`. Double marks by default, as the plug-in's own
    messages have them; the renderer's messages quote with single ones, as a shell does. */
inline juce::String quoted (const juce::String& text, juce::juce_wchar mark = '"')
{
    const auto quote = juce::String::charToString (mark);
    return quote + text + quote;
}
