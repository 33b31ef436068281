// Parameters moving while audio plays, as host automation, presets and the host's bypass
// move them: none may add a click or zipper noise. Measured as a listener would hear it,
// by the broadband energy a move adds above a steady low tone (tests/ClickMeter.h).
#include "ClickMeter.h"
#include "TestHelpers.h"

#include "TimelinePlayHead.h"

#include "presets/FactoryPresets.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <string>

using namespace testing_helpers;

namespace
{
constexpr double moveStart = 1.5, moveSeconds = 2.0, totalSeconds = 5.0;
constexpr double measureFrom = 1.0; // after the tone has settled in the reverb
constexpr double allowedDb = -80.0;

juce::AudioBuffer<float> tone (double rate)
{
    return ClickMeter::steadyTone (rate, totalSeconds);
}

/** How a render's settings change: the time in seconds goes in, the host's calls go
    out, once per block, as hosts send automation. */
using Mover = std::function<void (EmberluneAudioProcessor&, double seconds)>;

/** The tone through a processor at Mix 100 %, Mod Depth 0, ducking off and both cuts
    wide open (or as `setUp` leaves it), in blocks of `block` samples (0: uneven sizes),
    with `move` called before each block; a block for which `bypassed` says true goes
    through the host's bypass. */
juce::AudioBuffer<float> render (double rate, int block, const std::function<void (EmberluneAudioProcessor&)>& setUp,
                                 const Mover& move, const std::function<bool (double)>& bypassed = {})
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 100.0f);
    setParam (p, ParamIDs::modDepth, 0.0f);
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    setParam (p, ParamIDs::lowCut, 20.0f);
    setParam (p, ParamIDs::highCut, 20000.0f);
    if (setUp)
        setUp (p);

    p.prepareToPlay (rate, block > 0 ? block : 1024);
    auto audio = tone (rate);
    juce::MidiBuffer midi;
    std::mt19937 rng (7);

    for (int start = 0; start < audio.getNumSamples();)
    {
        const auto n = std::min (audio.getNumSamples() - start,
                                 block > 0 ? block : std::uniform_int_distribution<int> (1, 1024) (rng));
        const auto seconds = start / rate;
        if (move)
            move (p, seconds);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        if (bypassed && bypassed (seconds))
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
        start += n;
    }

    return audio;
}

double worstDb (const juce::AudioBuffer<float>& out, double rate)
{
    return ClickMeter::worstWindowDb (out, rate, (int) (rate * measureFrom), out.getNumSamples());
}

/** Sets a parameter from 0..1, as hosts automate, only when the value changes. */
void setNormalised (EmberluneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    if (param->getValue() != value)
        param->setValueNotifyingHost (value);
}

struct Move
{
    const char* id;
    float from, to; // plain values
    bool sweep;     // over two seconds, or at once in the middle of that
    bool ducking = false;
    float modDepth = 0.0f;
};

std::string describe (const Move& m)
{
    return (juce::String (m.id) + (m.sweep ? " swept " : " jumped ") + juce::String (m.from) + " to " + juce::String (m.to)).toStdString();
}

/** Host settings the table runs under: rates, and blocks from one sample to 4096 and
    uneven sizes (0). */
struct Condition
{
    double rate;
    int block;
};

constexpr Condition conditions[] { { 48000.0, 64 }, { 48000.0, 512 }, { 44100.0, 1 }, { 96000.0, 4096 }, { 44100.0, 0 } };
} // namespace

TEST (Automation, TheMeterHearsAClick)
{
    // The same tone with one sample's worth of its phase skipped halfway: a click a
    // listener hears at once, far above the limit. Without it, the meter reads the
    // tone's own floor, far below.
    const auto rate = 48000.0;
    auto clean = tone (rate);
    auto clicked = clean;
    const auto jumpAt = (int) (rate * 2.5);
    for (int c = 0; c < 2; ++c)
        for (int i = jumpAt; i < clicked.getNumSamples(); ++i)
            clicked.setSample (c, i, clean.getSample (c, std::min (i + 20, clean.getNumSamples() - 1)));

    EXPECT_LT (worstDb (clean, rate), -120.0);
    EXPECT_GT (worstDb (clicked, rate), -40.0);
}

