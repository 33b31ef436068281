// The framework's requests to the X server about windows that are not its own, which may
// vanish at any moment (a window manager's frame torn down as a plug-in's window closes),
// raise no error where the host would hear it: in a GTK host, Xlib's error handler is
// GDK's, which ends the host on any error, even one on the plug-in's own connection. And
// the events Xlib reads while the framework waits on the server are handled, not left in
// its queue until another event happens to come.
// Xlib's macros (None, Bool, Status) would break the test framework's headers: those
// come first.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "editor/PaintedWindow.h"

#include <X11/Xlib.h>

#include <atomic>
#include <memory>

using editor_testing::PaintedWindow;

namespace
{
// The host's handler, in our test: it counts instead of ending the process.
std::atomic<int> errorsHeard { 0 };
int countError (Display*, XErrorEvent*)
{
    ++errorsHeard;
    return 0;
}
} // namespace

TEST (X11Requests, AskingWhetherAVanishedWindowIsOursRaisesNoError)
{
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing->getDisplay();
    ASSERT_NE (display, nullptr);

    // A window of ours, as the editor's.
    juce::Component ours;
    ours.setSize (100, 80);
    ours.addToDesktop (0);
    ours.setVisible (true);
    test_loop::pump (100);
    const auto ourWindow = (::Window) (juce::pointer_sized_uint) ours.getWindowHandle();
    ASSERT_NE (ourWindow, 0u);

    // A window of another client's that is gone by the time it is asked about. The client
    // stays connected, so that the server gives no other window its number meanwhile.
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    const auto gone = XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
    XSync (other, False);
    XDestroyWindow (other, gone);
    XSync (other, False);

    // A live window of another client's, for the answer the same request gives.
    auto* live = XOpenDisplay (nullptr);
    const auto foreign = XCreateSimpleWindow (live, DefaultRootWindow (live), 0, 0, 10, 10, 0, 0, 0);
    XSync (live, False);

    XSync (display, False);
    const auto previous = XSetErrorHandler (countError);
    errorsHeard = 0;

    EXPECT_FALSE (windowing->isParentWindowOf (ourWindow, gone));
    XSync (display, False);
    EXPECT_EQ (errorsHeard.load(), 0) << "the host's error handler heard of a request about a vanished window";

    // The question still has its answers: our window is its own, a stranger's is not.
    EXPECT_TRUE (windowing->isParentWindowOf (ourWindow, ourWindow));
    EXPECT_FALSE (windowing->isParentWindowOf (ourWindow, foreign));

    // Errors of the process's own still reach the handler in force (nothing is kept from
    // it but the one request's): a request about the vanished window on the framework's
    // connection, outside that question, is heard.
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, gone, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree (children);
    XSync (display, False);
    EXPECT_EQ (errorsHeard.load(), 1);

    XSetErrorHandler (previous);
    XDestroyWindow (live, foreign);
    XCloseDisplay (live);
    XCloseDisplay (other);
}

TEST (X11Requests, AWindowUncoveredByAPopupThatClosesIsPaintedAgain)
{
    // The message loop here wakes only when the connection has bytes to read, as a
    // host's loop wakes a plug-in, and nothing else happens meanwhile.
    PaintedWindow below;
    below.setBounds (100, 100, 400, 300);
    below.addToDesktop (0);
    below.setVisible (true);
    test_loop::pump (300);

    // A popup over part of it, as a knob's menu is, closed again.
    auto popup = std::make_unique<PaintedWindow>();
    popup->setBounds (150, 160, 120, 60);
    popup->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    popup->setVisible (true);
    test_loop::pump (300);

    below.painted = {};
    popup.reset();
    test_loop::pump (300);

    // What the popup covered is painted again, without waiting for another event.
    EXPECT_TRUE (below.painted.contains (juce::Rectangle<int> (50, 60, 120, 60))) << below.painted.toString();

    below.removeFromDesktop();
}
