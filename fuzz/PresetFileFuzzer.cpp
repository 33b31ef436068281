// libFuzzer target: whatever bytes a preset file holds, reading it must not crash, and
// a file that reads as usable must set every sound parameter it holds within range,
// leave the mix and the ducking switch alone, and save again to a file that reads back
// to the same settings.
#include "presets/FactoryPresets.h"
#include "presets/PresetFileFormat.h"
#include "processor/EmberluneAudioProcessor.h"
#include "processor/ParamIDs.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    EmberluneAudioProcessor processor;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}

/** Real preset files to start from: every factory preset as the plug-in saves it. */
void writeSeeds (const juce::File& dir)
{
    dir.createDirectory();
    EmberluneAudioProcessor p;
    int index = 0;
    for (const auto& preset : getFactoryPresets())
    {
        applyFactoryPreset (p.apvts, preset);
        dir.getChildFile ("preset-" + juce::String (index++)).replaceWithText (PresetFileFormat::toText (p.apvts), false, false, "\n");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();

    if (const char* seedDir = std::getenv ("EMBERLUNE_FUZZ_SEED_DIR"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seedDir)));

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = fixture().processor;
    const auto preset = PresetFileFormat::parse ("Fuzzed", data, size);

    if (! preset.isUsable())
    {
        if (! preset.values.empty() || preset.problem.isEmpty())
            fail ("an unusable preset carries values or no reason");
        return 0;
    }

    const auto mix = p.apvts.getRawParameterValue (ParamIDs::mix)->load();
    const auto ducking = p.apvts.getRawParameterValue (ParamIDs::duckEnabled)->load();
    applyUserPreset (p.apvts, preset);

    for (auto* id : ParamIDs::all)
    {
        const auto value = p.apvts.getRawParameterValue (id)->load();
        const auto& range = p.apvts.getParameterRange (id);
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("a parameter left its range");
    }

    if (p.apvts.getRawParameterValue (ParamIDs::mix)->load() != mix
        || p.apvts.getRawParameterValue (ParamIDs::duckEnabled)->load() != ducking)
        fail ("a preset moved the mix or the ducking switch");

    if (! userPresetMatches (p.apvts, preset))
        fail ("the settings just loaded do not match their preset");

    const auto saved = PresetFileFormat::toText (p.apvts).toStdString();
    const auto again = PresetFileFormat::parse ("Saved", saved.data(), saved.size());
    // A saved preset holds every sound parameter: a factory preset's twelve, and the
    // pre-delay's sync and note.
    if (! again.isUsable() || again.values.size() != (size_t) FactoryPreset::numValues + 2 || ! userPresetMatches (p.apvts, again))
        fail ("a saved preset does not read back to the same settings");

    return 0;
}
