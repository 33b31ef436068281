// Ducking keyed from the optional sidechain: the reverb ducks under another track.
#include "AllocationCounter.h"
#include "EditorTestHelpers.h"
#include "TestHelpers.h"

#include "editor/spectrum/SpectrumDisplay.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr float depthDb = 12.0f;

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto disabled = juce::AudioChannelSet::disabled();

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& key,
                                            const juce::AudioChannelSet& out = juce::AudioChannelSet::stereo())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (key);
    layout.outputBuses.add (out);
    return layout;
}

/** A prepared processor with the given input and key, the wet signal alone and a fast,
    12 dB deep ducking. */
std::unique_ptr<EmberluneAudioProcessor> makeProcessor (const juce::AudioChannelSet& in, const juce::AudioChannelSet& key)
{
    auto p = std::make_unique<EmberluneAudioProcessor>();
    EXPECT_TRUE (p->setBusesLayout (layoutOf (in, key)));
    setParam (*p, ParamIDs::mix, 100.0f);
    setParam (*p, ParamIDs::duckDepth, depthDb);
    setParam (*p, ParamIDs::duckThreshold, -30.0f);
    setParam (*p, ParamIDs::duckAttack, 1.0f);
    setParam (*p, ParamIDs::duckRelease, 50.0f);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

/** Silence, then a loud burst from 0.5 s to 1.5 s, then silence: a key that ducks. */
juce::AudioBuffer<float> keyBurst (int channels, int n)
{
    auto key = noiseChannels (channels, n, 0.9f, 21);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            if (i < (int) (0.5 * rate) || i >= (int) (1.5 * rate))
                key.setSample (c, i, 0.0f);
    return key;
}

/** Runs input and key through the processor laid out as a host lays them out (the
    input's channels, then the key's, and at least the two outputs); returns the output
    and the ducking meter of each block. */
std::pair<juce::AudioBuffer<float>, std::vector<float>> run (EmberluneAudioProcessor& p,
                                                              const juce::AudioBuffer<float>& input,
                                                              const juce::AudioBuffer<float>& key)
{
    const auto n = input.getNumSamples();
    const auto inChannels = input.getNumChannels();
    juce::AudioBuffer<float> buffer (std::max (2, inChannels + key.getNumChannels()), n);
    buffer.clear();
    for (int c = 0; c < inChannels; ++c)
        buffer.copyFrom (c, 0, input, c, 0, n);
    for (int c = 0; c < key.getNumChannels(); ++c)
        buffer.copyFrom (inChannels + c, 0, key, c, 0, n);

    std::vector<float> meter;
    juce::MidiBuffer midi;
    for (int start = 0; start < n; start += block)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (block, n - start));
        p.processBlock (view, midi);
        meter.push_back (p.duckingDb.load());
    }

    juce::AudioBuffer<float> out (2, n);
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, buffer, c, 0, n);
    return { out, meter };
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (Sidechain, BusIsOptionalAndOffByDefault)
{
    EmberluneAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 2);
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
}

TEST (Sidechain, LayoutsWithAndWithoutTheKey)
{
    const struct
    {
        juce::AudioChannelSet in, key, out;
        bool accepted;
    } cases[] {
        { stereo, disabled, stereo, true },  { mono, disabled, stereo, true },
        { stereo, mono, stereo, true },      { stereo, stereo, stereo, true },
        { mono, mono, stereo, true },        { mono, stereo, stereo, true },
        { stereo, juce::AudioChannelSet::create5point1(), stereo, false },
        { disabled, stereo, stereo, false }, { stereo, stereo, mono, false },
        { stereo, stereo, disabled, false }, { mono, mono, mono, false },
        { stereo, juce::AudioChannelSet::createLCR(), stereo, false },
    };

    // Offered one after another to the same instance, as a host probes: a refused layout
    // leaves the one in use as it was.
    EmberluneAudioProcessor p;
    for (const auto& c : cases)
    {
        const auto offered = layoutOf (c.in, c.key, c.out);
        const auto before = p.getBusesLayout();
        const auto description = c.in.getDescription() + " + key " + c.key.getDescription() + " -> " + c.out.getDescription();
        EXPECT_EQ (p.checkBusesLayoutSupported (offered), c.accepted) << description;
        EXPECT_EQ (p.setBusesLayout (offered), c.accepted) << description;
        EXPECT_TRUE (p.getBusesLayout() == (c.accepted ? offered : before)) << description;
    }

    // A host switches the key on and off as a track is routed to it; the main input
    // cannot be switched off.
    ASSERT_TRUE (p.setBusesLayout (layoutOf (stereo, disabled, stereo)));
    EXPECT_TRUE (p.getBus (true, 1)->enable());
    EXPECT_EQ (p.getTotalNumInputChannels(), 4);
    EXPECT_TRUE (p.getBus (true, 1)->enable (false));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_FALSE (p.getBus (true, 0)->enable (false));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
}

