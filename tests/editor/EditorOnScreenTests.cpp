// The editor in a real window on an X display (Xvfb in the test run): keyboard focus,
// keys and the mouse arrive through the window's peer as they do from the system, and
// the accessibility handlers, which exist only for a component in a window, are read.

#include "BareXServer.h"
#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "MessageLoop.h"
#include "TemporaryDataHome.h"
#include "TestFonts.h"
#include "TestHelpers.h"

#include "editor/HardwareLookAndFeel.h"
#include "editor/Palette.h"
#include "presets/UserPresetStore.h"
#include "processor/ControlDescriptions.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

using namespace editor_testing;
using namespace testing_helpers;

namespace
{
using Mods = juce::ModifierKeys;

using test_loop::pump;

/** An editor in its own window, driven through the window's peer. */
struct OnScreen
{
    OnScreen()
    {
        editor = openEditor (processor);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pump (200);
        peer = editor->getPeer();

        // The window takes the system's focus, and the framework hands it to the editor,
        // before a test begins: a focus event handled late would move the focus under the
        // test. Xlib may hold that event in its queue with nothing left on the socket to
        // wake the message loop; a repaint makes the server answer with another event
        // (the shared-memory image's completion), and the loop then drains the queue.
        peer->grabFocus();
        for (int i = 0; i < 200 && juce::Component::getCurrentlyFocusedComponent() != editor.get(); ++i)
        {
            editor->repaint();
            pump (10);
        }
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get()) << "the window did not get the focus";
    }

