#include "KeyRouter.h"

#include "HostKeys.h"

namespace
{
const juce::Identifier targetProperty ("emberluneKeyTarget");
}

KeyRouter::KeyRouter (juce::Component& editorToRoute) : editor (editorToRoute)
{
    editor.addMouseListener (this, true);
    windowChanged();
}

KeyRouter::~KeyRouter()
{
    setTarget (nullptr);
    editor.removeMouseListener (this);
    if (auto* top = outermost.getComponent())
        top->removeKeyListener (this);
}

void KeyRouter::windowChanged()
{
    auto* top = editor.getTopLevelComponent();
    if (top == outermost.getComponent())
        return;

    if (auto* old = outermost.getComponent())
        old->removeKeyListener (this);
    outermost = top;
    // A listener on the editor itself would hear the keys before the editor does; there
    // the editor hands on what it has no use for instead (unusedByTheEditor).
    if (top != &editor)
        top->addKeyListener (this);
}

bool KeyRouter::isInEditor (const juce::Component* c) const
{
    return c != nullptr && (c == &editor || editor.isParentOf (c));
}

void KeyRouter::setTarget (juce::Component* c)
{
    auto* previous = target.getComponent();
    if (previous == c)
        return;

    // Controls draw their focus ring by hasKeys: the one losing it and the one gaining it
    // repaint.
    if (previous != nullptr)
    {
        previous->getProperties().remove (targetProperty);
        previous->repaint();
    }
    target = c;
    if (c != nullptr)
    {
        c->getProperties().set (targetProperty, true);
        c->repaint();
    }
}

bool KeyRouter::hasKeys (const juce::Component& c)
{
    if (c.hasKeyboardFocus (false))
        return true;
    if (! (bool) c.getProperties()[targetProperty] || ! c.isShowing())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = c.getTopLevelComponent();
    return focused == nullptr || ! (focused == window || window->isParentOf (focused));
}

void KeyRouter::takeTheKeysFor (juce::Component& c)
{
    setTarget (&c);

    // The framework could not give it the focus: the control that had the keyboard gives
    // it up, so that its keys come to the window, and from there to the target.
    if (! c.hasKeyboardFocus (true))
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); isInEditor (focused))
            focused->giveAwayKeyboardFocus();
}

void KeyRouter::focus (juce::Component& c)
{
    c.grabKeyboardFocus();
    takeTheKeysFor (c);
}

void KeyRouter::mouseDown (const juce::MouseEvent& e)
{
    // The framework has tried to give the focus for this click before its listeners hear
    // of it: to the control clicked, or to the nearest of its parents that takes it.
    auto* clicked = e.eventComponent;
    if (! isInEditor (clicked) || ! clicked->getMouseClickGrabsKeyboardFocus())
        return;

    auto* wanted = clicked;
    while (wanted != &editor && ! (wanted->getWantsKeyboardFocus() && wanted->isEnabled()))
        wanted = wanted->getParentComponent();

    takeTheKeysFor (*wanted);
}

bool KeyRouter::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return route (key);
}

bool KeyRouter::unusedByTheEditor (const juce::KeyPress& key)
{
    return outermost.getComponent() == &editor && route (key);
}

bool KeyRouter::route (const juce::KeyPress& key)
{
    if (routing)
        return false;
    const juce::ScopedValueSetter<bool> guard (routing, true);

    // Here come the keys no control of the editor used, and every key while none of them
    // has the framework's focus: those go to the target first.
    const auto mods = key.getModifiers();
    const bool isTab = key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isCtrlDown() && ! mods.isAltDown()
                       && ! mods.isCommandDown();

    if (! isInEditor (juce::Component::getCurrentlyFocusedComponent()))
    {
        auto* to = target.getComponent();
        if (to == nullptr || ! to->isShowing())
            to = &editor;

        for (auto* c = to; c != nullptr; c = c->getParentComponent())
        {
            // A key may close what it came to (Escape on the About panel).
            const juce::Component::SafePointer<juce::Component> alive (c);
            if (c->keyPressed (key))
                return true;
            if (alive == nullptr || c == &editor)
                break;
        }

        if (isTab)
        {
            if (auto traverser = editor.createKeyboardFocusTraverser())
            {
                auto* from = target.getComponent();
                auto* next = from == nullptr || from == &editor
                                 ? (mods.isShiftDown() ? nullptr : traverser->getDefaultComponent (&editor))
                                 : (mods.isShiftDown() ? traverser->getPreviousComponent (from)
                                                       : traverser->getNextComponent (from));
                if (next != nullptr && isInEditor (next))
                    focus (*next);
            }
            return true;
        }
    }

    // Tab, unused, is the framework's own: it moves the focus on once everyone passed.
    if (isTab)
        return false;

    return HostKeys::sendToHost (editor, key);
}