TEST (Sidechain, AKeyBurstDucksASteadyInputsReverbByTheSetDepth)
{
    // The input stays below the threshold, so only the key can duck it. With the mix at
    // 100 % the output is the wet signal times the ducking gain, and the key does not
    // change the wet signal, so the keyed render over one with a silent key is the gain.
    const auto n = (int) (2.0 * rate);
    const auto input = noiseChannels (2, n, 0.02f, 3);
    juce::AudioBuffer<float> silentKey (2, n);
    silentKey.clear();

    auto keyed = makeProcessor (stereo, stereo);
    const auto [ducked, meter] = run (*keyed, input, keyBurst (2, n));
    auto plain = makeProcessor (stereo, stereo);
    const auto [reference, quietMeter] = run (*plain, input, silentKey);

    const auto expected = std::pow (10.0, -depthDb / 20.0);
    int compared = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const auto r = reference.getSample (c, i), d = ducked.getSample (c, i);
            if (i < (int) (0.5 * rate))
                ASSERT_EQ (d, r) << "before the key sounds, sample " << i;
            else if (i >= (int) (0.6 * rate) && i < (int) (1.5 * rate) && std::abs (r) > 1.0e-4f)
            {
                ASSERT_NEAR (d / r, expected, 1.0e-3 * expected) << "during the key, sample " << i;
                ++compared;
            }
        }
    EXPECT_GT (compared, 40000);

    EXPECT_NEAR (meter[(size_t) (1.0 * rate / block)], depthDb, 0.01f);
    for (auto db : quietMeter)
        ASSERT_EQ (db, 0.0f);
}

TEST (Sidechain, ALoudInputWithASilentKeyIsNotDucked)
{
    // Keyed from silence, a loud input sounds exactly as with the ducking switched off;
    // the level meter shows the key's level, not the input's.
    const auto n = (int) (1.0 * rate);
    const auto input = noiseChannels (2, n, 0.9f, 5);
    juce::AudioBuffer<float> silentKey (1, n);
    silentKey.clear();

    auto keyed = makeProcessor (stereo, mono);
    const auto [out, meter] = run (*keyed, input, silentKey);
    EXPECT_TRUE (keyed->keyInUse.load());
    EXPECT_EQ (keyed->inputPeak.exchange (0.0f), 0.0f);

    auto unducked = makeProcessor (stereo, disabled);
    setParam (*unducked, ParamIDs::duckEnabled, 0.0f);
    const auto [reference, unusedMeter] = run (*unducked, input, {});
    EXPECT_FALSE (unducked->keyInUse.load());

    EXPECT_TRUE (identical (out, reference));
    for (auto db : meter)
        ASSERT_EQ (db, 0.0f);

    // The same input without a key ducks, so the key really took its place.
    auto fromInput = makeProcessor (stereo, disabled);
    EXPECT_GT (run (*fromInput, input, {}).second.back(), depthDb - 0.01f);
}

TEST (Sidechain, AMonoInputDoesNotOverwriteTheKey)
{
    // With a mono input the key's first channel shares the buffer's second channel with
    // the right output: the key must be read before the input is copied there.
    const auto n = (int) (2.0 * rate);
    const auto monoInput = noiseChannels (1, n, 0.02f, 9);
    juce::AudioBuffer<float> stereoInput (2, n);
    stereoInput.copyFrom (0, 0, monoInput, 0, 0, n);
    stereoInput.copyFrom (1, 0, monoInput, 0, 0, n);
    const auto key = keyBurst (2, n);

    auto fromMono = makeProcessor (mono, stereo);
    auto fromStereo = makeProcessor (stereo, stereo);
    EXPECT_TRUE (identical (run (*fromMono, monoInput, key).first, run (*fromStereo, stereoInput, key).first));
}

TEST (Sidechain, ProcessingWithTheKeyAllocatesNothing)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    auto p = makeProcessor (mono, stereo);
    auto buffer = noiseChannels (3, block, 0.8f, 13);
    juce::MidiBuffer midi;

    size_t allocations = 0;
    for (int round = 0; round < 100; ++round)
    {
        AllocationCounter counter;
        p->processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (Sidechain, TheLevelMeterIsCaptionedKeyWhileTheKeyIsInUse)
{
    for (const auto& key : { stereo, disabled })
    {
        auto p = makeProcessor (stereo, key);
        SpectrumDisplay display (*p);
        EXPECT_EQ (display.getInputCaption(), "Input");

        const auto n = 4 * block;
        const auto keySignal = key.isDisabled() ? juce::AudioBuffer<float>() : keyBurst (2, n);
        run (*p, noiseChannels (2, n, 0.1f, 1), keySignal);
        display.tick();
        EXPECT_EQ (display.getInputCaption(), key.isDisabled() ? "Input" : "Key");
    }
}
