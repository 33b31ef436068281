/*
 * Checks the processor's parameters as a host meets them: their order and identity, their ranges,
 * and the conversion between value and text in both directions. Each test builds its own
 * processor, so a value set in one cannot leak into another. Table rows name a parameter by ID;
 * param() then fetches the JUCE object, which works in normalised 0 to 1 values, while getParam()
 * reads the current value in real units.
 */
#include "TestHelpers.h"

#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
// The lookup is dereferenced unchecked, and getParameter returns null for an unknown ID, so id
// must be a registered one. The reference is to an object p owns and must not outlive it.
juce::RangedAudioParameter& param (EmberluneAudioProcessor& p, const char* id)
{
    return *p.apvts.getParameter (id);
}
} // namespace

TEST (Parameters, HostOrderNamesLabelsAndDefaultTexts)
{
    struct Row { const char* id; const char* name; const char* label; const char* text; };
    // Row order matters: row i is compared with the i-th parameter the processor reports, so a
    // reordering fails even with every parameter still present.
    const Row rows[] {
        { ParamIDs::mix, "Mix", "%", "30" },
        { ParamIDs::decay, "Decay", "s", "2.00" },
        { ParamIDs::damping, "Damping", "%", "30" },
        { ParamIDs::predelay, "Pre-Delay", "ms", "20.0" },
        { ParamIDs::diffusion, "Diffusion", "%", "70" },
        { ParamIDs::modDepth, "Mod Depth", "%", "20" },
        { ParamIDs::modRate, "Mod Rate", "Hz", "0.50" },
        { ParamIDs::lowCut, "Low Cut", "Hz", "250" },
        { ParamIDs::highCut, "High Cut", "Hz", "12000" },
        { ParamIDs::duckDepth, "Duck Depth", "dB", "24.0" },
        { ParamIDs::duckThreshold, "Duck Threshold", "dB", "-40.0" },
        { ParamIDs::duckAttack, "Duck Attack", "ms", "10.0" },
        { ParamIDs::duckRelease, "Duck Release", "ms", "250" },
        { ParamIDs::duckEnabled, "Ducking", "", "On" },
        { ParamIDs::predelaySync, "Pre-Delay Sync", "", "Off" },
        { ParamIDs::predelayNote, "Pre-Delay Note", "", "1/16" },
    };

    EmberluneAudioProcessor p;
    const auto& params = p.getParameters();
    // The loop below indexes both params and rows up to 16, so a different count has to end the
    // test here.
    ASSERT_EQ (params.size(), 16);

    for (int i = 0; i < 16; ++i)
    {
        // getParameters() hands out base class pointers; the ID and version hint need the derived
        // type.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), rows[i].id);
        // The first version's fourteen, then the two that came with tempo sync.
        EXPECT_EQ (ranged->getVersionHint(), i < 14 ? 1 : 2) << rows[i].id;
        // The limit of 100 characters is longer than any name in the table, so nothing is cut.
        EXPECT_EQ (ranged->getName (100), rows[i].name);
        EXPECT_EQ (ranged->getLabel(), rows[i].label);
        EXPECT_EQ (ranged->getCurrentValueAsText(), rows[i].text) << rows[i].id;
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
    }

    // ParamIDs::all is a list of its own, so its order is spot-checked at the last ID with version
    // hint 1.
    EXPECT_STREQ (ParamIDs::all[13], ParamIDs::duckEnabled);
    EXPECT_EQ (std::size (ParamIDs::all), 16u);
}

