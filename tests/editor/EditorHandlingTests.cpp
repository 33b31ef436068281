// The handling people bring from other plug-ins, on a real editor without a window:
// gestures from the mouse, fine adjustment, the keyboard and the right-click menu.

#include "EditorFixture.h"
#include "MessageLoop.h"
#include "TestHelpers.h"

#include "editor/ParameterMenu.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

using namespace editor_testing;
using namespace testing_helpers;

namespace
{
using Mods = juce::ModifierKeys;

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, int mods,
                             juce::Point<float> downAt, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, Mods (mods),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downAt, now, clicks, dragged);
}

/** A press at the knob's centre, drags through the given offsets (each with its own
    modifiers), and the release at the last one. */
struct DragStep
{
    float dx, dy;
    int mods;
};

void drag (juce::Slider& knob, std::initializer_list<DragStep> steps)
{
    const juce::Point<float> start (40.0f, 30.0f);
    knob.mouseDown (mouseEvent (knob, start, Mods::leftButtonModifier, start));
    auto at = start;
    for (const auto& s : steps)
    {
        at = start + juce::Point<float> (s.dx, s.dy);
        knob.mouseDrag (mouseEvent (knob, at, Mods::leftButtonModifier | s.mods, start, 1, true));
    }
    knob.mouseUp (mouseEvent (knob, at, 0, start, 1, ! empty (steps)));
}

juce::MouseWheelDetails wheelUp (float amount)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = amount;
    return wheel;
}

bool press (juce::Component& c, int keyCode, int mods = 0)
{
    return c.keyPressed (juce::KeyPress (keyCode, Mods (mods), 0));
}

juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    return texts;
}

void invokeItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            ASSERT_TRUE (it.getItem().action != nullptr) << text;
            it.getItem().action();
            return;
        }
    ADD_FAILURE() << "no item " << text;
}
} // namespace

TEST (EditorHandling, ClicksSendNoGestureAndADoubleClickResetsInOne)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
    setParam (p, ParamIDs::mix, 70.0f);

    GestureRecorder host (p);
    const juce::Point<float> at (40.0f, 30.0f);
    mix.mouseDown (mouseEvent (mix, at, Mods::leftButtonModifier, at));
    mix.mouseUp (mouseEvent (mix, at, 0, at));
    EXPECT_TRUE (host.events.isEmpty()) << "a click alone: " << host.events.joinIntoString (", ");

    mix.mouseDown (mouseEvent (mix, at, Mods::leftButtonModifier, at, 2));
    mix.mouseUp (mouseEvent (mix, at, 0, at, 2));
    mix.mouseDoubleClick (mouseEvent (mix, at, 0, at, 2));

    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 30.0f);
    EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");

    // The jitter of a click (no movement past the drag threshold) is no drag either.
    host.events.clear();
    mix.mouseDown (mouseEvent (mix, at, Mods::leftButtonModifier, at));
    mix.mouseDrag (mouseEvent (mix, at + juce::Point<float> (1.0f, -1.0f), Mods::leftButtonModifier, at, 1, false));
    mix.mouseUp (mouseEvent (mix, at, 0, at));
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 30.0f);
}

TEST (EditorHandling, EveryGestureEndsAndNoneIsEmpty)
{
    const juce::Point<float> at (40.0f, 30.0f);

    // At the default already, a reset in any form sends the host nothing. Decay's default,
    // 2 s, comes back from the parameter's single precision as 1.99999996.
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& decay = knobFor (*e, "Decay", e->getReverbKnobs());
        GestureRecorder host (p);

        decay.mouseDoubleClick (mouseEvent (decay, at, 0, at, 2));
        decay.mouseDown (mouseEvent (decay, at, Mods::leftButtonModifier | Mods::altModifier, at));
        decay.mouseUp (mouseEvent (decay, at, Mods::altModifier, at));
        decay.setToDefault();
        EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    }

    // Alt-click elsewhere resets as one gesture.
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& decay = knobFor (*e, "Decay", e->getReverbKnobs());
        setParam (p, ParamIDs::decay, 9.0f);
        GestureRecorder host (p);

        decay.mouseDown (mouseEvent (decay, at, Mods::leftButtonModifier | Mods::altModifier, at));
        decay.mouseUp (mouseEvent (decay, at, Mods::altModifier, at));
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::decay), 2.0f);
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::decay)) << host.events.joinIntoString (", ");
    }

    // Keys wait while the mouse drags the knob: no gesture opens inside the drag's.
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
        GestureRecorder host (p);

        mix.mouseDown (mouseEvent (mix, at, Mods::leftButtonModifier, at));
        mix.mouseDrag (mouseEvent (mix, at + juce::Point<float> (0.0f, -20.0f), Mods::leftButtonModifier, at, 1, true));
        EXPECT_TRUE (press (mix, juce::KeyPress::upKey));
        EXPECT_TRUE (press (mix, juce::KeyPress::returnKey));
        EXPECT_FALSE (valueBox (mix)->isBeingEdited());
        mix.mouseUp (mouseEvent (mix, at + juce::Point<float> (0.0f, -20.0f), 0, at, 1, true));
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 38.0f);
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");
    }

    // An editor closed while the mouse still holds a knob ends the host's gesture.
    {
        EmberluneAudioProcessor p;
        GestureRecorder host (p);
        {
            auto e = openEditor (p);
            auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
            mix.mouseDown (mouseEvent (mix, at, Mods::leftButtonModifier, at));
            mix.mouseDrag (mouseEvent (mix, at + juce::Point<float> (0.0f, -20.0f), Mods::leftButtonModifier, at, 1, true));
        }
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");
    }
}