TEST (Automation, EveryParameterMovesWithoutAClick)
{
    const Move moves[] {
        { ParamIDs::predelay, 0.0f, 200.0f, true },      { ParamIDs::predelay, 20.0f, 200.0f, false },
        { ParamIDs::decay, 0.1f, 30.0f, true },          { ParamIDs::decay, 2.0f, 30.0f, false },
        { ParamIDs::damping, 0.0f, 100.0f, true },       { ParamIDs::damping, 0.0f, 100.0f, false },
        { ParamIDs::diffusion, 0.0f, 100.0f, true },     { ParamIDs::diffusion, 0.0f, 100.0f, false },
        { ParamIDs::modDepth, 0.0f, 100.0f, true },      { ParamIDs::modDepth, 0.0f, 100.0f, false },
        { ParamIDs::modRate, 0.01f, 5.0f, true, false, 50.0f }, { ParamIDs::modRate, 0.01f, 5.0f, false, false, 50.0f },
        { ParamIDs::lowCut, 20.0f, 1000.0f, true },      { ParamIDs::lowCut, 20.0f, 1000.0f, false },
        { ParamIDs::highCut, 20000.0f, 1000.0f, true },  { ParamIDs::highCut, 20000.0f, 1000.0f, false },
        { ParamIDs::mix, 100.0f, 0.0f, true },           { ParamIDs::mix, 100.0f, 20.0f, false },
        { ParamIDs::duckDepth, 24.0f, 60.0f, true, true },    { ParamIDs::duckDepth, 24.0f, 60.0f, false, true },
        { ParamIDs::duckThreshold, -60.0f, 0.0f, true, true }, { ParamIDs::duckThreshold, -60.0f, 0.0f, false, true },
        { ParamIDs::duckAttack, 1.0f, 100.0f, true, true },   { ParamIDs::duckAttack, 1.0f, 100.0f, false, true },
        { ParamIDs::duckRelease, 50.0f, 1000.0f, true, true }, { ParamIDs::duckRelease, 50.0f, 1000.0f, false, true },
        { ParamIDs::duckEnabled, 1.0f, 0.0f, false, true },   { ParamIDs::duckEnabled, 0.0f, 1.0f, false, true },
    };

    // The worst window per move over every condition, printed for the record.
    std::vector<double> worstPerMove (std::size (moves), -400.0);

    for (const auto& c : conditions)
    {
        for (size_t k = 0; k < std::size (moves); ++k)
        {
            const auto& m = moves[k];
            const auto setUp = [&m] (EmberluneAudioProcessor& p)
            {
                setParam (p, ParamIDs::duckEnabled, m.ducking ? 1.0f : 0.0f);
                setParam (p, ParamIDs::modDepth, m.modDepth);
                setParam (p, m.id, m.from);
            };
            const auto move = [&m] (EmberluneAudioProcessor& p, double t)
            {
                auto* param = p.apvts.getParameter (m.id);
                const auto from = param->convertTo0to1 (m.from), to = param->convertTo0to1 (m.to);
                const auto progress = m.sweep ? std::clamp ((t - moveStart) / moveSeconds, 0.0, 1.0)
                                              : (t >= moveStart + moveSeconds * 0.5 ? 1.0 : 0.0);
                setNormalised (p, m.id, from + (to - from) * (float) progress);
            };

            const auto out = render (c.rate, c.block, setUp, move);
            const auto worst = worstDb (out, c.rate);
            worstPerMove[k] = std::max (worstPerMove[k], worst);
            EXPECT_TRUE (allFinite (out));
            EXPECT_LE (worst, allowedDb)
                << describe (m) << " at " << c.rate << " Hz, blocks of " << (c.block > 0 ? std::to_string (c.block) : "uneven sizes");
        }
    }

    for (size_t k = 0; k < std::size (moves); ++k)
        std::cout << describe (moves[k]) << ": worst 10 ms " << juce::String (worstPerMove[k], 1) << " dB\n";
}

TEST (Automation, TheTempoAndTheSyncSwitchMoveThePredelayWithoutAClick)
{
    // The predelay in time with the song moves when the host's tempo does (a ramp it
    // automates, a jump at a tempo change), when the sync is switched, and when the note
    // value is; each by the same crossfade as the knob.
    struct TempoMove
    {
        const char* what;
        bool syncFrom, syncTo;
        int noteFrom, noteTo;
        double bpmFrom, bpmTo;
        bool sweep;
    };
    const TempoMove moves[] {
        { "a tempo ramp from 90 to 150 BPM at 1/8 D", true, true, 11, 11, 90.0, 150.0, true },
        { "a tempo ramp from 180 to 60 BPM at 1/4", true, true, 12, 12, 180.0, 60.0, true },
        { "a tempo change from 120 to 97 BPM at 1/16", true, true, 6, 6, 120.0, 97.0, false },
        { "sync switched on (20 ms to 1/4 at 70 BPM)", false, true, 12, 12, 70.0, 70.0, false },
        { "sync switched off (1/8 T at 133 BPM to 20 ms)", true, false, 7, 7, 133.0, 133.0, false },
        { "the note from 1/64 to 1/4 at 100 BPM", true, true, 0, 12, 100.0, 100.0, false },
    };

    for (const auto& c : conditions)
    {
        for (const auto& m : moves)
        {
            TimelinePlayHead head;
            head.playing = true;
            head.sampleRate = c.rate;
            head.bpm = m.bpmFrom;

            const auto setUp = [&] (EmberluneAudioProcessor& p)
            {
                p.setPlayHead (&head);
                setParam (p, ParamIDs::predelaySync, m.syncFrom ? 1.0f : 0.0f);
                setParam (p, ParamIDs::predelayNote, (float) m.noteFrom);
            };
            const auto move = [&] (EmberluneAudioProcessor& p, double t)
            {
                const auto progress = m.sweep ? std::clamp ((t - moveStart) / moveSeconds, 0.0, 1.0)
                                              : (t >= moveStart + moveSeconds * 0.5 ? 1.0 : 0.0);
                head.bpm = m.bpmFrom + (m.bpmTo - m.bpmFrom) * progress;
                if (progress >= 1.0)
                {
                    setNormalised (p, ParamIDs::predelaySync, m.syncTo ? 1.0f : 0.0f);
                    setNormalised (p, ParamIDs::predelayNote, (float) m.noteTo / (float) (NoteValue::count - 1));
                }
                head.position = (juce::int64) std::llround (t * c.rate);
            };

            const auto out = render (c.rate, c.block, setUp, move);
            EXPECT_TRUE (allFinite (out));
            const auto worst = worstDb (out, c.rate);
            if (c.block == 512)
                std::cout << m.what << ": worst 10 ms " << juce::String (worst, 1) << " dB\n";
            EXPECT_LE (worst, allowedDb)
                << m.what << " at " << c.rate << " Hz, blocks of " << (c.block > 0 ? std::to_string (c.block) : "uneven sizes");
        }
    }
}

