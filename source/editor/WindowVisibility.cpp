// The X11 declarations come with the framework's header when asked for, so this file
// is compiled on its own, without the precompiled header the rest of the editor shares.
#if defined(__linux__) || defined(__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "WindowVisibility.h"

bool WindowVisibility::isOnScreen (const juce::Component& component)
{
   #if JUCE_LINUX || JUCE_BSD
    // Visible up to its window, and the window on the screen. The framework's isShowing()
    // and isMinimised() would each ask the X server whether the window is minimised, a
    // round trip of its own, two more at every frame: in a host the window sits in the
    // host's, which is unmapped when minimised, and the server's "viewable" below says
    // so. Only a window of our own on the desktop (the standalone application's) is
    // minimised as itself, and asked.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;

    // A window can be mapped and still not be seen, when a window it sits in (the host's)
    // is unmapped: only "viewable" says it is on the screen.
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (display == nullptr || window == 0)
        return ! peer->isMinimised();

    // Each question is a round trip to the server, which costs the message thread about
    // as much as drawing a small frame, and the display asks at each of its frames and the
    // editor at each of its checks, often on the same blank: an answer holds for a frame
    // or so, which is all the later a hidden window stops drawing or a shown one starts.
    constexpr double answerHoldsMs = 40.0;
    static ::Window askedAbout = 0;
    static double askedAt = 0.0;
    static bool viewable = true;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (window != askedAbout || now - askedAt >= answerHoldsMs || now < askedAt)
    {
        XWindowAttributes attributes;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        viewable = juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0
                   || attributes.map_state == IsViewable;
        askedAbout = window;
        askedAt = now;
    }
    if (! viewable)
        return false;
    return ! (juce::JUCEApplicationBase::isStandaloneApp() && peer->isMinimised());
   #else
    if (! component.isShowing())
        return false;

    auto* peer = component.getPeer();
    return peer != nullptr && ! peer->isMinimised();
   #endif
}
