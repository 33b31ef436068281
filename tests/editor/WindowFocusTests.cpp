// The keyboard focus within a window as the window's own focus comes and goes. In a host
// that moves the system's focus between its window and the plug-in's (Ardour does, on
// every click), the window's focus event arrives after a click has already given a
// control the keyboard; the framework then handed it back to the control focused when
// the window last lost its focus, and the arrow keys turned the knob used before.
#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct Window : juce::Component
{
    Window()
    {
        for (auto* c : { &first, &second })
        {
            c->setWantsKeyboardFocus (true);
            addAndMakeVisible (*c);
        }
        first.setBounds (0, 0, 50, 50);
        second.setBounds (50, 0, 50, 50);
        setSize (100, 50);
    }

    juce::Component first, second;
};
} // namespace

TEST (WindowFocus, AControlGivenTheKeyboardBeforeTheWindowsFocusArrivesKeepsIt)
{
    Window window;
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    for (int i = 0; i < 100 && ! peer->isFocused(); ++i)
        test_loop::pump (20);
    ASSERT_TRUE (peer->isFocused());

    // The window's focus goes and comes back with nothing clicked meanwhile: the control
    // that had the keyboard has it again.
    window.first.grabKeyboardFocus();
    ASSERT_TRUE (window.first.hasKeyboardFocus (false));
    peer->handleFocusLoss();
    EXPECT_FALSE (window.hasKeyboardFocus (true));
    peer->handleFocusGain();
    EXPECT_TRUE (window.first.hasKeyboardFocus (false));

    // The window's focus goes; a click gives the other control the keyboard; the focus
    // event that click brings comes after: the clicked control keeps the keyboard.
    peer->handleFocusLoss();
    window.second.grabKeyboardFocus();
    ASSERT_TRUE (window.second.hasKeyboardFocus (false));
    peer->handleFocusGain();
    EXPECT_TRUE (window.second.hasKeyboardFocus (false));
    EXPECT_FALSE (window.first.hasKeyboardFocus (false));

    // And it is the one the window's focus brings back later.
    peer->handleFocusLoss();
    peer->handleFocusGain();
    EXPECT_TRUE (window.second.hasKeyboardFocus (false));

    window.removeFromDesktop();
}