    ~OnScreen()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor->removeFromDesktop();
        pump (50);
    }

    bool key (int code, int mods = 0, juce::juce_wchar character = 0)
    {
        const auto used = peer->handleKeyPress (juce::KeyPress (code, Mods (mods), character));
        pump (20);
        return used;
    }

    void mouse (juce::Component& c, juce::Point<float> local, int mods)
    {
        // Far enough apart that no two presses make a double-click. The peer takes the
        // keyboard's modifiers from the system's state, as a real event would carry them.
        time += 1000;
        juce::ModifierKeys::currentModifiers = Mods (mods);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                editor->getLocalPoint (&c, local), Mods (mods),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    /** A press and release of the left button in the middle of a control. */
    void click (juce::Component& c)
    {
        const auto middle = c.getLocalBounds().getCentre().toFloat();
        mouse (c, middle, Mods::leftButtonModifier);
        time += 50;
        juce::ModifierKeys::currentModifiers = Mods();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, editor->getLocalPoint (&c, middle), Mods(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        pump (100);
    }

    /** Types text as key presses, one character at a time. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            key (c == ' ' ? juce::KeyPress::spaceKey : (int) c, 0, c);
    }

    /** Presses Tab (or Shift-Tab) until the control has the focus; false if it never does. */
    bool tabTo (const juce::Component& target, bool backwards = false)
    {
        for (int i = 0; i < 40 && focused() != &target; ++i)
            key (juce::KeyPress::tabKey, backwards ? Mods::shiftModifier : 0);
        return focused() == &target;
    }

    testing_helpers::TemporaryDataHome home; // the processor's presets go here
    EmberluneAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A component as a test failure should show it: its class and title. */
std::string nameOf (const juce::Component* c)
{
    if (c == nullptr)
        return "nothing";
    return std::string (typeid (*c).name()) + " '" + c->getTitle().toStdString() + "'";
}

juce::String valueText (juce::AccessibilityHandler& handler)
{
    if (auto* value = handler.getValueInterface())
        return value->getCurrentValueAsString();
    return "(no value)";
}

void collect (const juce::AccessibilityHandler& handler, std::vector<const juce::Component*>& out)
{
    for (auto* child : handler.getChildren())
    {
        out.push_back (&child->getComponent());
        collect (*child, out);
    }
}

/** Pixels close to the accent colour along the edge of a knob's bounds, where its
    focus ring goes and nothing else of the knob is drawn. */
int accentPixelsRoundKnob (const juce::Image& image, const juce::Slider& knob)
{
    const auto bounds = knob.getBounds();
    int count = 0;
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
        {
            const auto edge = std::min ({ x - bounds.getX(), bounds.getRight() - 1 - x, y - bounds.getY(), bounds.getBottom() - 1 - y });
            if (edge <= 1 && near (image.getPixelAt (x, y), Palette::accent, 40))
                ++count;
        }
    return count;
}
} // namespace

TEST (EditorOnScreen, EveryControlIsAnnouncedWithItsNameValueAndRole)
{
    OnScreen s;
    auto& e = *s.editor;

    struct Case { juce::Component* control; juce::String title; juce::AccessibilityRole role; juce::String value; };
    std::vector<Case> cases {
        { &e.getPresetBox(), "Preset", juce::AccessibilityRole::comboBox, "Default" },
        { &e.getDuckSwitch(), "Ducking", juce::AccessibilityRole::toggleButton, "On" },
    };
    for (auto* knob : allKnobs (e))
        cases.push_back ({ knob, {}, juce::AccessibilityRole::slider, valueBox (*knob)->getText() });

    // The knobs are titled with their parameters' full names, in the host's order.
    const juce::StringArray knobTitles { "Mix", "Decay", "Pre-Delay", "Damping", "Diffusion", "Mod Depth", "Mod Rate",
                                         "Low Cut", "High Cut", "Duck Depth", "Duck Threshold", "Duck Attack", "Duck Release" };
    for (int i = 0; i < knobTitles.size(); ++i)
        cases[(size_t) i + 2].title = knobTitles[i];

    std::vector<const juce::Component*> reachable;
    auto* root = e.getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    collect (*root, reachable);

    for (const auto& c : cases)
    {
        auto* handler = c.control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getRole(), c.role) << c.title;
        EXPECT_EQ (valueText (*handler), c.value) << c.title;
        EXPECT_TRUE (handler->getHelp().isNotEmpty()) << c.title << " has no help text";
        EXPECT_NE (std::find (reachable.begin(), reachable.end(), c.control), reachable.end()) << c.title << " is not reachable";
    }

    // The value follows the parameter, with its unit.
    setParam (s.processor, ParamIDs::predelay, 150.0f);
    auto* predelay = knobFor (e, "Pre-Delay", e.getReverbKnobs()).getAccessibilityHandler();
    EXPECT_EQ (valueText (*predelay), "150.0 ms");

    // Captions and the preset label repeat what the titles say, so they stay silent.
    EXPECT_EQ (e.getReverbKnobs()[0]->caption.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (e.getPresetLabel().getAccessibilityHandler(), nullptr);

    auto* spectrum = e.getSpectrum().getAccessibilityHandler();
    ASSERT_NE (spectrum, nullptr);
    EXPECT_EQ (spectrum->getRole(), juce::AccessibilityRole::image);
    EXPECT_EQ (spectrum->getTitle(), "Spectrum");
    EXPECT_TRUE (spectrum->getDescription().contains ("ducking"));

    e.getAboutPanel().show();
    auto* about = e.getAboutPanel().getAccessibilityHandler();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getRole(), juce::AccessibilityRole::dialogWindow);
    EXPECT_EQ (about->getTitle(), "About Emberlune");
    EXPECT_TRUE (about->getDescription().contains (AboutPanel::versionLine()));
    EXPECT_TRUE (about->getDescription().contains ("GNU GPL"));
}

