// Undo and redo, as the host hears them: every edit made in the editor is one step; each
// undo or redo reaches the host as one gesture per parameter it sets.

#include "SessionTesting.h"
#include "TemporaryDataHome.h"

#include "presets/UserPresetStore.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <random>

using namespace session_testing;

// Each kind of edit the editor offers: one step, undone and redone as one gesture per
// parameter it changed, and to the exact values on either side.
TEST (EditHistory, EveryEditorEditIsOneStepAndUndoesAsOneGesturePerParameter)
{
    TemporaryDataHome home;

    struct Case
    {
        const char* what;
        std::function<void (EmberluneAudioProcessor&, Editor&)> setUp; // unrecorded
        std::function<void (EmberluneAudioProcessor&, Editor&)> edit;
    };

    const Case cases[] {
        { "a key step on Decay", {}, [] (auto&, Editor& e) { knobFor (e, "Decay", e.getReverbKnobs()).step (1.0); } },
        { "a reset of Mix", [] (auto& p, Editor&) { automate (p, ParamIDs::mix, 64.0f); },
          [] (auto&, Editor& e) { knobFor (e, "Mix", e.getReverbKnobs()).setToDefault(); } },
        { "a value typed for Low Cut", {},
          [] (auto&, Editor& e) { valueBox (knobFor (e, "Low Cut", e.getToneKnobs()))->setText ("432 Hz", juce::sendNotificationSync); } },
        { "the Ducking switch", {}, [] (auto&, Editor& e) { e.getDuckSwitch().setToggleState (false, juce::sendNotificationSync); } },
        { "the pre-delay's Sync switch", {}, [] (auto&, Editor& e) { e.getSyncSwitch().setToggleState (true, juce::sendNotificationSync); } },
        { "a note step on the synced Pre-Delay", [] (auto& p, Editor&) { automate (p, ParamIDs::predelaySync, 1.0f); },
          [] (auto&, Editor& e) { e.getPreDelayKnob().step (-1.0); } },
        { "a factory preset from the selector", {},
          [] (auto&, Editor& e) { e.getPresetBox().setSelectedId (8, juce::sendNotificationSync); } },
        { "the next-preset arrow", {}, [] (auto&, Editor& e) { e.getNextPresetButton().press(); } },
        { "a user preset from the selector",
          [] (auto& p, Editor& e)
          {
              automate (p, ParamIDs::decay, 7.77f);
              automate (p, ParamIDs::highCut, 3333.0f);
              ASSERT_TRUE (p.getPresetStore().save ("Mine", p.apvts, true).ok());
              automate (p, ParamIDs::decay, 1.0f);
              automate (p, ParamIDs::highCut, 12000.0f);
              automate (p, ParamIDs::duckAttack, 55.0f);
              e.refreshPresetList();
          },
          [] (auto&, Editor& e) { e.getPresetBox().setSelectedId (PresetBrowser::firstUserPresetId, juce::sendNotificationSync); } },
        { "an A/B switch", [] (auto& p, Editor& e)
          {
              e.getCompareButton().press();
              automate (p, ParamIDs::mix, 90.0f);
              automate (p, ParamIDs::damping, 80.0f);
              automate (p, ParamIDs::duckEnabled, 0.0f);
          },
          [] (auto&, Editor& e) { e.getCompareButton().press(); } },
    };

    for (const auto& c : cases)
    {
        EditedEditor t;
        auto& p = t.p;
        auto& e = *t.e;
        if (c.setUp != nullptr)
            c.setUp (p, e);

        const auto stepsBefore = p.history.getNumUndoSteps();
        const auto before = snapshot (p);
        c.edit (p, e);
        const auto after = snapshot (p);
        const auto ids = changed (p, before, after);

        ASSERT_FALSE (ids.isEmpty()) << c.what << " changed nothing";
        EXPECT_EQ (p.history.getNumUndoSteps(), stepsBefore + 1) << c.what;
        EXPECT_FALSE (p.history.canRedo()) << c.what;

        {
            GestureRecorder host (p);
            e.tick();
            e.getUndoButton().press();
            EXPECT_TRUE (oneGestureEach (host, ids)) << c.what << " (undo)";
            EXPECT_EQ (snapshot (p), before) << c.what << " (undo)";
        }

        {
            GestureRecorder host (p);
            e.tick();
            e.getRedoButton().press();
            EXPECT_TRUE (oneGestureEach (host, ids)) << c.what << " (redo)";
            EXPECT_EQ (snapshot (p), after) << c.what << " (redo)";
        }

        EXPECT_EQ (p.history.getNumUndoSteps(), stepsBefore + 1) << c.what;
    }
}

TEST (EditHistory, HostAutomationAndRestoredStatesAreNotRecorded)
{
    EditedEditor t;
    auto& p = t.p;

    std::mt19937 rng (5);
    for (int i = 0; i < 200; ++i)
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));

    juce::MemoryBlock state;
    EmberluneAudioProcessor other;
    automate (other, ParamIDs::decay, 9.0f);
    other.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FALSE (p.history.canUndo());
    t.e->tick();
    EXPECT_FALSE (t.e->getUndoButton().isEnabled());
    EXPECT_FALSE (t.e->getRedoButton().isEnabled());

    // An edit made now undoes to the automated value, not to anything before it.
    const auto automated = getParam (p, ParamIDs::decay);
    knobFor (*t.e, "Decay", t.e->getReverbKnobs()).step (3.0);
    ASSERT_TRUE (p.history.undo());
    EXPECT_EQ (getParam (p, ParamIDs::decay), automated);
    EXPECT_FALSE (p.history.canUndo());
}

