#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label for a message of a few lines: its text wraps at whole words, and a word too
    long for a line (a file's path, mostly) is broken after one of its separators, never
    inside a name, and never squeezed. The framework's label fits text by narrowing it
    and then breaks wherever a line runs out, which cut paths in the middle of a folder's
    name. */
class NoticeLabel : public juce::Label
{
public:
    /** The lines the text takes at a width. */
    static juce::StringArray wrap (const juce::Font&, const juce::String& text, float width);

    /** How tall the text stands at a width, in the label's font. */
    int heightFor (int width) const;

    void paint (juce::Graphics&) override;
};
