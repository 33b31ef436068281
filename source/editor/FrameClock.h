#pragma once

#include "FramePacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's one clock: calls back at a steady rate while its component is in a
    window. Everything the editor does over time (the display's frames, the checks of
    what the host changed) runs from it, so the message thread wakes once per frame for
    all of it.

    On Linux it is a timer of its own. The framework's vertical blank there is itself a
    timer at the display's rate, which wakes the message thread for as long as anyone
    listens to it; a window that only repaints on its own frames needs the blank only
    when a repaint waits for one. Elsewhere the frames come on the screen's vertical
    blank (see FramePacer), which paces them with the screen's refresh. */
class FrameClock
{
public:
    FrameClock (juce::Component& owner, double framesPerSecond, std::function<void()> onFrame);
    ~FrameClock();

    /** Puts on screen at once what the frame asked to repaint, rather than at the next
        blank: on Linux that spares the window a wake-up of its own for every frame.
        Elsewhere the window's system paints as it sees fit. */
    static void showNow (juce::Component&);

private:
    juce::Component& component;
    std::function<void()> frame;

   #if JUCE_LINUX || JUCE_BSD
    struct Ticker : juce::Timer
    {
        explicit Ticker (FrameClock& c) : clock (c) {}
        void timerCallback() override;
        FrameClock& clock;
    };
    Ticker ticker { *this };
   #else
    FramePacer pacer;
    juce::VBlankAttachment blank;
   #endif

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};