TEST (EditorHandling, ShiftMakesDragsAndTheWheelTenTimesFiner)
{
    // Mix is linear over 0 to 100 and a full drag is 250 px, so 40 px up is +16.
    struct Case { const char* what; std::initializer_list<DragStep> steps; float expected; };
    const Case cases[] {
        { "plain drag",             { { 0.0f, -20.0f, 0 }, { 0.0f, -40.0f, 0 } },                     46.0f },
        { "Shift drag",             { { 0.0f, -20.0f, Mods::shiftModifier }, { 0.0f, -40.0f, Mods::shiftModifier } }, 31.6f },
        // Shift pressed halfway: the knob goes on from where it is, with no jump.
        { "Shift from halfway",     { { 0.0f, -20.0f, 0 }, { 0.0f, -40.0f, Mods::shiftModifier } },   38.8f },
        { "rightward Shift drag",   { { 40.0f, 0.0f, Mods::shiftModifier } },                         31.6f },
    };

    for (const auto& c : cases)
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
        GestureRecorder host (p);

        drag (mix, c.steps);
        EXPECT_NEAR (getParam (p, ParamIDs::mix), c.expected, 0.01f) << c.what;
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << c.what << ": " << host.events.joinIntoString (", ");
    }

    // The wheel: one notch of 0.2 moves 3 % of the travel, a tenth of that with Shift.
    for (auto [mods, expected] : { std::pair { 0, 33.0f }, std::pair { (int) Mods::shiftModifier, 30.3f } })
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
        GestureRecorder host (p);

        const juce::Point<float> at (40.0f, 30.0f);
        mix.mouseWheelMove (mouseEvent (mix, at, mods, at), wheelUp (0.2f));
        EXPECT_NEAR (getParam (p, ParamIDs::mix), expected, 0.01f) << "wheel, mods " << mods;
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");
    }
}

TEST (EditorHandling, TabWalksTheControlsInReadingOrder)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);

    // Two edits and an undo: both undo and redo are enabled, and so in the walk.
    allKnobs (*e)[1]->step (1.0);
    allKnobs (*e)[1]->step (1.0);
    e->tick();
    e->getUndoButton().press();
    ASSERT_TRUE (e->getUndoButton().isEnabled() && e->getRedoButton().isEnabled());

    // The header's controls from left to right, the knobs panel by panel with the sync
    // switch straight after the Pre-Delay knob, then the ducking switch.
    std::vector<juce::Component*> expected { &e->getPreviousPresetButton(), &e->getPresetBox(), &e->getNextPresetButton(),
                                             &e->getPresetMenuButton(), &e->getUndoButton(), &e->getRedoButton(),
                                             &e->getCompareButton(), &e->getCopyButton() };
    for (auto* knob : allKnobs (*e))
    {
        expected.push_back (knob);
        if (knob == &e->getPreDelayKnob())
            expected.push_back (&e->getSyncSwitch());
    }
    expected.push_back (&e->getDuckSwitch());

    // The walk Tab and Shift-Tab take, from the framework's own traverser.
    const auto traverser = e->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getAllComponents (e.get()), expected) << "value boxes, captions or panels in the walk";

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto next = (i + 1) % expected.size();
        EXPECT_EQ (traverser->getNextComponent (expected[i]), i + 1 < expected.size() ? expected[next] : nullptr) << i;
    }
    EXPECT_EQ (traverser->getPreviousComponent (expected[1]), expected[0]);
}

