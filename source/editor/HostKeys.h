#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands a key the editor had no use for to the host's window, where the host's own
    shortcuts (Space for its transport) are.

    On X11 a key goes to the window with the keyboard focus, or to the window under the
    mouse when that sits inside it: once the editor's window is clicked, or whenever the
    mouse is over it in a host that keeps the focus on its own window around the editor
    (Ardour does), the keys come to the editor and the host never sees them. A key the
    editor does not use is sent on to the host's top-level window around the editor, as
    the host would have had it. A top-level editor (the standalone application's) has no
    host to send it to, and elsewhere than on X11 the format's own way applies. Message
    thread only. */
class HostKeys : private juce::KeyListener
{
public:
    explicit HostKeys (juce::Component& editor);
    ~HostKeys() override;

    /** To be called when the editor is put into another window (parentHierarchyChanged):
        keys no control takes, and every key while no control has the keyboard, end at
        the window's outermost component, where they are heard. */
    void windowChanged();

    /** For the editor's own keyPressed, with a key it had no use for, where the editor is
        itself the window's outermost component; whether the key was sent on. */
    bool unusedByTheEditor (const juce::KeyPress&);

    /** Sends a key to the host's window around a component's window; whether it was. */
    static bool sendToHost (const juce::Component& inWindow, const juce::KeyPress&);

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool passOn (const juce::KeyPress&) const;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> outermost;

    JUCE_DECLARE_NON_COPYABLE (HostKeys)
};