TEST (Automation, NothingMovingLeavesOnlyTheTonesOwnFloor)
{
    for (const auto& c : conditions)
        EXPECT_LT (worstDb (render (c.rate, c.block, {}, {}), c.rate), -95.0) << c.rate << " Hz, block " << c.block;
}

TEST (Automation, PresetsLoadedWhilePlayingAddNoClick)
{
    // From each factory preset to the next and back, mid-tone, every half second, as a
    // user browsing presets does; the presets move up to twelve parameters at once.
    const auto& presets = getFactoryPresets();

    for (const auto& c : conditions)
    {
        const auto move = [&presets] (EmberluneAudioProcessor& p, double t)
        {
            if (t < moveStart)
                return;
            const auto step = (size_t) ((t - moveStart) / 0.5);
            const auto& preset = presets[step % presets.size()];
            if (! presetMatches (p.apvts, preset))
                applyFactoryPreset (p.apvts, preset);
        };
        const auto out = render (c.rate, c.block, {}, move);
        EXPECT_LE (worstDb (out, c.rate), allowedDb) << c.rate << " Hz, block " << c.block;
    }
}

TEST (Automation, TheHostsBypassCrossfadesBothWays)
{
    for (const auto& c : conditions)
    {
        // Bypassed from 2 s to 3 s.
        const auto bypassed = [] (double t) { return t >= 2.0 && t < 3.0; };
        const auto out = render (c.rate, c.block, {}, {}, bypassed);
        EXPECT_LE (worstDb (out, c.rate), allowedDb) << c.rate << " Hz, block " << c.block;

        // While bypassed the input passes untouched, and the reverb was running all the
        // while: coming back, the output is the same as had it never been bypassed.
        const auto input = tone (c.rate);
        const auto straight = render (c.rate, c.block, {}, {});
        const auto i1 = (int) (c.rate * 2.5), i2 = (int) (c.rate * 3.5);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (out.getSample (ch, i1), input.getSample (ch, i1));
            EXPECT_EQ (out.getSample (ch, i2), straight.getSample (ch, i2));
        }
    }
}

namespace
{
/** A saved state far from the defaults, as a host's preset or an undo brings it back;
    the modulation still, so that instances that idled differently sound the same. */
juce::MemoryBlock distantState()
{
    EmberluneAudioProcessor source;
    for (auto [id, value] : { std::pair { ParamIDs::predelay, 150.0f }, { ParamIDs::decay, 20.0f },
                              { ParamIDs::lowCut, 800.0f }, { ParamIDs::highCut, 2000.0f },
                              { ParamIDs::diffusion, 10.0f }, { ParamIDs::damping, 90.0f },
                              { ParamIDs::mix, 60.0f }, { ParamIDs::modDepth, 0.0f } })
        setParam (source, id, value);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}
} // namespace

TEST (Automation, ARestoredStateStartsAtOnce)
{
    const auto state = distantState();

    // Into an instance that has been running on silence, as when a host loads a project:
    // what comes out is exactly what a fresh instance that started with the state gives,
    // the mix included.
    const auto rate = 48000.0;
    EmberluneAudioProcessor idled, fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    idled.prepareToPlay (rate, 512);
    fresh.prepareToPlay (rate, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, 512);
    for (int b = 0; b < 40; ++b)
    {
        silence.clear();
        idled.processBlock (silence, midi);
    }
    idled.setStateInformation (state.getData(), (int) state.getSize());

    auto a = tone (rate), b = tone (rate);
    for (int start = 0; start + 512 <= a.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> viewA (a.getArrayOfWritePointers(), 2, start, 512);
        juce::AudioBuffer<float> viewB (b.getArrayOfWritePointers(), 2, start, 512);
        idled.processBlock (viewA, midi);
        fresh.processBlock (viewB, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ":" << i;
}
