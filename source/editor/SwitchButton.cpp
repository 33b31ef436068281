/*
 * Sends each mouse press either to the toggle or to the parameter's menu, and toggles from the
 * keyboard. mouseDown makes that choice and keeps it in menuPress, which mouseDrag and mouseUp
 * follow until the release. Resetting to the default goes through the toggle state, not the
 * parameter itself.
 */
#include "SwitchButton.h"

#include "HardwareLookAndFeel.h"
#include "ParameterMenu.h"

#include <utility>

SwitchButton::SwitchButton() = default;
SwitchButton::~SwitchButton() = default;

void SwitchButton::setToDefault()
{
    if (parameter == nullptr)
        return;

    // The default is normalised and the comparison strict: 1.0 gives on, exactly 0.5 gives off.
    const auto on = parameter->getDefaultValue() > 0.5f;

    // Notified like a click, which the host sees as one gesture.
    setToggleState (on, juce::sendNotificationSync);
}

juce::PopupMenu SwitchButton::createOwnMenu()
{
    return ParameterMenu::createOwnMenu ([this] { setToDefault(); }, nullptr);
}

void SwitchButton::mouseDown (const juce::MouseEvent& e)
{
    menuPress = e.mods.isPopupMenu();
    HardwareLookAndFeel::setFocusRingVisible (*this, false);

    if (! menuPress)
    {
        juce::ToggleButton::mouseDown (e);
        return;
    }

    if (parameter != nullptr)
        ParameterMenu::show (*this, *parameter, e.getPosition(), [this] { setToDefault(); }, nullptr);
}

void SwitchButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuPress)
        juce::ToggleButton::mouseDrag (e);
}

void SwitchButton::mouseUp (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one step, so the base class gets no release for a press it
    // never saw.
    if (! std::exchange (menuPress, false))
        juce::ToggleButton::mouseUp (e);
}

bool SwitchButton::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    if ((code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        && ! (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown() || mods.isShiftDown()))
    {
        setToggleState (! getToggleState(), juce::sendNotificationSync);
        HardwareLookAndFeel::setFocusRingVisible (*this, true);
        return true;
    }

    return juce::ToggleButton::keyPressed (key);
}