TEST (EditHistory, KeepsAHundredStepsAndANewEditDropsTheRedoSteps)
{
    EditedEditor t;
    auto& p = t.p;
    auto& mix = knobFor (*t.e, "Mix", t.e->getReverbKnobs());

    // Up, up, down: every step moves, and the mix stays well inside its range.
    std::vector<float> values { getParam (p, ParamIDs::mix) };
    for (int i = 0; i < 120; ++i)
    {
        mix.step (i % 3 == 2 ? -1.0 : 1.0);
        values.push_back (getParam (p, ParamIDs::mix));
    }

    ASSERT_EQ (p.history.getNumUndoSteps(), EditHistory::maxSteps);
    static_assert (EditHistory::maxSteps >= 50);

    for (size_t i = 0; i < EditHistory::maxSteps; ++i)
        ASSERT_TRUE (p.history.undo()) << i;
    EXPECT_FALSE (p.history.undo());
    EXPECT_EQ (getParam (p, ParamIDs::mix), values[120 - EditHistory::maxSteps]);

    ASSERT_TRUE (p.history.redo());
    ASSERT_TRUE (p.history.redo());
    EXPECT_EQ (getParam (p, ParamIDs::mix), values[120 - EditHistory::maxSteps + 2]);

    knobFor (*t.e, "Decay", t.e->getReverbKnobs()).step (1.0);
    EXPECT_FALSE (p.history.canRedo());
    EXPECT_EQ (p.history.getUndoName(), "Decay");
}

TEST (EditHistory, LivesWithTheInstanceWhileEditorsComeAndGo)
{
    EmberluneAudioProcessor p;
    const auto before = getParam (p, ParamIDs::predelay);

    {
        auto e = openEditor (p);
        knobFor (*e, "Pre-Delay", e->getReverbKnobs()).step (10.0);
    }
    const auto edited = getParam (p, ParamIDs::predelay);
    ASSERT_NE (edited, before);

    auto e = openEditor (p);
    EXPECT_TRUE (e->getUndoButton().isEnabled());
    EXPECT_EQ (e->getUndoButton().getDescription(), "Undo Pre-Delay");

    // The keys, as the editor takes them from any control that passes them up.
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    EXPECT_TRUE (e->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_EQ (getParam (p, ParamIDs::predelay), before);
    EXPECT_TRUE (e->keyPressed (juce::KeyPress ('Z', command | shift, 0)));
    EXPECT_EQ (getParam (p, ParamIDs::predelay), edited);
    EXPECT_TRUE (e->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_TRUE (e->keyPressed (juce::KeyPress ('y', command, 0)));
    EXPECT_EQ (getParam (p, ParamIDs::predelay), edited);

    // Without the command key a Z is not a shortcut; with nothing left to undo or redo
    // the keys go on to the host for its own undo.
    EXPECT_FALSE (e->keyPressed (juce::KeyPress ('z', 0, 'z')));
    EXPECT_FALSE (e->keyPressed (juce::KeyPress ('y', command, 0)));
    EXPECT_TRUE (e->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_FALSE (e->keyPressed (juce::KeyPress ('z', command, 0)));
}

// While the mouse holds a knob its gesture is open: an undo, redo, A/B switch or preset
// load then waits, so that the host never hears a gesture begin inside another.
TEST (EditHistory, NothingMovesParametersWhileAKnobIsHeld)
{
    EditedEditor t;
    auto& p = t.p;
    auto& e = *t.e;
    knobFor (e, "Decay", e.getReverbKnobs()).step (5.0);
    ASSERT_TRUE (p.history.canUndo());

    auto* decay = p.apvts.getParameter (ParamIDs::decay);
    decay->beginChangeGesture(); // the mouse holds the knob
    const auto held = snapshot (p);
    {
        GestureRecorder host (p);
        EXPECT_FALSE (p.history.undo());
        e.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        e.getCompareButton().press();
        e.getNextPresetButton().press();
        e.getPresetBox().setSelectedId (5, juce::sendNotificationSync);
        EXPECT_TRUE (host.events.isEmpty()) << host.heard();
    }
    EXPECT_EQ (snapshot (p), held);
    EXPECT_EQ (p.abCompare.getShownSlot(), AbCompare::Slot::a);
    decay->endChangeGesture();

    EXPECT_TRUE (p.history.undo());
    EXPECT_NE (snapshot (p), held);
}

// A step that holds another keeps the inner one's replay: undoing the whole still
// switches the A/B slots back.
TEST (EditHistory, AnOuterStepKeepsTheReplayOfAStepInside)
{
    EditedEditor t;
    auto& p = t.p;
    p.abCompare.switchSlots();
    automate (p, ParamIDs::mix, 77.0f);

    p.history.beginStep ("Both");
    p.abCompare.switchSlots(); // back to A
    knobFor (*t.e, "Decay", t.e->getReverbKnobs()).step (2.0);
    p.history.endStep();
    EXPECT_EQ (p.history.getUndoName(), "Both");
    EXPECT_EQ (p.abCompare.getShownSlot(), AbCompare::Slot::a);

    ASSERT_TRUE (p.history.undo());
    EXPECT_EQ (p.abCompare.getShownSlot(), AbCompare::Slot::b);
    EXPECT_EQ (getParam (p, ParamIDs::mix), 77.0f);
}
