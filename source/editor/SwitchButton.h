#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An on/off switch attached to a parameter. A right-click opens the host's menu for
    the parameter, or our own, instead of switching; Enter and Space switch it while it
    has the keyboard focus. */
class SwitchButton : public juce::ToggleButton
{
public:
    SwitchButton();
    ~SwitchButton() override;

    /** The parameter the switch is attached to, for the right-click menu. */
    void setParameter (const juce::AudioProcessorParameter* parameterToUse) noexcept { parameter = parameterToUse; }

    /** Sets the parameter's default state, as one gesture. */
    void setToDefault();
    /** Our own right-click menu. */
    juce::PopupMenu createOwnMenu();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    const juce::AudioProcessorParameter* parameter = nullptr;
    bool menuPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
