#include "BareXServer.h"

#include <initializer_list>

// Xlib stays in this file: its macros (KeyPress, None, Bool...) clash with JUCE's names.
#if defined (__linux__)
 #include <X11/Xlib.h>
#endif

namespace test_display
{
void createWindowManagerAtoms()
{
   #if defined (__linux__)
    static auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
   #endif
}
} // namespace test_display