TEST (EditorOnScreen, TabEntersTheControlsAndKeysChangeTheFocusedOne)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& mix = knobFor (e, "Mix", e.getReverbKnobs());

    // As when the window gains the focus: the editor has it, and no control shows a ring.
    e.grabKeyboardFocus();
    ASSERT_EQ (nameOf (s.focused()), nameOf (&e));

    EXPECT_TRUE (s.key (juce::KeyPress::tabKey));
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getPreviousPresetButton()));
    EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (e.getPreviousPresetButton()));

    s.key (juce::KeyPress::tabKey);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getPresetBox()));
    EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (e.getPresetBox()));
    EXPECT_FALSE (HardwareLookAndFeel::isFocusRingVisible (e.getPreviousPresetButton()));

    ASSERT_TRUE (s.tabTo (mix));
    EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (mix));
    EXPECT_FALSE (HardwareLookAndFeel::isFocusRingVisible (e.getPresetBox()));

    {
        GestureRecorder host (s.processor);
        EXPECT_TRUE (s.key (juce::KeyPress::upKey));
        EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::mix), 31.0f);
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");
    }

    // Backwards past the first control wraps round to the switch.
    ASSERT_TRUE (s.tabTo (e.getPreviousPresetButton(), true));
    s.key (juce::KeyPress::tabKey, Mods::shiftModifier);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getDuckSwitch()));
    s.key (juce::KeyPress::spaceKey);
    EXPECT_EQ (getParam (s.processor, ParamIDs::duckEnabled), 0.0f);
    s.key (juce::KeyPress::tabKey);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getPreviousPresetButton()));

    // Enter opens the knob's value box; typing and Enter set the value, and the focus
    // comes back to the knob.
    ASSERT_TRUE (s.tabTo (mix));
    s.key (juce::KeyPress::returnKey);
    auto* box = valueBox (mix);
    ASSERT_TRUE (box->isBeingEdited());
    s.key (juce::KeyPress::endKey);
    for (int i = 0; i < 8; ++i)
        s.key (juce::KeyPress::backspaceKey);
    s.key ('5', 0, '5');
    s.key ('5', 0, '5');
    s.key (juce::KeyPress::returnKey);
    pump (100);
    EXPECT_FALSE (box->isBeingEdited());
    EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::mix), 55.0f);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&mix));
    EXPECT_TRUE (s.key (juce::KeyPress::downKey)) << "the focused value box swallowed the arrow key";
    EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::mix), 54.0f);

    // A click focuses a knob without a ring; the next key shows it.
    auto& decay = knobFor (e, "Decay", e.getReverbKnobs());
    s.mouse (decay, { 40.0f, 30.0f }, Mods::leftButtonModifier);
    s.mouse (decay, { 40.0f, 30.0f }, 0);
    pump (20);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&decay));
    EXPECT_FALSE (HardwareLookAndFeel::isFocusRingVisible (decay));
    s.key (juce::KeyPress::upKey);
    EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (decay));
}

TEST (EditorOnScreen, AShiftDragThroughTheMouseIsFiner)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& mix = knobFor (e, "Mix", e.getReverbKnobs());

    const auto dragBy = [&] (float dy, int mods)
    {
        setParam (s.processor, ParamIDs::mix, 30.0f);
        GestureRecorder host (s.processor);
        const juce::Point<float> start (40.0f, 40.0f);
        s.mouse (mix, start, Mods::leftButtonModifier | mods);
        for (int i = 1; i <= 10; ++i)
            s.mouse (mix, start + juce::Point<float> (0.0f, dy * (float) i / 10.0f), Mods::leftButtonModifier | mods);
        s.mouse (mix, start + juce::Point<float> (0.0f, dy), mods);
        EXPECT_TRUE (host.isOneGestureOn (ParamIDs::mix)) << host.events.joinIntoString (", ");
        return getParam (s.processor, ParamIDs::mix) - 30.0f;
    };

    const auto plain = dragBy (-40.0f, 0);
    const auto fine = dragBy (-40.0f, Mods::shiftModifier);
    EXPECT_NEAR (plain, 16.0f, 0.01f);
    EXPECT_NEAR (fine, 1.6f, 0.01f);
}