TEST (EditorHandling, KeysStepTheFocusedKnobAsGestures)
{
    // Mix: 100 steps over its travel, so a step is 1 %.
    struct Case { const char* what; int key; int mods; float expected; };
    const Case cases[] {
        { "Up",         juce::KeyPress::upKey,       0,                    31.0f },
        { "Right",      juce::KeyPress::rightKey,    0,                    31.0f },
        { "Down",       juce::KeyPress::downKey,     0,                    29.0f },
        { "Left",       juce::KeyPress::leftKey,     0,                    29.0f },
        { "Page Up",    juce::KeyPress::pageUpKey,   0,                    40.0f },
        { "Page Down",  juce::KeyPress::pageDownKey, 0,                    20.0f },
        { "Home",       juce::KeyPress::homeKey,     0,                    0.0f },
        { "End",        juce::KeyPress::endKey,      0,                    100.0f },
        { "Shift-Up",   juce::KeyPress::upKey,       Mods::shiftModifier,  30.1f },
    };

    for (const auto& c : cases)
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
        GestureRecorder host (p);

        EXPECT_TRUE (press (mix, c.key, c.mods)) << c.what;
        EXPECT_NEAR (getParam (p, ParamIDs::mix), c.expected, 1.0e-4f) << c.what;
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << c.what << ": " << host.events.joinIntoString (", ");
    }

    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    GestureRecorder host (p);

    // A stepped parameter moves by at least its own interval, and never past its ends.
    auto& rate = knobFor (*e, "Rate", e->getModulationKnobs());
    setParam (p, ParamIDs::modRate, 0.01f);
    EXPECT_TRUE (press (rate, juce::KeyPress::upKey, Mods::shiftModifier));
    EXPECT_GT (getParam (p, ParamIDs::modRate), 0.01f);
    press (rate, juce::KeyPress::homeKey);
    host.events.clear();
    press (rate, juce::KeyPress::downKey);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::modRate), 0.01f);
    EXPECT_TRUE (host.events.isEmpty()) << "a key that changes nothing sends no gesture";

    // Shortcuts with Ctrl, Cmd or Alt are the host's.
    auto& mix = knobFor (*e, "Mix", e->getReverbKnobs());
    EXPECT_FALSE (press (mix, juce::KeyPress::upKey, Mods::ctrlModifier));
    EXPECT_FALSE (press (mix, 'a'));
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 30.0f);

    // Space and Enter switch the ducking, each as one gesture.
    for (auto key : { (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::returnKey })
    {
        const auto before = getParam (p, ParamIDs::duckEnabled);
        host.events.clear();
        EXPECT_TRUE (press (e->getDuckSwitch(), key));
        EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), 1.0f - before);
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::duckEnabled)) << host.events.joinIntoString (", ");
    }
}

TEST (EditorHandling, WithoutAHostOurOwnMenuSetsTheDefaultOrOpensTheValueBox)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& decay = knobFor (*e, "Decay", e->getReverbKnobs());
    auto* decayParam = p.apvts.getParameter (ParamIDs::decay);

    // Outside a host there is no host context, so our menu is the one that shows.
    EXPECT_EQ (e->getHostContext(), nullptr);
    EXPECT_EQ (ParameterMenu::findHostMenu (decay, *decayParam), nullptr);

    const auto menu = decay.createOwnMenu();
    EXPECT_EQ (itemTexts (menu), juce::StringArray ({ "Set to default", "Type a value..." }));

    setParam (p, ParamIDs::decay, 7.5f);
    GestureRecorder host (p);
    invokeItem (menu, "Set to default");
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::decay), 2.0f);
    EXPECT_TRUE (host.isOneGestureOn (ParamIDs::decay)) << host.events.joinIntoString (", ");

    auto* box = valueBox (decay);
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isBeingEdited());
    invokeItem (menu, "Type a value...");
    EXPECT_TRUE (box->isBeingEdited());
    box->hideEditor (true);

    // In a host's window the keys for the box may come to the knob, or to another
    // control, or to the editor, when the host's window kept the system's focus as the
    // menu closed: the box takes them all the same, and the value is set.
    for (auto* receiver : std::initializer_list<juce::Component*> { &decay, &knobFor (*e, "Mix", e->getReverbKnobs()), e.get() })
    {
        setParam (p, ParamIDs::decay, 2.0f);
        invokeItem (decay.createOwnMenu(), "Type a value...");
        ASSERT_TRUE (box->isBeingEdited());
        for (const auto* keys : { "5", ".", "5" })
            EXPECT_TRUE (receiver->keyPressed (juce::KeyPress (0, {}, (juce::juce_wchar) keys[0])));
        EXPECT_TRUE (receiver->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        test_loop::pump (50); // the text editor tells of Return through the message loop
        EXPECT_FALSE (box->isBeingEdited());
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::decay), 5.5f) << receiver->getName();
    }
    // With no box open, the keys are the knob's own again.
    EXPECT_FALSE (decay.keyPressed (juce::KeyPress (0, {}, (juce::juce_wchar) '5')));

    // Another instance's editor keeps its keys while this one's box is open.
    EmberluneAudioProcessor other;
    auto otherEditor = openEditor (other);
    invokeItem (decay.createOwnMenu(), "Type a value...");
    ASSERT_TRUE (box->isBeingEdited());
    EXPECT_FALSE (knobFor (*otherEditor, "Decay", otherEditor->getReverbKnobs()).keyPressed (juce::KeyPress (0, {}, (juce::juce_wchar) '7')));
    box->hideEditor (true);

    // The switch has nothing to type.
    const auto switchMenu = e->getDuckSwitch().createOwnMenu();
    EXPECT_EQ (itemTexts (switchMenu), juce::StringArray ({ "Set to default" }));
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    host.events.clear();
    invokeItem (switchMenu, "Set to default");
    EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), 1.0f);
    EXPECT_TRUE (host.isOneGestureOn (ParamIDs::duckEnabled)) << host.events.joinIntoString (", ");
}

