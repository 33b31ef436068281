#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame behind a group of knobs: a brushed title strip over a dark, recessed
    body. It never takes mouse clicks, so the controls placed over it work normally. */
class SectionPanel : public juce::Component
{
public:
    static constexpr int titleHeight = 24;

    SectionPanel (const juce::String& title, bool hasLed);

    /** The part of the title strip where the owner places a switch. */
    juce::Rectangle<int> getSwitchBounds() const;

    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;

private:
    juce::String title;
    bool hasLed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
