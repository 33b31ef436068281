// A window of the framework's on Linux wakes the message thread for the display's blanks
// only while it has something to do on one: a repaint waiting, or someone listening.
// An idle window, or one that paints its own frames at once, costs its host no wake-ups
// of its own; a repaint or a new listener brings the blanks back.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "ThreadCounters.h"
#include "editor/PaintedWindow.h"

#include <memory>

using editor_testing::PaintedWindow;
using thread_counters::timerMessagesPosted;

namespace
{
/** The messages the timer thread posts while the message loop runs for `ms`. */
long messagesPostedOver (int ms)
{
    const auto before = timerMessagesPosted();
    test_loop::pump (ms);
    return timerMessagesPosted() - before;
}

/** The window on the desktop, shown, and left to paint and settle. */
void show (PaintedWindow& window)
{
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    test_loop::pump (400);
}

// A window at the display's rate (60 to 100 blanks a second) has the timer thread post
// that many messages a second; one with nothing to do, hardly any.
constexpr long idleMessagesPerSecond = 10;
} // namespace

TEST (WindowBlanks, AnIdleWindowDoesNotWakeTheMessageThreadForTheBlanks)
{
    PaintedWindow window;
    show (window);
    ASSERT_FALSE (window.painted.isEmpty()) << "the window was never painted";

    // The timer thread exists from the window's first repaint on.
    EXPECT_LT (messagesPostedOver (1000), idleMessagesPerSecond);

    // Still repaints, at the next blank, without waiting for anything else to happen.
    window.painted = {};
    window.repaint (20, 30, 40, 50);
    test_loop::pump (200);
    EXPECT_TRUE (window.painted.contains (juce::Rectangle<int> (20, 30, 40, 50))) << window.painted.toString();
    EXPECT_LT (messagesPostedOver (1000), idleMessagesPerSecond);

    window.removeFromDesktop();
}

TEST (WindowBlanks, AListenerHasTheBlanksWhileItListens)
{
    PaintedWindow window;
    show (window);
    ASSERT_LT (messagesPostedOver (500), idleMessagesPerSecond / 2);

    // Attached to a window whose blanks had stopped: they come again, at the display's
    // rate (100 a second on a server that gives none, 60 on most screens).
    int blanks = 0;
    auto attachment = std::make_unique<juce::VBlankAttachment> (&window, [&] { ++blanks; });
    test_loop::pump (500);
    EXPECT_GE (blanks, 15);

    // Gone, and the window is idle again.
    attachment.reset();
    test_loop::pump (100);
    EXPECT_LT (messagesPostedOver (1000), idleMessagesPerSecond);

    window.removeFromDesktop();
}

TEST (WindowBlanks, AWindowThatPaintsItsFramesAtOnceNeedsNoBlanks)
{
    PaintedWindow window;
    show (window);

    // Thirty frames a second, each painted at once as the editor's display paints them.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto before = timerMessagesPosted();
    int framesPainted = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        window.painted = {};
        window.repaint (10 + frame, 10, 50, 40);
        peer->performAnyPendingRepaintsNow();
        // The server confirms a copy to the window before the next one can go, as the
        // message loop hears; a frame later it has.
        if (window.painted.contains (juce::Rectangle<int> (10 + frame, 10, 50, 40)))
            ++framesPainted;
        test_loop::pump (33);
    }
    const auto messages = timerMessagesPosted() - before;

    EXPECT_GE (framesPainted, 27) << "frames painted at once";
    // Blanks at the display's rate would post a message each, 3 a frame on this server (100
    // a second). Painted at once, a frame leaves none to do; but the framework counts a
    // restarted timer's first period from its timer thread's last round, so the blank the
    // frame's repaint starts may come at once, find nothing and stop: at most one a frame.
    EXPECT_LT (messages, 3 * 30 / 2);

    window.removeFromDesktop();
}
