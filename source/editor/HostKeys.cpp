// The X11 declarations come with the framework's header when asked for, so this file
// is compiled on its own, without the precompiled header the rest of the editor shares.
#if defined(__linux__) || defined(__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "HostKeys.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Xlib's error handler is the process's, and a host's (GDK's) may end the process on an
// error about a window that was already going as the host closed it. The host's windows
// are asked about with errors caught here instead, and its handler put back.
bool caughtError = false;
int catchError (::Display*, XErrorEvent*) { caughtError = true; return 0; }

struct CaughtErrors
{
    explicit CaughtErrors (::Display* d) : display (d)
    {
        auto& x = *juce::X11Symbols::getInstance();
        x.xSync (display, False);
        caughtError = false;
        previous = x.xSetErrorHandler (catchError);
    }

    ~CaughtErrors()
    {
        auto& x = *juce::X11Symbols::getInstance();
        x.xSync (display, False);
        x.xSetErrorHandler (previous);
    }

    ::Display* display;
    XErrorHandler previous = nullptr;
};

// The host's top-level window around `window`: the nearest window above it that the
// window manager looks after (it carries WM_STATE), or without a window manager the one
// just below the root. None when `window` is a top-level window itself.
bool isManaged (::Display* display, ::Window window, Atom wmState)
{
    if (wmState == None)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = x.xGetWindowProperty (display, window, wmState, 0, 1, False, AnyPropertyType,
                                              &type, &format, &items, &after, &data);
    if (data != nullptr)
        x.xFree (data);
    return status == Success && type != None && ! caughtError;
}

::Window hostWindowAround (::Display* display, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();
    const auto wmState = x.xInternAtom (display, "WM_STATE", True);
    ::Window below = None;

    // A window the window manager looks after is a top-level window itself (the
    // standalone application's): there is no host around it.
    if (isManaged (display, window, wmState))
        return None;

    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x.xQueryTree (display, window, &root, &parent, &children, &count) == 0 || caughtError)
            return None;
        if (children != nullptr)
            x.xFree (children);
        if (parent == root || parent == 0)
            return below;

        if (isManaged (display, parent, wmState))
            return parent;
        if (caughtError)
            return None;

        below = parent;
        window = parent;
    }
    return None;
}

// The framework's key codes for keys other than characters are X's key symbols in the
// low byte, marked with this.
constexpr int extendedKey = 0x10000000;

// X's event types, whose names the framework takes back for its own KeyPress class.
constexpr int xKeyPress = 2, xKeyRelease = 3;

KeySym keySymFor (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code & extendedKey) != 0)
        return (KeySym) (0xff00 | (code & 0xff));
    if (code >= 'A' && code <= 'Z')
        return (KeySym) (code - 'A' + 'a');
    return (KeySym) code;
}
} // namespace
#endif

bool HostKeys::sendToHost (const juce::Component& inWindow, const juce::KeyPress& key)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = inWindow.getPeer();
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr || ! key.isValid())
        return false;

    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    const auto keycode = x.xKeysymToKeycode (display, keySymFor (key));
    if (keycode == 0)
        return false;

    bool sent = false;
    {
        CaughtErrors caught (display);
        const auto host = hostWindowAround (display, window);
        if (host == None)
            return false;

        const auto mods = key.getModifiers();
        XEvent event {};
        auto& k = event.xkey;
        k.display = display;
        k.window = host;
        k.root = x.xDefaultRootWindow (display);
        k.subwindow = None;
        k.time = CurrentTime;
        k.same_screen = True;
        k.keycode = keycode;
        k.state = (mods.isShiftDown() ? ShiftMask : 0u) | (mods.isCtrlDown() ? ControlMask : 0u)
                  | (mods.isAltDown() ? Mod1Mask : 0u);

        k.type = xKeyPress;
        sent = x.xSendEvent (display, host, True, KeyPressMask, &event) != 0;
        k.type = xKeyRelease;
        x.xSendEvent (display, host, True, KeyReleaseMask, &event);
    }
    // The errors of the requests above have come in by the end of the block.
    return sent && ! caughtError;
   #else
    juce::ignoreUnused (inWindow, key);
    return false;
   #endif
}