TEST (EditorOnScreen, ARightClickOpensAMenuAndChangesNothing)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& decay = knobFor (e, "Decay", e.getReverbKnobs());
    GestureRecorder host (s.processor);

    s.mouse (decay, { 40.0f, 30.0f }, Mods::rightButtonModifier);
    s.mouse (decay, { 40.0f, 30.0f }, 0);
    pump (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu showed for the knob";

    s.mouse (e.getDuckSwitch(), { 15.0f, 12.0f }, Mods::rightButtonModifier);
    s.mouse (e.getDuckSwitch(), { 15.0f, 12.0f }, 0);
    pump (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu showed for the switch";

    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_EQ (getParam (s.processor, ParamIDs::duckEnabled), 1.0f) << "the right-click switched the ducking";
}

TEST (EditorOnScreen, ATooltipShowsWhenTheMouseRestsOnAKnob)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& decay = knobFor (e, "Decay", e.getReverbKnobs());
    auto* tips = e.getTooltipWindow();
    ASSERT_NE (tips, nullptr);

    s.mouse (decay, { 40.0f, 30.0f }, 0);
    pump (Editor::tooltipDelayMs / 2);
    EXPECT_FALSE (tips->isVisible()) << "the tip showed before the hover delay";

    pump (Editor::tooltipDelayMs + 400);
    EXPECT_TRUE (tips->isVisible());
    EXPECT_EQ (tips->getTipFor (decay), ControlDescriptions::describe (ParamIDs::decay));
    savePng (render (e), "editor-tooltip");

    // None over the spectrum.
    s.mouse (e.getSpectrum(), { 200.0f, 100.0f }, 0);
    pump (Editor::tooltipDelayMs + 400);
    EXPECT_FALSE (tips->isVisible());
}

TEST (EditorOnScreen, TheAboutPanelHoldsTheFocusUntilEscape)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& about = e.getAboutPanel();

    about.show();
    pump (20);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&about));

    // Tab stays on the card: its link, then the card again.
    s.key (juce::KeyPress::tabKey);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&about.getLink()));
    s.key (juce::KeyPress::tabKey);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&about));

    EXPECT_TRUE (s.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (about.isVisible());
    s.key (juce::KeyPress::tabKey);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getPreviousPresetButton()));
}

TEST (EditorOnScreen, RenderWithAFocusedKnob)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& decay = knobFor (e, "Decay", e.getReverbKnobs());

    const auto before = render (e);
    e.grabKeyboardFocus();
    ASSERT_TRUE (s.tabTo (decay));

    const auto after = render (e);
    savePng (after, "editor-focus-ring");

    // A ring in the accent colour round the focused knob, and on no other.
    EXPECT_EQ (accentPixelsRoundKnob (before, decay), 0);
    EXPECT_GT (accentPixelsRoundKnob (after, decay), 200);
    EXPECT_EQ (accentPixelsRoundKnob (after, knobFor (e, "Mix", e.getReverbKnobs())), 0);
}

TEST (EditorOnScreen, TheSpectrumAndTheControlsMoveOnTheScreensBlanks)
{
    // No timer of their own drives them: in a window, the display's frames come 30
    // times a second and the controls' checks 10 times, on the screen's vertical blank.
    OnScreen s;
    auto& e = *s.editor;
    auto& display = e.getSpectrum();
    const auto framesBefore = display.getFrameCount();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    pump (2000);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto perSecond = (display.getFrameCount() - framesBefore) / seconds;
    EXPECT_GE (perSecond, 28.0);
    EXPECT_LE (perSecond, 32.0);

    // A change made behind the editor's back, as a host's automation makes it, shows
    // within a tick or two: the ducking knobs dim when ducking goes off.
    setParam (s.processor, ParamIDs::duckEnabled, 0.0f);
    pump (250);
    for (auto& k : e.getDuckingKnobs())
        EXPECT_EQ (k->slider.getAlpha(), 0.4f);
    setParam (s.processor, ParamIDs::duckEnabled, 1.0f);
    pump (250);
    for (auto& k : e.getDuckingKnobs())
        EXPECT_EQ (k->slider.getAlpha(), 1.0f);
}

