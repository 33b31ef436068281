// Renders that start at the same place on a host's timeline must be the same, whatever
// the plug-in did before: hosts process silence while they idle, and people expect a
// bounce, a stem or a re-render for mastering to null against the last one.
#include "TestHelpers.h"
#include "TimelinePlayHead.h"

#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr juce::int64 startPosition = 123457;

/** Settings with audible modulation and a short decay, so that a tail clears within a
    few seconds of silence. */
void configure (EmberluneAudioProcessor& p)
{
    setParam (p, ParamIDs::modDepth, 35.0f);
    setParam (p, ParamIDs::modRate, 1.7f);
    setParam (p, ParamIDs::decay, 0.6f);
    setParam (p, ParamIDs::mix, 50.0f);
    setParam (p, ParamIDs::duckThreshold, -20.0f);
}


/** The material of a render: noise bursts that swell the tank and trigger the ducker. */
juce::AudioBuffer<float> material()
{
    auto b = stereoNoise ((int) (1.5 * rate), 0.5f, 11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if ((i / 12000) % 2 == 1)
                b.setSample (c, i, 0.0f);
    return b;
}

juce::AudioBuffer<float> silence (double seconds)
{
    juce::AudioBuffer<float> b (2, (int) (seconds * rate));
    b.clear();
    return b;
}

/** What ran through the plug-in before the render, with the transport as it was. */
struct History
{
    const char* what;
    std::function<void (EmberluneAudioProcessor&, TimelinePlayHead&)> run;
};

/** Plays the material from the given timeline position after the history. */
juce::AudioBuffer<float> renderAfter (const History& history, juce::int64 position)
{
    EmberluneAudioProcessor p;
    configure (p);
    p.prepareToPlay (rate, block);
    TimelinePlayHead head;
    p.setPlayHead (&head);

    history.run (p, head);

    head.playing = true;
    head.position = position;
    auto audio = material();
    head.render (p, audio, block);
    p.setPlayHead (nullptr);
    return audio;
}

double rmsOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto d = (double) a.getSample (c, i) - (double) b.getSample (c, i);
            sum += d * d;
        }
    return std::sqrt (sum / (2.0 * a.getNumSamples()));
}

::testing::AssertionResult identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return ::testing::AssertionFailure() << "first difference at channel " << c << ", sample " << i
                                                     << ": " << a.getSample (c, i) << " vs " << b.getSample (c, i);
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (Timeline, RendersFromOnePositionAreIdenticalWhateverCameBefore)
{
    // Every history leaves the tank long enough in silence for its tail to clear.
    const History histories[] {
        { "a fresh instance", [] (auto&, auto&) {} },
        { "3 s of stopped idling",
          [] (auto& p, auto& head)
          {
              auto idle = silence (3.0);
              head.render (p, idle, block);
          } },
        { "noise, then 8 s of stopped idling in other blocks",
          [] (auto& p, auto& head)
          {
              auto loud = stereoNoise ((int) rate, 0.9f, 3);
              head.render (p, loud, 333);
              auto idle = silence (8.0);
              head.render (p, idle, 333);
          } },
        { "playing elsewhere with noise, then a jump without stopping",
          [] (auto& p, auto& head)
          {
              head.playing = true;
              head.position = 5000000;
              auto loud = stereoNoise ((int) (0.7 * rate), 0.9f, 5);
              head.render (p, loud, block);
              auto idle = silence (8.3);
              head.render (p, idle, block);
          } },
    };

    const auto reference = renderAfter (histories[0], startPosition);
    ASSERT_GT (peak (reference.getReadPointer (0), reference.getNumSamples()), 0.01f);

    for (const auto& history : histories)
        EXPECT_TRUE (identical (renderAfter (history, startPosition), reference)) << history.what;
}

