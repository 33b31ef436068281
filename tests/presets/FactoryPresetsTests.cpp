#include "TestHelpers.h"

#include "presets/FactoryPresets.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <set>

using namespace testing_helpers;

namespace
{
/** Records what a host's wrapper would hear: changes and gestures per parameter. */
struct HostEar : juce::AudioProcessorListener
{
    std::vector<int> changed, begun, ended;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }
};

int indexOf (EmberluneAudioProcessor& p, const char* id)
{
    return p.apvts.getParameter (id)->getParameterIndex();
}
} // namespace

TEST (FactoryPresets, TableValuesAreLegalAndDefaultMatchesTheParameterDefaults)
{
    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), 10u);

    const char* names[] { "Default", "Gentle Piano", "Vocal Plate", "Ballad Vocal", "Acoustic Guitar",
                          "Snare Plate", "Drum Room", "Dark Hall", "Ducked Bloom", "Ambient Wash" };

    EmberluneAudioProcessor p;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_STREQ (presets[i].name, names[i]);

        for (const auto& [id, value] : presets[i].values())
        {
            const auto& range = p.apvts.getParameterRange (id);
            EXPECT_GE (value, range.start) << presets[i].name << " " << id;
            EXPECT_LE (value, range.end) << presets[i].name << " " << id;
            // On the interval: snapping moves it by less than rounding.
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f * std::max (1.0f, std::abs (value)))
                << presets[i].name << " " << id;
        }
    }

    for (const auto& [id, value] : presets[0].values())
    {
        auto* param = p.apvts.getParameter (id);
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), value) << id;
    }

    // Twelve distinct parameters, neither the mix nor the switch.
    std::set<std::string> ids;
    for (const auto& [id, value] : presets[0].values())
        ids.insert (id);
    EXPECT_EQ (ids.size(), 12u);
    EXPECT_EQ (ids.count (ParamIDs::mix), 0u);
    EXPECT_EQ (ids.count (ParamIDs::duckEnabled), 0u);
}

TEST (FactoryPresets, AFreshInstanceMatchesDefault)
{
    EmberluneAudioProcessor p;
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), 0);
}

TEST (FactoryPresets, ApplyThenMatchWhateverMixAndDucking)
{
    const auto& presets = getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
    {
        for (auto [mix, ducking] : { std::pair { 0.0f, 1.0f }, std::pair { 63.0f, 0.0f }, std::pair { 100.0f, 1.0f } })
        {
            EmberluneAudioProcessor p;
            // Start from another preset so every value really moves.
            applyFactoryPreset (p.apvts, presets[(i + 5) % presets.size()]);
            setParam (p, ParamIDs::mix, mix);
            setParam (p, ParamIDs::duckEnabled, ducking);

            applyFactoryPreset (p.apvts, presets[i]);
            EXPECT_EQ (findMatchingFactoryPreset (p.apvts), (int) i) << presets[i].name;
            EXPECT_EQ (getParam (p, ParamIDs::mix), p.apvts.getParameterRange (ParamIDs::mix).snapToLegalValue (mix));
            EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), ducking);

            // Changing only the mix never changes the match.
            setParam (p, ParamIDs::mix, 100.0f - mix);
            EXPECT_EQ (findMatchingFactoryPreset (p.apvts), (int) i);
        }
    }
}

TEST (FactoryPresets, SpecificPresetsLeaveMixAndDuckingAlone)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 44.0f);

    applyFactoryPreset (p.apvts, getFactoryPresets()[8]); // Ducked Bloom
    EXPECT_EQ (getParam (p, ParamIDs::predelay), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::duckDepth), 36.0f);
    EXPECT_EQ (getParam (p, ParamIDs::mix), 44.0f);
    EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), 1.0f);

    applyFactoryPreset (p.apvts, getFactoryPresets()[6]); // Drum Room
    EXPECT_EQ (getParam (p, ParamIDs::duckDepth), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), 1.0f);
}

TEST (FactoryPresets, ToleranceOfTheMatch)
{
    const auto& presets = getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
    {
        for (const auto& [id, value] : presets[i].values())
        {
            EmberluneAudioProcessor p;
            applyFactoryPreset (p.apvts, presets[i]);
            const auto& range = p.apvts.getParameterRange (id);

            // One step of the interval (or 0.1 % of a continuous range) breaks the
            // match, whichever way is still inside the range.
            const auto step = range.interval > 0.0f ? range.interval : (range.end - range.start) * 0.001f;
            const auto moved = value + step <= range.end ? value + step : value - step;
            setParam (p, id, moved);
            EXPECT_NE (findMatchingFactoryPreset (p.apvts), (int) i) << presets[i].name << " " << id;

            setParam (p, id, value);
            EXPECT_EQ (findMatchingFactoryPreset (p.apvts), (int) i) << presets[i].name << " " << id;
        }
    }

    // Continuous parameters: 0.02 dB of threshold still matches, 0.1 dB does not.
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, presets[2]);
    setParam (p, ParamIDs::duckThreshold, -36.0f + 0.02f);
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), 2);
    setParam (p, ParamIDs::duckThreshold, -36.0f - 0.02f);
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), 2);
    setParam (p, ParamIDs::duckThreshold, -36.0f + 0.1f);
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), -1);

    setParam (p, ParamIDs::duckThreshold, -36.0f);
    setParam (p, ParamIDs::decay, 1.81f);
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), -1);
}

TEST (FactoryPresets, ApplyingNotifiesTheHostOnceWithOneGesturePerParameter)
{
    EmberluneAudioProcessor p;
    HostEar ear;
    p.addListener (&ear);

    const auto& preset = getFactoryPresets()[9]; // every value differs from the defaults
    applyFactoryPreset (p.apvts, preset);
    p.removeListener (&ear);

    // The twelve values, then the pre-delay's sync, switched off.
    std::vector<int> expected;
    for (const auto& [id, value] : preset.values())
        expected.push_back (indexOf (p, id));
    expected.push_back (indexOf (p, ParamIDs::predelaySync));

    EXPECT_EQ (ear.begun, expected);
    EXPECT_EQ (ear.ended, expected);
    EXPECT_EQ (ear.changed, expected);
}

TEST (FactoryPresets, SwitchTheTempoSyncOffSoThatEachSoundsAsDesigned)
{
    // Loaded over a synced pre-delay, a preset turns the sync off and plays its own
    // milliseconds; the note stays where the user left it, for the next time. Sync
    // switched on again makes the settings a preset no longer matches.
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::predelaySync, 1.0f);
    setParam (p, ParamIDs::predelayNote, 11.0f);
    for (size_t i = 0; i < getFactoryPresets().size(); ++i)
    {
        const auto& preset = getFactoryPresets()[i];
        setParam (p, ParamIDs::predelaySync, 1.0f);
        EXPECT_FALSE (presetMatches (p.apvts, preset)) << preset.name;
        applyFactoryPreset (p.apvts, preset);
        EXPECT_EQ (getParam (p, ParamIDs::predelaySync), 0.0f) << preset.name;
        EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 11.0f) << preset.name;
        EXPECT_EQ (findMatchingFactoryPreset (p.apvts), (int) i) << preset.name;
    }
}