// The user's presets as a user meets them: saved through the menu and its dialog with
// the mouse and keys, chosen in the selector, stepped through with the arrows, and the
// steps undone with the keys.
TEST (EditorOnScreen, SaveAPresetSelectItStepWithTheArrowsAndUndoWithTheKeys)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& decay = knobFor (e, "Decay", e.getReverbKnobs());
    auto& dialog = e.getPresetDialog();
    const auto presetFile = [&s] (const char* name) { return s.home.presetFolder().getChildFile (juce::String (name) + ".emberlune-preset"); };

    setParam (s.processor, ParamIDs::decay, 6.4f);

    // The menu button opens the preset menu; its first item asks for a name.
    s.click (e.getPresetMenuButton());
    ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no menu";
    s.key (juce::KeyPress::downKey);
    s.key (juce::KeyPress::returnKey);
    pump (100);
    ASSERT_TRUE (dialog.isOpen()) << "the menu did not open the dialog";
    EXPECT_EQ (dialog.getTitleText(), "Save Preset");
    EXPECT_EQ (nameOf (s.focused()), nameOf (&dialog.getNameField()));

    s.type ("Night Plate");
    EXPECT_EQ (dialog.getNameField().getText(), "Night Plate");
    s.key (juce::KeyPress::returnKey);
    EXPECT_FALSE (dialog.isOpen()) << dialog.getMessage();
    EXPECT_TRUE (presetFile ("Night Plate").existsAsFile());
    EXPECT_EQ (e.getPresetBox().getText(), "Night Plate");
    EXPECT_EQ (nameOf (s.focused()), nameOf (&e.getPresetMenuButton())) << "the focus goes back where it was";

    // Another instance saves a preset meanwhile; this one lists it once its selector opens.
    {
        EmberluneAudioProcessor other;
        setParam (other, ParamIDs::decay, 17.0f);
        ASSERT_TRUE (other.getPresetStore().save ("From Elsewhere", other.apvts, false).ok());
    }
    EXPECT_EQ (e.getPresetBox().getNumItems(), 11);

    setParam (s.processor, ParamIDs::decay, 2.5f);
    pump (150);
    EXPECT_EQ (e.getPresetBox().getSelectedId(), 0) << "Custom";

    s.click (e.getPresetBox());
    EXPECT_TRUE (e.getPresetBox().isPopupActive());
    EXPECT_EQ (e.getPresetBox().getNumItems(), 12);
    EXPECT_EQ (e.getPresetBox().getItemText (10), "From Elsewhere");

    // Up from the top of the list wraps to its last item: the preset saved above.
    s.key (juce::KeyPress::upKey);
    s.key (juce::KeyPress::returnKey);
    pump (150);
    EXPECT_FALSE (e.getPresetBox().isPopupActive());
    EXPECT_EQ (e.getPresetBox().getText(), "Night Plate");
    EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::decay), 6.4f);

    // The arrows: on from the last preset round to the first, and back.
    s.click (e.getNextPresetButton());
    EXPECT_EQ (e.getPresetBox().getText(), "Default");
    s.click (e.getPreviousPresetButton());
    s.click (e.getPreviousPresetButton());
    EXPECT_EQ (e.getPresetBox().getText(), "From Elsewhere");
    EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::decay), 17.0f);

    // Undo and redo with the keys, from a knob that has the focus.
    e.grabKeyboardFocus();
    ASSERT_TRUE (s.tabTo (decay));
    s.key (juce::KeyPress::upKey);
    const auto stepped = getParam (s.processor, ParamIDs::decay);
    EXPECT_GT (stepped, 17.0f);

    GestureRecorder host (s.processor);
    EXPECT_TRUE (s.key ('z', Mods::commandModifier, 0));
    EXPECT_FLOAT_EQ (getParam (s.processor, ParamIDs::decay), 17.0f);
    EXPECT_TRUE (host.isOneGestureOn (ParamIDs::decay)) << host.heard();
    EXPECT_TRUE (s.key ('z', Mods::commandModifier, 0));
    EXPECT_EQ (e.getPresetBox().getText(), "Night Plate") << "the arrow's step undone";
    EXPECT_TRUE (s.key ('z', Mods::commandModifier | Mods::shiftModifier, 0));
    EXPECT_EQ (e.getPresetBox().getText(), "From Elsewhere");
    EXPECT_TRUE (s.key ('z', Mods::commandModifier | Mods::shiftModifier, 0));
    EXPECT_EQ (getParam (s.processor, ParamIDs::decay), stepped);
    EXPECT_EQ (nameOf (s.focused()), nameOf (&decay));
}

