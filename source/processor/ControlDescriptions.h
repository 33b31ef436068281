#pragma once

#include <juce_core/juce_core.h>

/** What each control does to the sound, in one sentence: the tooltip the editor shows on
    it, and what the manual says of each parameter (written from this one table, so the
    two never disagree). */
class ControlDescriptions
{
public:
    /** The sentence for a parameter's control, or for the preset selector given an empty
        ID; empty for an ID no control has. */
    static juce::String describe (const juce::String& parameterId);
};
