#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sends the keys typed over the editor where the user means them, in hosts that move the
    system's keyboard focus between a window of their own and the editor's.

    The framework gives a clicked control the keyboard only while the editor's window holds
    the system's focus. Ardour takes the focus to its own window around the editor as a
    click lands, and X gives the keys typed over the editor to the editor all the same: the
    framework then hands them to the control that had the keyboard before, or to none.
    So the control last clicked (or reached with Tab) that wants the keyboard is the keys'
    target: while no control of the editor has the framework's focus, the keys that reach
    the editor's window go to the target, then up through its parents as they would with
    the focus, and Tab moves the target as it would move the focus. A click that the
    framework could not turn into the focus takes the keyboard from the control that had
    it, so that its keys come here.

    Whatever key no control of the editor uses goes on to the host (HostKeys), so that the
    host's shortcuts work with the mouse over the editor. Tab stays the framework's. */
class KeyRouter : private juce::MouseListener,
                  private juce::KeyListener
{
public:
    explicit KeyRouter (juce::Component& editor);
    ~KeyRouter() override;

    /** To be called when the editor is put into another window (parentHierarchyChanged):
        the keys no control takes, and every key while none has the keyboard, end at the
        window's outermost component, where they are heard. */
    void windowChanged();

    /** Gives a control the keyboard: the framework's focus where it can, else the keys
        as their target. */
    void focus (juce::Component&);

    /** For the editor's own keyPressed, with a key it had no use for, where the editor is
        itself the window's outermost component; whether the key was used. */
    bool unusedByTheEditor (const juce::KeyPress&);

    /** The control the keys go to while no control has the framework's focus. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    /** Whether a control takes the keys typed: it has the framework's focus, or it is the
        keys' target while no control of its window has the focus (for its focus ring). */
    static bool hasKeys (const juce::Component&);

private:
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool route (const juce::KeyPress&);
    bool isInEditor (const juce::Component*) const;
    void takeTheKeysFor (juce::Component&);
    void setTarget (juce::Component*);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> target, outermost;
    // Routing calls the editor's keyPressed, which may hand the key back here.
    bool routing = false;

    JUCE_DECLARE_NON_COPYABLE (KeyRouter)
};
