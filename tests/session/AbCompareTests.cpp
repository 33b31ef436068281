// The A/B compare, as the host hears it: a switch moves every parameter that differs as
// one step, and the slots are never part of the saved state.

#include "SessionTesting.h"

#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

using namespace session_testing;

TEST (AbCompare, SwitchingMovesEveryParameterAsOneStepAndCopyingChangesNothingHeard)
{
    EditedEditor t;
    auto& p = t.p;
    auto& e = *t.e;
    auto& ab = p.abCompare;
    const auto settingsA = snapshot (p);

    // The first switch finds B as a copy of A: nothing moves.
    {
        GestureRecorder host (p);
        e.getCompareButton().press();
        EXPECT_TRUE (host.events.isEmpty()) << host.heard();
    }
    EXPECT_EQ (ab.getShownSlot(), AbCompare::Slot::b);
    EXPECT_EQ (snapshot (p), settingsA);

    // B is edited in the editor: the mix, the switch and a sound parameter.
    knobFor (e, "Mix", e.getReverbKnobs()).step (40.0);
    e.getDuckSwitch().setToggleState (false, juce::sendNotificationSync);
    knobFor (e, "Decay", e.getReverbKnobs()).step (5.0);
    const auto settingsB = snapshot (p);
    const auto ids = changed (p, settingsA, settingsB);
    ASSERT_EQ (ids, (juce::StringArray { ParamIDs::mix, ParamIDs::decay, ParamIDs::duckEnabled }));

    const auto steps = p.history.getNumUndoSteps();
    {
        GestureRecorder host (p);
        e.getCompareButton().press();
        EXPECT_TRUE (oneGestureEach (host, ids)) << "switch to A";
    }
    EXPECT_EQ (snapshot (p), settingsA);
    EXPECT_EQ (ab.getShownSlot(), AbCompare::Slot::a);
    EXPECT_EQ (p.history.getNumUndoSteps(), steps + 1);
    EXPECT_EQ (p.history.getUndoName(), "Switch to A");
    e.tick();
    EXPECT_EQ (e.getCompareButton().getShownSlot(), 0);
    EXPECT_EQ (e.getCopyButton().getTitle(), "Copy A to B");

    // Undo goes back to B, with what B held; redo comes to A again.
    ASSERT_TRUE (p.history.undo());
    EXPECT_EQ (snapshot (p), settingsB);
    EXPECT_EQ (ab.getShownSlot(), AbCompare::Slot::b);
    ASSERT_TRUE (p.history.redo());
    EXPECT_EQ (snapshot (p), settingsA);
    EXPECT_EQ (ab.getShownSlot(), AbCompare::Slot::a);

    // Copying A into B: switching then changes nothing, and still shows B.
    e.getCopyButton().press();
    EXPECT_FALSE (ab.slotsDiffer());
    {
        GestureRecorder host (p);
        e.getCompareButton().press();
        EXPECT_TRUE (host.events.isEmpty()) << host.heard();
    }
    EXPECT_EQ (ab.getShownSlot(), AbCompare::Slot::b);
    EXPECT_EQ (snapshot (p), settingsA);
}

// The slots are never saved: the state an instance saves after comparing equals, byte
// for byte, the state of a fresh instance set to the same values, so saved projects and
// older versions read it as ever.
TEST (AbCompare, TheSavedStateHoldsOnlyTheParameters)
{
    EditedEditor t;
    auto& p = t.p;
    t.e->getCompareButton().press();
    knobFor (*t.e, "Damping", t.e->getReverbKnobs()).step (20.0);
    t.e->getCompareButton().press();
    t.e->getCompareButton().press(); // showing B, with A kept aside

    juce::MemoryBlock compared, fresh;
    p.getStateInformation (compared);

    EmberluneAudioProcessor q;
    automate (q, ParamIDs::damping, getParam (p, ParamIDs::damping));
    q.getStateInformation (fresh);
    EXPECT_EQ (compared, fresh);
}
