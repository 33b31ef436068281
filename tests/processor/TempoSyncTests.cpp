// The pre-delay in time with the song: the note values, their lengths to the sample at
// every rate and tempo, and the reverb's onset through the whole processor.
#include "TestHelpers.h"
#include "TimelinePlayHead.h"

#include "dsp/ReverbEngine.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace testing_helpers;

namespace
{
/** A tempo as an exact fraction of beats per minute: 87.5 BPM is 175 / 2. */
struct Tempo
{
    std::int64_t numerator, denominator;
    double bpm() const { return (double) numerator / (double) denominator; }
};

/** The note's length in samples, rounded to the nearest (halves up), in integers:
    rate * 60 s * (quarter notes) / (beats per minute). */
std::int64_t exactSamples (int rate, const NoteValue& note, Tempo tempo)
{
    const auto num = (std::int64_t) rate * 60 * note.numerator * tempo.denominator;
    const auto den = (std::int64_t) note.denominator * tempo.numerator;
    return (2 * num + den) / (2 * den);
}

constexpr Tempo tempi[] { { 60, 1 }, { 175, 2 }, { 120, 1 }, { 133, 1 }, { 174, 1 }, { 1999, 10 } };
} // namespace

TEST (TempoSync, NotesAreReadFromTheirTextAsHostsAndUsersTypeThem)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] {
        { "1/8 D", "1/8 D" }, { "1/8d", "1/8 D" }, { "1/8 dotted", "1/8 D" }, { " 1/32 Triplet ", "1/32 T" },
        { "1/4", "1/4" }, { "1/64", "1/64" }, { "3", "1/32" }, { "40", "1/4" }, { "-2", "1/64" },
        // As for every other parameter, text without a leading number reads as 0.
        { "half", "1/64" }, { "", "1/64" }, { "nan", "1/64" },
    };
    EmberluneAudioProcessor p;
    auto* note = p.apvts.getParameter (ParamIDs::predelayNote);
    for (const auto& c : cases)
        EXPECT_EQ (note->getText (note->getValueForText (c.text), 0), c.expected) << "\"" << c.text << "\"";
}

TEST (TempoSync, TheDelayIsTheNotesLengthToTheSample)
{
    for (const auto rate : { 44100, 48000, 96000 })
    {
        ReverbEngine engine;
        engine.prepare (rate, 512);
        // A quarter note at 30 BPM, the longest the line holds.
        EXPECT_EQ (engine.getSyncedPreDelaySize(), 2 * rate + 1);
        // The knob's longest predelay is as it was.
        EXPECT_EQ (engine.getPreDelaySize(), rate / 5 + 1);

        for (const auto& tempo : tempi)
        {
            for (const auto& note : NoteValue::all())
            {
                ReverbParams params;
                params.preDelayQuarterNotes = note.quarterNotes();
                params.tempoBpm = tempo.bpm();
                engine.setParameters (params);
                engine.snapParameters();
                EXPECT_EQ (engine.getPreDelaySamples(), exactSamples (rate, note, tempo))
                    << note.text << " at " << tempo.bpm() << " BPM, " << rate << " Hz";
            }
        }

        // Slower than the line allows: as long as it holds. No tempo that makes sense: 120.
        ReverbParams params;
        params.preDelayQuarterNotes = 1.0;
        for (const auto& [bpm, expected] : { std::pair { 20.0, 2 * rate }, { 0.0, rate / 2 }, { -90.0, rate / 2 },
                                             { std::numeric_limits<double>::quiet_NaN(), rate / 2 } })
        {
            params.tempoBpm = bpm;
            engine.setParameters (params);
            engine.snapParameters();
            EXPECT_EQ (engine.getPreDelaySamples(), expected) << bpm << " BPM, " << rate << " Hz";
        }
    }
}

namespace
{
/** Where the reverb of a click at sample `at` first sounds, through a processor at Mix
    100 % and ducking off, with the host's transport at that tempo (or telling none). */
int reverbOnset (double rate, bool sync, int note, juce::Optional<double> bpm)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 100.0f);
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    setParam (p, ParamIDs::predelay, 0.0f);
    setParam (p, ParamIDs::predelaySync, sync ? 1.0f : 0.0f);
    setParam (p, ParamIDs::predelayNote, (float) note);

    TimelinePlayHead head;
    head.playing = true;
    head.sampleRate = rate;
    head.bpm = bpm;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, 480);

    constexpr int at = 1000;
    juce::AudioBuffer<float> audio (2, at + (int) (rate * 2.2));
    audio.clear();
    audio.setSample (0, at, 1.0f);
    audio.setSample (1, at, 1.0f);
    head.render (p, audio, 480);
    p.setPlayHead (nullptr);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
            return i - at;
    return -1;
}
} // namespace

TEST (TempoSync, TheReverbStartsTheNotesLengthAfterTheInput)
{
    // Through the whole processor, as a host plays it: the first sound of the reverb
    // comes the note's length later with sync on than with no predelay at all. Without
    // a tempo from the host, the note is timed at 120 BPM.
    struct Case { int rate; juce::Optional<double> bpm; Tempo tempo; };
    const Case cases[] { { 44100, 87.5, { 175, 2 } }, { 48000, {}, { 120, 1 } }, { 96000, 61.0, { 61, 1 } } };

    for (const auto& c : cases)
    {
        const auto plain = reverbOnset (c.rate, false, 0, c.bpm);
        ASSERT_GE (plain, 0);
        for (int note = 0; note < NoteValue::count; ++note)
            EXPECT_EQ (reverbOnset (c.rate, true, note, c.bpm) - plain, exactSamples (c.rate, NoteValue::at (note), c.tempo))
                << NoteValue::at (note).text << " at " << c.tempo.bpm() << " BPM, " << c.rate << " Hz";
    }
}

TEST (TempoSync, SyncOffIgnoresTheTempo)
{
    // The knob's milliseconds, whatever the song's tempo.
    EXPECT_EQ (reverbOnset (48000.0, false, 12, 60.0), reverbOnset (48000.0, false, 12, 180.0));
    EXPECT_EQ (reverbOnset (48000.0, false, 12, {}), reverbOnset (48000.0, false, 3, 97.0));
}