TEST (EditorHandling, EveryControlHasATooltipAndTheSpectrumNone)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);

    std::vector<juce::SettableTooltipClient*> controls { &e->getPresetBox(), &e->getDuckSwitch() };
    for (auto* knob : allKnobs (*e))
        controls.push_back (knob);

    juce::StringArray tips;
    for (auto* control : controls)
    {
        const auto tip = control->getTooltip();
        EXPECT_TRUE (tip.endsWithChar ('.') && tip.length() > 20 && tip.length() < 100) << tip;
        tips.addIfNotAlreadyThere (tip);
    }
    EXPECT_EQ (tips.size(), (int) controls.size()) << "two controls share a tooltip";

    // The captions explain their knob too; the value boxes inherit the knob's.
    for (auto* knob : allKnobs (*e))
        EXPECT_EQ (valueBox (*knob)->getTooltip(), knob->getTooltip());

    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (&e->getSpectrum()), nullptr);
    ASSERT_NE (e->getTooltipWindow(), nullptr);
    EXPECT_EQ (e->getTooltipWindow()->getParentComponent(), e.get());
}

TEST (EditorHandling, WithSyncOnThePreDelayKnobStepsThroughTheNoteValues)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& knob = e->getPreDelayKnob();
    auto& sync = e->getSyncSwitch();
    // What a screen reader hears, from the handler the knob gives it (made here, as it
    // is only made for a knob in a window otherwise).
    const auto accessibleValue = [&knob]
    {
        const auto handler = knob.createAccessibilityHandler();
        return handler != nullptr && handler->getValueInterface() != nullptr
                   ? handler->getValueInterface()->getCurrentValueAsString() : juce::String ("(none)");
    };

    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "20.0 ms");
    EXPECT_EQ (accessibleValue(), "20.0 ms");

    // A click on the switch: the knob shows the note, 1/16 to start with, and steps by
    // notes, as one gesture each; its tooltip and a screen reader also hear the
    // milliseconds at the tempo (120 BPM with no host playing).
    sync.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (getParam (p, ParamIDs::predelaySync), 1.0f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "1/16");
    EXPECT_EQ (knob.getTitle(), "Pre-Delay Note");
    {
        GestureRecorder host (p);
        knob.step (1.0);
        EXPECT_EQ (host.heard(), "begin predelayNote, set predelayNote, end predelayNote");
    }
    EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 7.0f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "1/8 T");
    EXPECT_EQ (accessibleValue(), "1/8 T, 166.7 ms at 120 BPM");
    EXPECT_TRUE (knob.getTooltip().endsWith ("1/8 T, 166.7 ms at 120 BPM.")) << knob.getTooltip();
    knob.step (KnobSlider::pageSteps);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "1/16 D") << "Page Up is one note further";

    // The host's tempo moves the milliseconds the next tick shows.
    p.tempoBpm.store (90.0);
    e->tick();
    EXPECT_EQ (accessibleValue(), "1/16 D, 250.0 ms at 90 BPM");

    // Typing a note by its name; the milliseconds stay as they were.
    valueBox (knob)->setText ("1/4", juce::sendNotificationSync);
    EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 12.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::predelay), 20.0f);

    // Slower than the predelay's line allows, it says what is heard: the line's 2 s.
    p.tempoBpm.store (20.0);
    e->tick();
    EXPECT_EQ (accessibleValue(), "1/4, 2000.0 ms at 20 BPM");

    // The host's automation turns sync off: the knob is milliseconds again, and moving
    // it moves them, not the note.
    setParam (p, ParamIDs::predelaySync, 0.0f);
    EXPECT_FALSE (sync.getToggleState());
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "20.0 ms");
    EXPECT_EQ (knob.getTitle(), "Pre-Delay");
    knob.step (1.0);
    EXPECT_GT (getParam (p, ParamIDs::predelay), 20.0f);
    EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 12.0f);
}
