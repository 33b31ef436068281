// The X11 declarations come with the framework's header when asked for, so this file
// is compiled on its own, without the precompiled header the rest of the editor shares.
#if defined(__linux__) || defined(__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "WindowVisibility.h"

bool WindowVisibility::isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;

    auto* peer = component.getPeer();
    if (peer == nullptr || peer->isMinimised())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // A window can be mapped and still not be seen, when a window it sits in (the host's)
    // is unmapped: only "viewable" says it is on the screen.
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (display == nullptr || window == 0)
        return true;

    XWindowAttributes attributes;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
   #else
    return true;
   #endif
}
