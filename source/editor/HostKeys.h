#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands a key the editor had no use for to the host's window, where the host's own
    shortcuts (Space for its transport) are (KeyRouter decides which).

    On X11 a key goes to the window with the keyboard focus, or to the window under the
    mouse when that sits inside it: once the editor's window is clicked, or whenever the
    mouse is over it in a host that keeps the focus on its own window around the editor
    (Ardour does), the keys come to the editor and the host never sees them. A key the
    editor does not use is sent on to the host's top-level window around the editor, as
    the host would have had it. A top-level editor (the standalone application's) has no
    host to send it to, and elsewhere than on X11 the format's own way applies. Message
    thread only. */
class HostKeys
{
public:
    /** Sends a key to the host's window around a component's window; whether it was. */
    static bool sendToHost (const juce::Component& inWindow, const juce::KeyPress&);
};
