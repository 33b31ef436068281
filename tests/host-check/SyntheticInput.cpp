/*
 * Injects pointer motion, button and key events over one X display connection, opened by the
 * constructor and closed by the destructor. A null display is the only mark of being unavailable,
 * and the sending methods then return without doing anything.
 */
#include "SyntheticInput.h"

// Xlib stays in this file: its macros clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace test_input
{
struct SyntheticInput::Connection
{
    Display* display = nullptr;
};

SyntheticInput::SyntheticInput() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        // Nulling the pointer makes isAvailable false and keeps the destructor from closing the
        // display a second time.
        XCloseDisplay (connection->display);
        connection->display = nullptr;
    }
}

SyntheticInput::~SyntheticInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool SyntheticInput::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

void SyntheticInput::moveTo (int screenX, int screenY)
{
    if (! isAvailable())
        return;
    // Screen -1 means the one the pointer is on, and CurrentTime is 0, so no delay.
    XTestFakeMotionEvent (connection->display, -1, screenX, screenY, CurrentTime);
    // Xlib buffers requests, so without the flush the event could wait unsent.
    XFlush (connection->display);
}

void SyntheticInput::button (int number, bool down)
{
    if (! isAvailable())
        return;
    XTestFakeButtonEvent (connection->display, (unsigned int) number, down ? True : False, CurrentTime);
    XFlush (connection->display);
}

void SyntheticInput::key (const char* keyName, bool down)
{
    if (! isAvailable())
        return;
    const auto code = XKeysymToKeycode (connection->display, XStringToKeysym (keyName));
    // No key on the current keyboard map produces this keysym.
    if (code == 0)
        return;
    XTestFakeKeyEvent (connection->display, code, down ? True : False, CurrentTime);
    XFlush (connection->display);
}
} // namespace test_input
