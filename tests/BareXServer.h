#pragma once

namespace test_display
{
/** A desktop's window manager creates the window-manager atoms; a bare X server such as
    Xvfb has none, and JUCE 7.0.5 then sets a window property with atom 0, which Xlib
    treats as fatal. Creating them first stands in for the window manager. The connection
    stays open: an X server that loses its last client resets and forgets its atoms.
    Does nothing without an X display, and on systems without X. */
void createWindowManagerAtoms();
} // namespace test_display
