// libFuzzer target: whatever bytes a host hands to setStateInformation, the plug-in
// must survive them, keep every parameter finite and in range, go on producing finite
// audio, and save a state that restores to exactly the same values.
#include "presets/FactoryPresets.h"
#include "processor/EmberluneAudioProcessor.h"
#include "processor/ParamIDs.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// One set of objects serves all inputs, since building processors for each would slow the fuzzing.
// The initialiser is the first member, so JUCE is up before the processors are built and shut down
// after they are gone.
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    EmberluneAudioProcessor processor;
    // Only receives saved states and never plays, so it is not prepared. It keeps the values of
    // the previous input until the next restore.
    EmberluneAudioProcessor restored;
    juce::AudioBuffer<float> block { 2, 256 };
    juce::MidiBuffer midi;

    Fixture() { processor.prepareToPlay (48000.0, 256); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void writeState (EmberluneAudioProcessor& p, const juce::File& file)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    file.replaceWithData (state.getData(), state.getSize());
}

/** Real saved states to start from: the defaults, every factory preset, and the ends
    of every range. */
void writeSeeds (const juce::File& dir)
{
    dir.createDirectory();
    EmberluneAudioProcessor p;
    writeState (p, dir.getChildFile ("default.state"));

    int index = 0;
    for (const auto& preset : getFactoryPresets())
    {
        applyFactoryPreset (p.apvts, preset);
        writeState (p, dir.getChildFile ("preset-" + juce::String (index++) + ".state"));
    }

    // These are normalised values, so 0 and 1 put each parameter at the two ends of its range.
    for (float end : { 0.0f, 1.0f })
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (end);
        writeState (p, dir.getChildFile ("extreme-" + juce::String ((int) end) + ".state"));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Builds the fixture before the first input, so its cost is not charged to that input.
    fixture();

    if (const char* seedDir = std::getenv ("EMBERLUNE_FUZZ_SEED_DIR"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seedDir)));

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& p = f.processor;

    // The length is passed as an int; without the limit a larger size could turn negative.
    p.setStateInformation (data, (int) std::min<std::size_t> (size, (std::size_t) std::numeric_limits<int>::max()));

    for (auto* id : ParamIDs::all)
    {
        const auto value = p.apvts.getRawParameterValue (id)->load();
        const auto& range = p.apvts.getParameterRange (id);
        // The finite test is needed besides the range: NaN compares false with both ends and would
        // pass.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            std::abort();
    }

    // Refilled each time because processing overwrites the block. Impulses at samples 0, 64, 128
    // and 192 excite the reverb.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < f.block.getNumSamples(); ++i)
            f.block.setSample (c, i, (i % 64 == 0) ? 0.9f : 0.0f);

    p.processBlock (f.block, f.midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < f.block.getNumSamples(); ++i)
            if (! std::isfinite (f.block.getSample (c, i)))
                std::abort();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    f.restored.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* id : ParamIDs::all)
    {
        const auto a = p.apvts.getRawParameterValue (id)->load();
        const auto b = f.restored.apvts.getRawParameterValue (id)->load();
        // Compared exactly, with no tolerance, so any rounding on the way through the saved state
        // counts as a failure. Nine significant digits are enough to tell any two floats apart in
        // the message.
        if (a != b)
        {
            std::fprintf (stderr, "%s: %.9g saved, %.9g restored\n", id, (double) a, (double) b);
            std::abort();
        }
    }

    return 0;
}
