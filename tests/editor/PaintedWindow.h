#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_testing
{
/** A window's worth of the editor: opaque, it notes what it was asked to paint. */
struct PaintedWindow : juce::Component
{
    PaintedWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        painted = painted.getUnion (g.getClipBounds());
        g.fillAll (juce::Colours::darkgrey);
    }

    juce::Rectangle<int> painted;
};
} // namespace editor_testing
