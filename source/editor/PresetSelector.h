#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset selector: a combo box that a screen reader announces by its name
    ("Preset") with the shown preset as its value. JUCE 7's combo box gives its current
    text as its title too, so the name was never read. */
class PresetSelector : public juce::ComboBox
{
public:
    PresetSelector();
    ~PresetSelector() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Called just before the list opens, to bring it up to date. */
    std::function<void()> onPopup;
    /** Called on a right-click, instead of opening the list. */
    std::function<void (juce::Point<int>)> onMenuClick;

    void showPopup() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool menuPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
