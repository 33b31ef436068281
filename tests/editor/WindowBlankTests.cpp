// A window of the framework's on Linux wakes the message thread for the display's blanks
// only while it has something to do on one: a repaint waiting, or someone listening.
// An idle window, or one that paints its own frames at once, costs its host no wake-ups
// of its own; a repaint or a new listener brings the blanks back.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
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

/** How many times the framework's timer thread has gone to sleep and been woken: each
    timer due is one such round (and a message posted to the message thread). */
long timerThreadWakes()
{
    long total = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
            continue;

        std::istringstream status (task.getChildFile ("status").loadFileAsString().toStdString());
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol (line.substr (line.find (':') + 1));
    }
    return total;
}

/** The timer thread's wake-ups while the message loop runs for `ms`. */
long wakesOver (int ms)
{
    const auto before = timerThreadWakes();
    test_loop::pump (ms);
    return timerThreadWakes() - before;
}

// A window at the display's rate (60 to 100 blanks a second) wakes the timer thread at
// least that often; one with nothing to do, hardly ever.
constexpr long idleWakesPerSecond = 15;
} // namespace

TEST (WindowBlanks, AnIdleWindowDoesNotWakeTheMessageThreadForTheBlanks)
{
    PaintedWindow window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    test_loop::pump (400);
    ASSERT_FALSE (window.painted.isEmpty()) << "the window was never painted";

    // The timer thread exists from the window's first repaint on.
    EXPECT_LT (wakesOver (1000), idleWakesPerSecond);

    // Still repaints, at the next blank, without waiting for anything else to happen.
    window.painted = {};
    window.repaint (20, 30, 40, 50);
    test_loop::pump (200);
    EXPECT_TRUE (window.painted.contains (juce::Rectangle<int> (20, 30, 40, 50))) << window.painted.toString();
    EXPECT_LT (wakesOver (1000), idleWakesPerSecond);

    window.removeFromDesktop();
}

TEST (WindowBlanks, AListenerHasTheBlanksWhileItListens)
{
    PaintedWindow window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    test_loop::pump (400);
    ASSERT_LT (wakesOver (500), idleWakesPerSecond / 2);

    // Attached to a window whose blanks had stopped: they come again, at the display's
    // rate (100 a second on a server that gives none, 60 on most screens).
    int blanks = 0;
    auto attachment = std::make_unique<juce::VBlankAttachment> (&window, [&] { ++blanks; });
    test_loop::pump (500);
    EXPECT_GE (blanks, 15);

    // Gone, and the window is idle again.
    attachment.reset();
    test_loop::pump (100);
    EXPECT_LT (wakesOver (1000), idleWakesPerSecond);

    window.removeFromDesktop();
}

TEST (WindowBlanks, AWindowThatPaintsItsFramesAtOnceNeedsNoBlanks)
{
    PaintedWindow window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    test_loop::pump (400);

    // Thirty frames a second, each painted at once as the editor's display paints them.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto before = timerThreadWakes();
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
    const auto wakes = timerThreadWakes() - before;

    EXPECT_GE (framesPainted, 27) << "frames painted at once";
    // Each frame's repaint and paint reschedule the blanks' timer, a wake-up of the timer
    // thread each but no message; blanks between the frames would add two or more a frame
    // for every blank, 6 a frame at 100 blanks a second and 4 at 60.
    EXPECT_LT (wakes, 3 * 30);

    window.removeFromDesktop();
}