TEST (Timeline, ALaterStartModulatesAsPlayFromZeroWould)
{
    // Playing from zero through silence up to the start, or starting there directly,
    // the oscillator stands at the same place, to the bit; a free-running start (phase
    // zero wherever the transport begins) is audibly elsewhere.
    auto fromZero = [] (auto& p, auto& head)
    {
        head.playing = true;
        head.position = 0;
        auto lead = silence ((double) startPosition / rate);
        head.render (p, lead, block);
    };

    const auto playedThrough = renderAfter ({ "from zero", fromZero }, startPosition);
    const auto aligned = renderAfter ({ "aligned", [] (auto&, auto&) {} }, startPosition);

    EmberluneAudioProcessor p;
    configure (p);
    p.prepareToPlay (rate, block);
    auto freeRunning = material();
    processInBlocks (p, freeRunning, block);

    const auto level = rms (playedThrough.getReadPointer (0), playedThrough.getNumSamples());
    EXPECT_TRUE (identical (aligned, playedThrough));
    EXPECT_GT (rmsOfDifference (freeRunning, playedThrough), 0.02 * level);
}

TEST (Timeline, WithoutAPlayingTimelineNothingChanges)
{
    // No play head, a stopped transport, or one that plays without saying where: the
    // oscillator runs on as it always has, sample for sample.
    auto render = [] (juce::AudioPlayHead* head)
    {
        EmberluneAudioProcessor p;
        configure (p);
        p.prepareToPlay (rate, block);
        p.setPlayHead (head);
        auto lead = silence (0.4);
        processInBlocks (p, lead, block);
        auto audio = material();
        processInBlocks (p, audio, block);
        p.setPlayHead (nullptr);
        return audio;
    };

    struct WithoutPosition : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }
    };

    TimelinePlayHead stopped;
    stopped.position = 99999;
    WithoutPosition withoutPosition;

    const auto reference = render (nullptr);
    EXPECT_TRUE (identical (render (&stopped), reference)) << "stopped";
    EXPECT_TRUE (identical (render (&withoutPosition), reference)) << "playing without a position";
}

/** Plays the material with the transport reporting, for each block, the position given. */
juce::AudioBuffer<float> renderReporting (const std::function<juce::int64 (int block)>& positionOfBlock,
                                          juce::AudioBuffer<float> audio)
{
    EmberluneAudioProcessor p;
    configure (p);
    p.prepareToPlay (rate, block);
    TimelinePlayHead head;
    head.playing = true;
    p.setPlayHead (&head);

    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < audio.getNumSamples(); start += block, ++k)
    {
        head.position = positionOfBlock (k);
        const auto n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (view, midi);
    }

    p.setPlayHead (nullptr);
    return audio;
}

TEST (Timeline, PreRollBlocksAtTheStartPositionDoNotCount)
{
    // Hosts may process a few blocks that all report the start position before playback
    // really begins; playback begins with the last of them.
    auto preRolled = material();
    preRolled.setSize (2, preRolled.getNumSamples() + 2 * block, true, true);
    for (int c = 0; c < 2; ++c)
    {
        auto* data = preRolled.getWritePointer (c);
        std::copy_backward (data, data + preRolled.getNumSamples() - 2 * block, data + preRolled.getNumSamples());
        std::fill_n (data, 2 * block, 0.0f);
    }

    const auto withPreRoll = renderReporting (
        [] (int k) { return k < 3 ? startPosition : startPosition + (k - 2) * block; }, preRolled);
    const auto direct = renderReporting ([] (int k) { return startPosition + k * block; }, material());

    juce::AudioBuffer<float> played (2, direct.getNumSamples());
    for (int c = 0; c < 2; ++c)
        played.copyFrom (c, 0, withPreRoll, c, 2 * block, direct.getNumSamples());
    EXPECT_TRUE (identical (played, direct));
}

TEST (Timeline, AHostThatRepeatsItsPositionIsNotHeldStill)
{
    // Some hosts send the position only when it changes, so it seems to stand still while
    // playing. Once the plate sounds, the oscillator is not moved any more: it runs on
    // as with a host that counts the position on (to rounding, since it runs freely).
    const auto stuck = renderReporting ([] (int) { return startPosition; }, material());
    const auto counting = renderReporting ([] (int k) { return startPosition + k * block; }, material());
    const auto level = rms (counting.getReadPointer (0), counting.getNumSamples());
    EXPECT_LT (rmsOfDifference (stuck, counting), 1.0e-4 * level);
}