// The new controls in a window: each is announced with its name, takes the focus with a
// ring, and a right-click opens its menu without pressing it.
// Some hosts' windows keep the system's focus when a menu closes, and the framework
// then leaves the keyboard focus where it was, on the menu button, or nowhere, while
// the plug-in's window still gets the keys. The dialog takes them wherever the focus
// was left: a name typed with a space in it goes into the field, and Return saves.
TEST (EditorOnScreen, TheNameDialogTakesTheKeysWhereverTheFocusWasLeft)
{
    OnScreen s;
    auto& e = *s.editor;
    auto& dialog = e.getPresetDialog();

    for (const auto focusLeftOnTheButton : { true, false })
    {
        const juce::String name (focusLeftOnTheButton ? "Left On Button" : "Left Nowhere");
        s.click (e.getPresetMenuButton());
        s.key (juce::KeyPress::downKey);
        s.key (juce::KeyPress::returnKey);
        pump (100);
        ASSERT_TRUE (dialog.isOpen()) << name;

        if (focusLeftOnTheButton)
        {
            e.getPresetMenuButton().grabKeyboardFocus();
        }
        else
        {
            juce::Component::unfocusAllComponents();
            pump (50);
            ASSERT_EQ (s.focused(), nullptr);
        }
        pump (50);

        s.type (name);
        EXPECT_EQ (dialog.getNameField().getText(), name);
        // The dialog alone waits for an answer: no menu opened again.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
        s.key (juce::KeyPress::returnKey);
        EXPECT_FALSE (dialog.isOpen()) << name << ": " << dialog.getMessage();
        EXPECT_TRUE (s.home.presetFolder().getChildFile (name + ".emberlune-preset").existsAsFile()) << name;
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }
}

TEST (EditorOnScreen, TheHeaderControlsAreAnnouncedFocusedAndRightClicked)
{
    OnScreen s;
    auto& e = *s.editor;

    knobFor (e, "Mix", e.getReverbKnobs()).step (1.0);
    struct Case
    {
        HeaderButton* button;
        const char* title;
    };
    for (const auto& c : { Case { &e.getPreviousPresetButton(), "Previous preset" }, Case { &e.getNextPresetButton(), "Next preset" },
                           Case { &e.getPresetMenuButton(), "Preset menu" }, Case { &e.getUndoButton(), "Undo" },
                           Case { &e.getCompareButton(), "A/B compare" }, Case { &e.getCopyButton(), "Copy A to B" } })
    {
        auto* handler = c.button->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button) << c.title;
        EXPECT_TRUE (c.button->getTooltip().isNotEmpty()) << c.title;

        e.grabKeyboardFocus();
        ASSERT_TRUE (s.tabTo (*c.button)) << c.title;
        EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (*c.button)) << c.title;

        // A right-click never presses the button: nothing changes, and a menu is up.
        const auto before = s.processor.apvts.copyState().toXmlString();
        const auto steps = s.processor.history.getNumUndoSteps();
        s.mouse (*c.button, { 5.0f, 5.0f }, Mods::rightButtonModifier | Mods::popupMenuClickModifier);
        s.mouse (*c.button, { 5.0f, 5.0f }, 0);
        pump (100);
        EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << c.title << ": no menu";
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
        EXPECT_EQ (s.processor.apvts.copyState().toXmlString(), before) << c.title;
        EXPECT_EQ (s.processor.history.getNumUndoSteps(), steps) << c.title;
    }

    // Enter presses the focused button: the A/B switch here.
    e.grabKeyboardFocus();
    ASSERT_TRUE (s.tabTo (e.getCompareButton()));
    s.key (juce::KeyPress::returnKey);
    EXPECT_EQ (s.processor.abCompare.getShownSlot(), AbCompare::Slot::b);
    EXPECT_EQ (e.getCopyButton().getTitle(), "Copy B to A");

    savePng (render (e), "editor-header-focus");
}

int main (int argc, char** argv)
{
    testing_helpers::useChosenFonts();
    ::testing::InitGoogleTest (&argc, argv);
    test_display::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
