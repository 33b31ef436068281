#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a component can be seen on the screen: it is showing, its window is not
    minimised, and the window is on the screen. Hosts hide a plug-in's window without
    telling the plug-in: Ardour unmaps the window it embeds the editor in and keeps the
    editor alive, so the framework goes on drawing what nobody sees. On X11 the server
    knows whether the window can be seen, and is asked (its answer taken as good for a
    frame or so); elsewhere the framework's own view is taken. Message thread only. */
class WindowVisibility
{
public:
    static bool isOnScreen (const juce::Component&);
};