TEST (Timeline, TheHostsBlockSizesDoNotChangeTheRender)
{
    // Hosts cut the same playback into different blocks from one run to the next (a
    // first block of 256 samples one time, 272 the next). Following the timeline, the
    // modulation, and so the render, is the same to the bit.
    auto renderInBlocks = [] (std::vector<int> sizes)
    {
        EmberluneAudioProcessor p;
        configure (p);
        p.prepareToPlay (rate, 1024);
        TimelinePlayHead head;
        head.playing = true;
        head.position = startPosition;
        p.setPlayHead (&head);

        auto audio = material();
        juce::MidiBuffer midi;
        for (int start = 0, k = 0; start < audio.getNumSamples(); ++k)
        {
            const auto n = std::min (sizes[(size_t) k % sizes.size()], audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (view, midi);
            head.position += n;
            start += n;
        }
        p.setPlayHead (nullptr);
        return audio;
    };

    const auto even = renderInBlocks ({ 512 });
    EXPECT_TRUE (identical (renderInBlocks ({ 256, 1024 }), even));
    EXPECT_TRUE (identical (renderInBlocks ({ 1000, 37, 1, 513, 128 }), even));
}

TEST (Timeline, AJumpWhileThePlateRingsWaitsUntilItIsEmpty)
{
    // Moving the oscillator under a ringing plate would click (at every loop turn, say):
    // after a jump in the middle of the material the output goes on as if the position
    // had run on (to rounding: the oscillator runs freely from the jump).
    const auto jumpBlock = 40;
    const juce::int64 elsewhere = 9000000;
    auto jumping = [&] (int k) { return k < jumpBlock ? startPosition + k * block : elsewhere + (k - jumpBlock) * block; };
    auto running = [] (int k) { return startPosition + k * block; };
    const auto runOn = renderReporting (running, material());
    EXPECT_LT (rmsOfDifference (renderReporting (jumping, material()), runOn),
               1.0e-4 * rms (runOn.getReadPointer (0), runOn.getNumSamples()));

    // Once the tail has died away the oscillator is put in step with the new place, so
    // material played there later sounds as from a fresh start at that position (to
    // rounding: the oscillator has run freely since), and not as it would had the
    // position not jumped.
    const auto silentBlocks = (int) (8.0 * rate) / block;
    auto audio = material();
    const auto firstLength = audio.getNumSamples();
    const auto firstBlocks = (firstLength + block - 1) / block;
    audio.setSize (2, firstBlocks * block + silentBlocks * block + firstLength, true, true);
    for (int c = 0; c < 2; ++c)
    {
        auto* data = audio.getWritePointer (c);
        std::fill (data + firstLength, data + audio.getNumSamples(), 0.0f);
        const auto again = material();
        std::copy_n (again.getReadPointer (c), firstLength, data + (firstBlocks + silentBlocks) * block);
    }
    const auto later = renderReporting (jumping, audio);

    const auto secondStart = elsewhere + (firstBlocks + silentBlocks - jumpBlock) * block;
    const auto fresh = renderReporting ([secondStart] (int k) { return secondStart + k * block; }, material());

    auto secondPart = [&] (const juce::AudioBuffer<float>& whole)
    {
        juce::AudioBuffer<float> part (2, firstLength);
        for (int c = 0; c < 2; ++c)
            part.copyFrom (c, 0, whole, c, (firstBlocks + silentBlocks) * block, firstLength);
        return part;
    };

    const auto level = rms (fresh.getReadPointer (0), firstLength);
    EXPECT_LT (rmsOfDifference (secondPart (later), fresh), 1.0e-4 * level);
    EXPECT_GT (rmsOfDifference (secondPart (renderReporting (running, audio)), fresh), 0.02 * level);
}