TEST (Parameters, RangesIntervalsAndSkews)
{
    struct Row { const char* id; float start, end, interval, skew, defaultValue; };
    // Only the continuous parameters are listed, not the two switches or the note choice. An
    // interval of 0 means no snapping, and a skew below 1 gives the low values more of the
    // control's travel.
    const Row rows[] {
        { ParamIDs::mix, 0.0f, 100.0f, 0.0f, 1.0f, 30.0f },
        { ParamIDs::decay, 0.1f, 30.0f, 0.01f, 0.4f, 2.0f },
        { ParamIDs::damping, 0.0f, 100.0f, 0.0f, 1.0f, 30.0f },
        { ParamIDs::predelay, 0.0f, 200.0f, 0.1f, 0.5f, 20.0f },
        { ParamIDs::diffusion, 0.0f, 100.0f, 0.0f, 1.0f, 70.0f },
        { ParamIDs::modDepth, 0.0f, 100.0f, 0.0f, 1.0f, 20.0f },
        { ParamIDs::modRate, 0.01f, 5.0f, 0.01f, 0.4f, 0.5f },
        { ParamIDs::lowCut, 20.0f, 1000.0f, 1.0f, 0.4f, 250.0f },
        { ParamIDs::highCut, 1000.0f, 20000.0f, 1.0f, 0.4f, 12000.0f },
        { ParamIDs::duckDepth, 0.0f, 60.0f, 0.0f, 1.0f, 24.0f },
        { ParamIDs::duckThreshold, -60.0f, 0.0f, 0.0f, 1.0f, -40.0f },
        { ParamIDs::duckAttack, 1.0f, 100.0f, 0.1f, 0.5f, 10.0f },
        { ParamIDs::duckRelease, 50.0f, 1000.0f, 1.0f, 0.5f, 250.0f },
    };

    EmberluneAudioProcessor p;
    for (const auto& r : rows)
    {
        const auto& range = p.apvts.getParameterRange (r.id);
        EXPECT_EQ (range.start, r.start) << r.id;
        EXPECT_EQ (range.end, r.end) << r.id;
        EXPECT_EQ (range.interval, r.interval) << r.id;
        EXPECT_EQ (range.skew, r.skew) << r.id;
        EXPECT_FALSE (range.symmetricSkew) << r.id;
        // The raw value starts as the default taken through the normalised range and
        // back, so it may sit one rounding step away from the literal.
        EXPECT_FLOAT_EQ (getParam (p, r.id), r.defaultValue) << r.id;

        // Half-way along the control is start + (end - start) * 0.5^(1/skew), snapped.
        const auto mid = param (p, r.id).convertFrom0to1 (0.5f);
        // For decay this is 0.1 + 29.9 * 0.5^2.5, about 5.386, which the 0.01 interval snaps to
        // 5.39.
        const auto expected = range.snapToLegalValue (r.start + (r.end - r.start) * std::pow (0.5f, 1.0f / r.skew));
        EXPECT_FLOAT_EQ (mid, expected) << r.id;
    }
}

TEST (Parameters, ValueToText)
{
    EmberluneAudioProcessor p;

    struct Case { const char* id; float value; const char* text; };
    const Case cases[] {
        { ParamIDs::decay, 0.1f, "0.10" },
        { ParamIDs::mix, 2.5f, "2" },   // ties go to the even neighbour
        { ParamIDs::mix, 3.5f, "4" },
        { ParamIDs::highCut, 20000.0f, "20000" },
        { ParamIDs::duckThreshold, -60.0f, "-60.0" },
    };

    // getText takes a normalised value, hence the conversion first. The length limit of 1 must not
    // shorten the result: 20000 is still expected whole.
    for (const auto& c : cases)
        EXPECT_EQ (param (p, c.id).getText (param (p, c.id).convertTo0to1 (c.value), 1), c.text) << c.id << " " << c.value;

    // Zero-decimal texts round rather than snap: the raw value 2.5 reads 2.
    EXPECT_EQ (param (p, ParamIDs::mix).getText (0.025f, 100), "2");

    auto& highCut = param (p, ParamIDs::highCut);
    highCut.setValueNotifyingHost (1.0f);
    // The top of the control has to give the range's end exactly, with no rounding left over from
    // the skew.
    EXPECT_EQ (getParam (p, ParamIDs::highCut), 20000.0f);
    EXPECT_EQ (highCut.getCurrentValueAsText(), "20000");

    auto& ducking = param (p, ParamIDs::duckEnabled);
    EXPECT_EQ (ducking.getText (0.0f, 10), "Off");
    EXPECT_EQ (ducking.getValueForText ("Off"), 0.0f);
}

TEST (Parameters, TextToValueSnapsAndLimits)
{
    EmberluneAudioProcessor p;

    struct Case { const char* id; const char* text; float expected; };
    // Text without a number reads as 0, which is then limited to the range: lowCut ends at its
    // minimum of 20, while for duckThreshold 0 is already the maximum.
    const Case cases[] {
        { ParamIDs::predelay, "12.34", 12.3f },
        { ParamIDs::lowCut, "5000", 1000.0f },
        { ParamIDs::lowCut, "250 Hz", 250.0f },
        { ParamIDs::duckThreshold, "loud", 0.0f },   // no leading number reads as 0
        { ParamIDs::lowCut, "word", 20.0f },
        { ParamIDs::modRate, "0.257", 0.26f },
        { ParamIDs::decay, "0", 0.1f },
        // Exponents far past a double's range: found by fuzzing saved states, where the
        // same reading used to overflow an int inside JUCE.
        { ParamIDs::mix, "1e2600038410", 100.0f },
        { ParamIDs::mix, "-7e99999999999999", 0.0f },
        { ParamIDs::decay, "3e-2600038410", 0.1f },
        { ParamIDs::lowCut, "inf Hz", 1000.0f },
        { ParamIDs::duckThreshold, "nan", 0.0f },    // never a NaN parameter
        { ParamIDs::duckThreshold, "-nan", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& prm = param (p, c.id);
        // The text becomes a normalised value, is set as a host would set it, and is read back in
        // real units. So 0.257 for modRate comes back as 0.26, the nearest 0.01 step.
        prm.setValueNotifyingHost (prm.getValueForText (c.text));
        EXPECT_FLOAT_EQ (getParam (p, c.id), c.expected) << c.id << " '" << c.text << "'";
    }
}
