// Runs the real emberlune-render program on files these tests write.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "TemporaryDataHome.h"

#include "presets/UserPresetStore.h"
#include "processor/EmberluneAudioProcessor.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

namespace
{
// The outcome of one call of the renderer. An exit code of -1 with no output means that the
// program could not be started.
struct Run
{
    int exitCode = -1;
    juce::String output; // standard output and error together
};

// Runs the renderer to its end and collects what it prints. A failed start is not reported here;
// it shows up as exit code -1, which none of the tests expects.
Run render (const juce::StringArray& args)
{
    juce::StringArray command { EMBERLUNE_RENDER_EXE };
    command.addArray (args);

    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading goes on until the program closes its output, so it has to come before the wait: a
    // child blocked on a full pipe would never finish.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// Gives each test an empty folder of its own and deletes it afterwards. The usual path is
// writeInput, then render on names made with path, then read on the result. Names are relative to
// that folder, so tests can all use in.wav and out.wav without meeting.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random part of the name keeps test processes that run at the same time out of each
        // other's folders.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("emberlune-render-tests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }

    /** Noise written as a 24-bit file of the given format. */
    juce::AudioBuffer<float> writeInput (const juce::String& name, juce::AudioFormat& format, int channels,
                                         double rate, int samples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        // The fixed seed makes the noise repeatable: two calls with the same channels, length and
        // amplitude produce the same samples.
        juce::Random random (42);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                audio.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

        auto file = dir.getChildFile (name);
        file.deleteFile(); // a FileOutputStream appends to what is there
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        EXPECT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) channels, 24, {}, 0));
        EXPECT_NE (writer, nullptr) << format.getFormatName();
        // The stream still belongs to its unique_ptr here, so the early return closes it.
        if (writer == nullptr)
            return audio;
        // A writer that was created owns the stream and deletes it, so the unique_ptr must let go
        // or it would be deleted twice.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, samples);
        // Destroying the writer completes the header and closes the file, which the read below
        // depends on.
        writer.reset();

        // What the file really holds (24-bit quantised).
        return read (name, rate);
    }

    // Loads a whole file as float samples and checks its rate; bits and isFloat are filled in if
    // given. A file that cannot be read records a failure and returns an empty buffer, because a
    // function with a return value cannot use the ASSERT macros. Callers that go on to index
    // samples should therefore check the length first.
    juce::AudioBuffer<float> read (const juce::String& name, double expectedRate, int* bits = nullptr, bool* isFloat = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (dir.getChildFile (name)));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << name;
            return {};
        }
        EXPECT_EQ (reader->sampleRate, expectedRate);
        if (bits != nullptr)
            *bits = (int) reader->bitsPerSample;
        if (isFloat != nullptr)
            *isFloat = reader->usesFloatingPointData;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::File dir;
};
} // namespace

// At mix 0 the output has to be the input itself, whatever the input's format. The input is
// compared as read back from its file, so its own rounding to 24 bits does not count as an error
// of the renderer.
TEST_F (RenderTool, MixZeroGivesTheInputBackInEveryFormat)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    struct Case { juce::AudioFormat* format; const char* extension; int channels; };
    for (auto c : { Case { &wav, "wav", 1 }, Case { &wav, "wav", 2 }, Case { &aiff, "aiff", 1 }, Case { &aiff, "aiff", 2 },
                    Case { &flac, "flac", 1 }, Case { &flac, "flac", 2 } })
    {
        SCOPED_TRACE (juce::String (c.extension) + " " + juce::String (c.channels) + " ch");
        const auto input = writeInput ("in." + juce::String (c.extension), *c.format, c.channels, 44100.0, 30000);
        // These two checks keep the sample loops below inside the buffer if the input could not be
        // written or read.
        ASSERT_EQ (input.getNumChannels(), c.channels);
        ASSERT_EQ (input.getNumSamples(), 30000);

        for (bool asFloat : { true, false })
        {
            // No tail keeps the output as long as the input. The same out.wav is written again in
            // each round, hence --force.
            juce::StringArray args { path ("in." + juce::String (c.extension)), path ("out.wav"), "--mix", "0", "--tail", "0", "--force" };
            if (asFloat)
                args.add ("--float");

            const auto run = render (args);
            ASSERT_EQ (run.exitCode, 0) << run.output;

            int bits = 0;
            bool isFloat = false;
            const auto output = read ("out.wav", 44100.0, &bits, &isFloat);
            ASSERT_EQ (output.getNumChannels(), 2);
            ASSERT_EQ (output.getNumSamples(), 30000);
            EXPECT_EQ (bits, asFloat ? 32 : 24);
            EXPECT_EQ (isFloat, asFloat);

            // Exact with float output; within the 24-bit step otherwise.
            const auto tolerance = asFloat ? 0.0f : 1.0f / 8388608.0f;
            // The output is stereo even for a mono input; std::min then maps both output channels
            // to input channel 0.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 30000; ++i)
                    ASSERT_NEAR (output.getSample (ch, i), input.getSample (std::min (ch, c.channels - 1), i), tolerance)
                        << "channel " << ch << " sample " << i;
        }
    }
}

// Compares the length of the output with input plus tail. Without --tail, or with auto, the tail
// is the decay time plus 0.2 s: a decay of 2 s at 48 kHz adds 105600 samples to the 4800, and one
// of 5 s adds 249600. A given --tail replaces that sum.
TEST_F (RenderTool, AppendsTheTail)
{
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 2, 48000.0, 4800);

    struct Case { juce::StringArray extra; int expectedLength; };
    for (const auto& c : { Case { {}, 4800 + (int) std::ceil ((2.0 + 0.2) * 48000.0) },
                           Case { { "--tail", "1.5" }, 4800 + 72000 },
                           Case { { "--tail", "auto", "--set", "decay=5" }, 4800 + (int) std::ceil ((5.0 + 0.2) * 48000.0) },
                           Case { { "--block", "17" }, 4800 + (int) std::ceil (2.2 * 48000.0) } })
    {
        // The cases share one output file, so the later ones need --force.
        juce::StringArray args { path ("in.wav"), path ("out.wav"), "--force" };
        args.addArray (c.extra);
        const auto run = render (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // One sample of tolerance allows for ceil going up by one when a product such as 2.2 *
        // 48000 lands a hair above the whole number.
        EXPECT_NEAR (read ("out.wav", 48000.0).getNumSamples(), c.expectedLength, 1) << c.extra.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("most ducking applied")) << run.output;
    }
}

// Measures where the reverb begins by the first sample that is not zero. Differences between two
// such onsets cancel the click's own position and the time the plate takes to answer, leaving just
// the predelay.
TEST_F (RenderTool, APredelayInTimeWithTheBpmGiven)
{
    // A click, rendered with no predelay, then with a dotted eighth at 92 BPM and at the
    // default 120: the reverb starts that much later, to the sample; the tail makes room.
    juce::WavAudioFormat wav;
    {
        juce::AudioBuffer<float> click (1, 4800);
        click.clear();
        // A single sample in silence, so the place where the output starts is unambiguous.
        click.setSample (0, 100, 0.9f);
        auto stream = std::make_unique<juce::FileOutputStream> (dir.getChildFile ("click.wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        // The writer owns the stream from here on; leaving this scope destroys the writer and
        // completes the file before the renderer opens it.
        stream.release();
        writer->writeFromAudioSampleBuffer (click, 0, 4800);
    }

    // Renders the click with extra options and returns the index of the first non-zero sample and
    // the total length. The index is -1 when the output is silent.
    const auto onset = [this] (const juce::StringArray& extra, const juce::String& expectedLine)
    {
        // Fully wet, so the dry click cannot be taken for the onset. Float output matters too:
        // 24-bit output could round a very quiet first sample to zero and shift the result.
        juce::StringArray args { path ("click.wav"), path ("out.wav"), "--force", "--float", "--mix", "100",
                                 "--set", "duckEnabled=off", "--set", "predelay=0" };
        args.addArray (extra);
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (expectedLine)) << run.output;
        const auto out = read ("out.wav", 48000.0);
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != 0.0f || out.getSample (1, i) != 0.0f)
                return std::pair { i, out.getNumSamples() };
        return std::pair { -1, out.getNumSamples() };
    };

    const auto [plain, plainLength] = onset ({}, "Rendered");
    // Catches the -1 of a silent render, which would make the differences below meaningless.
    ASSERT_GT (plain, 0);
    // A dotted eighth is 0.75 quarters, and 0.75 * 60 / 92 = 0.4891 s.
    const auto [at92, length92] = onset ({ "--set", "predelaySync=on", "--set", "predelayNote=1/8 D", "--bpm", "92" },
                                         "pre-delay 1/8 D at 92 BPM (489.1 ms)");
    // The note is spelt differently here but reported under the same short name, and leaving out
    // --bpm exercises the default tempo: 0.75 * 0.5 s = 375 ms, or 18000 samples.
    const auto [at120, length120] = onset ({ "--set", "predelaySync=on", "--set", "predelayNote=1/8 dotted" },
                                           "pre-delay 1/8 D at 120 BPM (375.0 ms)");
    EXPECT_EQ (at92 - plain, 23478); // 48000 * 60 / 92 * 3/4 = 23478.26
    EXPECT_EQ (at120 - plain, 18000);
    // The synced predelay takes the place of the 0.2 s allowance: 2.4891 s at 48 kHz rounds up to
    // 119479 samples, after the 4800 of the input.
    EXPECT_EQ (length92, 4800 + (int) std::ceil ((2.0 + 0.75 * 60.0 / 92.0) * 48000.0));
    // The allowance stays at 0.2 s even though this render has its predelay at 0.
    EXPECT_EQ (plainLength, 4800 + (int) std::ceil (2.2 * 48000.0));
}

// Runs a table of bad command lines and checks the exit code, a fragment of the message and that
// no output appeared. In the table, code 2 goes with command lines that are wrong in themselves,
// such as an unknown option or a missing value, and code 1 with files, presets or parameter
// settings that cannot be used.
TEST_F (RenderTool, ErrorsSayWhatWasWrongAndWriteNothing)
{
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 2, 48000.0, 4800);
    // Its rate differs from the input's 48 kHz, which the case with mismatched rates needs. It
    // also serves as a key that the output must not replace.
    writeInput ("key44.wav", wav, 1, 44100.0, 4410);
    dir.getChildFile ("notes.txt").replaceWithText ("this is not audio");
    {
        // Three channels.
        juce::AudioBuffer<float> three (3, 100);
        three.clear();
        auto stream = std::make_unique<juce::FileOutputStream> (dir.getChildFile ("three.wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 3, 24, {}, 0));
        // Handed over to the writer, whose destruction at the end of this scope completes the
        // file.
        stream.release();
        writer->writeFromAudioSampleBuffer (three, 0, 100);
    }

    struct Case { juce::StringArray args; int exitCode; const char* message; };
    // The two cases with --force show that it does not extend to the files being read: neither the
    // input nor the key may be the output.
    const Case cases[] {
        { { path ("missing.wav"), path ("out.wav") }, 1, "no such file" },
        { { path ("notes.txt"), path ("out.wav") }, 1, "not an audio file" },
        { { path ("three.wav"), path ("out.wav") }, 1, "only mono and stereo" },
        { { path ("in.wav"), path ("out.wav"), "--set", "decy=3" }, 1, "did you mean 'decay'" },
        { { path ("in.wav"), path ("out.wav"), "--preset", "Vocal Plat" }, 1, "did you mean 'Vocal Plate'" },
        { { path ("in.wav"), path ("out.wav"), "--set", "decay=long" }, 1, "decay expects a number" },
        { { path ("in.wav"), path ("out.wav"), "--mix", "lots" }, 1, "mix expects a number" },
        { { path ("in.wav"), path ("out.wav"), "--set", "duckEnabled=maybe" }, 1, "expects on or off" },
        { { path ("in.wav"), path ("out.wav"), "--set", "predelaySync=sometimes" }, 1, "predelaySync expects on or off" },
        { { path ("in.wav"), path ("out.wav"), "--set", "predelayNote=1/7" }, 1, "predelayNote expects a note value (1/64, 1/32 T," },
        { { path ("in.wav"), path ("out.wav"), "--set", "predelayNot=1/8" }, 1, "'predelayNote'" },
        { { path ("in.wav"), path ("out.wav"), "--bpm", "fast" }, 2, "--bpm expects a tempo in beats per minute" },
        { { path ("in.wav"), path ("out.wav"), "--bpm", "0" }, 2, "--bpm expects" },
        { { path ("in.wav"), path ("out.wav"), "--bpm" }, 2, "--bpm needs a value" },
        { { path ("in.wav"), path ("no/such/folder/out.wav") }, 1, "does not exist" },
        { { path ("in.wav"), path ("in.wav"), "--force" }, 1, "overwrite the input" },
        { { path ("in.wav"), path ("out.wav"), "--tail", "-1" }, 2, "--tail expects" },
        { { path ("in.wav"), path ("out.wav"), "--block", "0" }, 2, "--block expects" },
        { { path ("in.wav"), path ("out.wav"), "--wet" }, 2, "unknown option '--wet'" },
        { { path ("in.wav"), path ("out.wav"), "--snapshot", path ("shot.jpg") }, 2, "PNG" },
        { { path ("in.wav"), path ("out.wav"), "--key", path ("missing.wav") }, 1, "cannot read key" },
        { { path ("in.wav"), path ("out.wav"), "--key", path ("notes.txt") }, 1, "not an audio file" },
        { { path ("in.wav"), path ("out.wav"), "--key", path ("key44.wav") }, 1, "runs at 44100 Hz but the input at 48000 Hz" },
        { { path ("in.wav"), path ("key44.wav"), "--key", path ("key44.wav"), "--force" }, 1, "overwrite the key" },
        { { path ("in.wav"), path ("out.wav"), "--key" }, 2, "--key needs a value" },
        { { path ("in.wav"), path ("out.wav"), "--preset-file", path ("missing.emberlune-preset") }, 1, "there is no such file" },
        { { path ("in.wav"), path ("out.wav"), "--preset-file", path ("notes.txt") }, 1, "cannot use the preset file" },
        { { path ("in.wav"), path ("out.wav"), "--preset", "Default", "--preset-file", path ("notes.txt") }, 2, "give one of them" },
        { { path ("in.wav"), path ("out.wav"), "--preset-file" }, 2, "--preset-file needs a value" },
        { {}, 2, "no input file given" },
        { { path ("in.wav") }, 2, "expected an input and an output file" },
    };

    // The cases share one folder, and a correct run adds nothing to it, so after the loop it holds
    // just in.wav, key44.wav, notes.txt and three.wav.
    for (const auto& c : cases)
    {
        const auto run = render (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.args.joinIntoString (" ") << "\n" << run.output;
        // Checked after each case, so a stray output is reported with the arguments that caused
        // it.
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << c.args.joinIntoString (" ");
        EXPECT_FALSE (dir.getChildFile ("shot.jpg").exists());
    }

    // Nothing but the files the test made: no temporary files left behind.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 4);
}

// The user's presets, as the plug-in saves them, in the user's data folder: found by
// name after the factory presets, listed, and read from anywhere with --preset-file.
TEST_F (RenderTool, UserPresetsAreFoundAfterTheFactoryOnesAndPresetFilesFromAnywhere)
{
    // Has to exist before the processor and the first render, so that both look for user presets
    // in the same temporary place.
    testing_helpers::TemporaryDataHome home; // the renderer inherits it
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 2, 48000.0, 9600);

    // The values are kept as text because they are used twice: converted to numbers for the
    // processor's parameters and pasted unchanged into --set options.
    const std::pair<const char*, const char*> sound[] { { ParamIDs::decay, "12" }, { ParamIDs::damping, "90" },
                                                        { ParamIDs::predelay, "150" }, { ParamIDs::highCut, "3000" } };
    {
        EmberluneAudioProcessor p;
        for (const auto& [id, value] : sound)
        {
            auto* param = p.apvts.getParameter (id);
            // The parameter takes a value from 0 to 1, so the plain setting, such as a decay of
            // 12, is converted through the parameter's own range first.
            param->setValueNotifyingHost (param->convertTo0to1 (juce::String (value).getFloatValue()));
        }
        ASSERT_TRUE (p.getPresetStore().save ("Long Dark", p.apvts, false).ok());
        EXPECT_EQ (p.getPresetStore().getFolder(), home.presetFolder());
    }
    // The text breaks off in the middle of a key, as a file cut short would.
    home.presetFolder().getChildFile ("Broken.emberlune-preset").replaceWithText ("{ \"plugin\": \"Emberlune\", \"param");
    // A file that takes a factory preset's name (the plug-in refuses such names; a file
    // copied in by hand may still have one): the factory preset wins.
    home.presetFolder().getChildFile ("vocal plate.emberlune-preset")
        .replaceWithText (home.presetFolder().getChildFile ("Long Dark.emberlune-preset").loadFileAsString());

    auto run = render ({ "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Your presets")) << run.output;
    EXPECT_TRUE (run.output.contains (home.presetFolder().getFullPathName())) << run.output;
    // The line breaks on both sides demand that the name stands alone on its line, without the
    // remark that an unusable preset carries.
    EXPECT_TRUE (run.output.contains ("\n  Long Dark\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("  Broken (unusable: the file is damaged or cut short")) << run.output;

    // The preset sounds as its settings given one by one do, whichever way it is named.
    juce::StringArray bySettings { path ("in.wav"), path ("settings.wav"), "--tail", "0" };
    // Gives the same four settings as the saved preset; whatever is not named stays at its default
    // in both.
    for (const auto& [id, value] : sound)
        bySettings.addArray ({ "--set", juce::String (id) + "=" + value });
    run = render (bySettings);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto expected = read ("settings.wav", 48000.0);

    // Lies outside the preset folder and under another name, so it can be reached by its path
    // alone.
    const auto copied = dir.getChildFile ("elsewhere/copied.emberlune-preset");
    ASSERT_TRUE (copied.getParentDirectory().createDirectory());
    ASSERT_TRUE (home.presetFolder().getChildFile ("Long Dark.emberlune-preset").copyFileTo (copied));

    // The exact name, the name in other letter case, and a path to the copy must all lead to the
    // same sound.
    for (const auto& choice : { juce::StringArray { "--preset", "Long Dark" }, juce::StringArray { "--preset", "long DARK" },
                                juce::StringArray { "--preset-file", copied.getFullPathName() } })
    {
        juce::StringArray args { path ("in.wav"), path ("preset.wav"), "--tail", "0", "--force" };
        args.addArray (choice);
        run = render (args);
        ASSERT_EQ (run.exitCode, 0) << choice.joinIntoString (" ") << "\n" << run.output;
        const auto audio = read ("preset.wav", 48000.0);
        // Equal lengths first, so the loops below stay inside both buffers.
        ASSERT_EQ (audio.getNumSamples(), expected.getNumSamples());
        // Exact equality: saving and loading the preset must not change a setting even by a
        // rounding error.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (c, i), expected.getSample (c, i)) << choice.joinIntoString (" ") << " at " << i;
    }

    // "Vocal Plate" is the factory preset, with the look-alike file there or not.
    run = render ({ path ("in.wav"), path ("factory1.wav"), "--tail", "0", "--preset", "Vocal Plate" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // With the look-alike gone, the second render can find nothing but the factory preset, which
    // makes it the yardstick for the first.
    ASSERT_TRUE (home.presetFolder().getChildFile ("vocal plate.emberlune-preset").deleteFile());
    run = render ({ path ("in.wav"), path ("factory2.wav"), "--tail", "0", "--preset", "Vocal Plate" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Reads a file as raw bytes, so the comparison covers the header as well as the samples.
    const auto bytes = [this] (const char* name)
    {
        juce::MemoryBlock data;
        dir.getChildFile (name).loadFileAsData (data);
        return data;
    };
    EXPECT_EQ (bytes ("factory1.wav"), bytes ("factory2.wav"));
    // The look-alike holds the settings of Long Dark, the sound left in preset.wav. A difference
    // shows that those settings were not used, and that equal files above do not come from presets
    // being ignored.
    EXPECT_NE (bytes ("factory1.wav"), bytes ("preset.wav"));

    // A broken one says what is wrong, and where; a mistyped one offers the user's names too.
    run = render ({ path ("in.wav"), path ("broken.wav"), "--preset", "broken" });
    // The name is typed in lower case, while the message has to show it as the file spells it.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("the preset 'Broken' cannot be used: the file is damaged or cut short")) << run.output;
    EXPECT_TRUE (run.output.contains ("Broken.emberlune-preset")) << run.output;
    EXPECT_FALSE (dir.getChildFile ("broken.wav").exists());

    // Two letters are swapped, so no preset matches, but one is close enough to be suggested.
    run = render ({ path ("in.wav"), path ("typo.wav"), "--preset", "Long Drak" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("did you mean 'Long Dark'")) << run.output;
}

// Feeds the ducker from a separate file instead of the input. A silent key must leave the reverb
// untouched, a loud one must duck it, and a key that ends early must act like one that continues
// with silence.
TEST_F (RenderTool, AKeyFileDrivesTheDucking)
{
    // Keys shorter than the input: silence follows their end.
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 2, 48000.0, 9600);
    // An amplitude of 0 turns the noise into plain silence, half as long as the input.
    writeInput ("silent.wav", wav, 1, 48000.0, 4800, 0.0f);
    writeInput ("loud.wav", wav, 2, 48000.0, 7200, 0.9f);

    // Renders in.wav to the given name and returns the printed text. The names used below are all
    // different, so --force is not needed, and float output lets the comparisons see the smallest
    // difference.
    auto renderTo = [this] (const juce::String& name, const juce::StringArray& extra)
    {
        juce::StringArray args { path ("in.wav"), path (name), "--float", "--tail", "0.5" };
        args.addArray (extra);
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return run.output;
    };

    // Keyed from silence, the loud input is not ducked at all: as with ducking off.
    const auto silent = renderTo ("keyed-silent.wav", { "--key", path ("silent.wav") });
    EXPECT_TRUE (silent.contains ("ducking keyed from silent.wav (mono)")) << silent;
    // The input is loud enough to duck itself, so 0.0 dB shows that the key has replaced it as the
    // source.
    EXPECT_TRUE (silent.contains ("most ducking applied 0.0 dB")) << silent;
    renderTo ("unducked.wav", { "--set", "duckEnabled=off" });

    const auto keyedSilent = read ("keyed-silent.wav", 48000.0);
    const auto unducked = read ("unducked.wav", 48000.0);
    // Stops here on unequal lengths, before the loops index both buffers.
    ASSERT_EQ (keyedSilent.getNumSamples(), unducked.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < unducked.getNumSamples(); ++i)
            ASSERT_EQ (keyedSilent.getSample (c, i), unducked.getSample (c, i)) << c << ":" << i;

    // A loud key ducks by the full depth.
    const auto loud = renderTo ("keyed-loud.wav", { "--key", path ("loud.wav") });
    EXPECT_TRUE (loud.contains ("ducking keyed from loud.wav (stereo)")) << loud;
    // The loud noise, with peaks near 0.9, has to bring the reduction all the way to the depth in
    // use.
    EXPECT_TRUE (loud.contains ("most ducking applied 24.0 dB")) << loud;

    // After its end the key reads as silence: the same as the key padded with silence
    // to beyond the tail.
    {
        auto padded = read ("loud.wav", 48000.0);
        // The first flag keeps the samples already there and the second zeroes the added ones. The
        // result has 57600 samples, more than the 33600 of the render (9600 plus 0.5 s), so this
        // key never ends before the output does.
        padded.setSize (2, 9600 + 48000, true, true);
        auto file = dir.getChildFile ("padded.wav");
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Ownership passes to the writer; the end of the scope then completes the file before it
        // is used as a key.
        stream.release();
        writer->writeFromAudioSampleBuffer (padded, 0, padded.getNumSamples());
    }
    renderTo ("keyed-padded.wav", { "--key", path ("padded.wav") });
    // Both renders must agree to the last bit, including the part of the input after the short
    // key's 7200 samples and the whole tail.
    const auto shortKey = read ("keyed-loud.wav", 48000.0);
    const auto paddedKey = read ("keyed-padded.wav", 48000.0);
    ASSERT_EQ (shortKey.getNumSamples(), paddedKey.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < shortKey.getNumSamples(); ++i)
            ASSERT_EQ (shortKey.getSample (c, i), paddedKey.getSample (c, i)) << c << ":" << i;
}

// Tries the same command twice on an output that already exists, first without and then with
// --force.
TEST_F (RenderTool, OverwritesOnlyWithForce)
{
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 2, 48000.0, 4800);
    // Plain text stands in for an earlier result: if it can still be read afterwards, the refused
    // render did not touch the file.
    dir.getChildFile ("out.wav").replaceWithText ("precious");

    auto run = render ({ path ("in.wav"), path ("out.wav") });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("already exists; use --force")) << run.output;
    EXPECT_EQ (dir.getChildFile ("out.wav").loadFileAsString(), "precious");

    run = render ({ path ("in.wav"), path ("out.wav"), "--force" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // The text has been replaced by readable audio, longer than the input because of the default
    // tail.
    EXPECT_GT (read ("out.wav", 48000.0).getNumSamples(), 4800);
}

// A number outside a parameter's range is moved to the nearest limit and reported, and the render
// still succeeds, unlike text that is no number at all. A decay of 50 becomes 30.00 s.
TEST_F (RenderTool, ClampsOutOfRangeValuesWithAWarning)
{
    juce::WavAudioFormat wav;
    writeInput ("in.wav", wav, 1, 48000.0, 4800);

    // Also checks by the way that a value may carry its unit and that the letter case of a factory
    // preset's name does not matter.
    const auto run = render ({ path ("in.wav"), path ("out.wav"), "--set", "decay=50", "--set", "lowCut=250 Hz",
                               "--preset", "vOcAl PlAtE", "--tail", "0" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: decay 50 is outside")) << run.output;
    EXPECT_TRUE (run.output.contains ("using 30.00 s")) << run.output;
}

// Covers the calls that need no input file. The output is read through a pipe, so it also shows
// what the renderer prints when nobody watches a terminal.
TEST_F (RenderTool, ListDemoSnapshotAndNoProgressBarWhenNotATerminal)
{
    // The version is the project's, as the plug-in's bundles and the packages carry it.
    auto run = render ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    // The macro is a string literal that the compiler joins to the program's name; trim drops the
    // line break at the end.
    EXPECT_EQ (run.output.trim(), "emberlune-render " EMBERLUNE_VERSION);

    run = render ({ "--list" });
    EXPECT_EQ (run.exitCode, 0);
    // Most entries just have to appear somewhere in the list. The two rows for the synced predelay
    // include their spacing, so a change to the column widths fails here too.
    for (auto* text : { "mix", "decay", "damping", "predelay", "diffusion", "modDepth", "modRate", "lowCut", "highCut",
                        "duckDepth", "duckThreshold", "duckAttack", "duckRelease", "duckEnabled",
                        "Default", "Gentle Piano", "Vocal Plate", "Ballad Vocal", "Acoustic Guitar",
                        "Snare Plate", "Drum Room", "Dark Hall", "Ducked Bloom", "Ambient Wash", "0.10 to 30.00",
                        "predelaySync   Pre-Delay Sync  off / on              Off",
                        "predelayNote   Pre-Delay Note  1/64 to 1/4           1/16",
                        "1/64, 1/32 T, 1/64 D, 1/32, 1/16 T, 1/32 D, 1/16, 1/8 T, 1/16 D, 1/8, 1/4 T, 1/8 D, 1/4" })
        EXPECT_TRUE (run.output.contains (text)) << text;

    // The demo lasts longer than the progress bar's threshold; standard error is a pipe.
    run = render ({ "--demo", path ("demo.wav"), "--snapshot", path ("demo.png") });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // A progress bar would leave a percentage or the start of its bar in the captured text.
    EXPECT_FALSE (run.output.contains ("%")) << run.output;
    EXPECT_FALSE (run.output.contains ("[#")) << run.output;
    EXPECT_TRUE (run.output.contains ("most ducking applied")) << run.output;
    // The demo has to show the ducking at work, so a reported maximum of 0.0 dB counts as a
    // failure.
    EXPECT_FALSE (run.output.contains ("most ducking applied 0.0 dB")) << run.output;

    const auto demo = read ("demo.wav", 48000.0);
    EXPECT_EQ (demo.getNumChannels(), 2);
    // More than eight seconds, which is 384000 samples at 48 kHz.
    EXPECT_GT (demo.getNumSamples(), 48000 * 8);
    // A file of the right length could still be silent; the peak rules that out.
    EXPECT_GT (demo.getMagnitude (0, demo.getNumSamples()), 0.1f);

    // An image that cannot be loaded comes back empty with a width and height of 0, so the size
    // checks also cover a missing or damaged file.
    const auto image = juce::ImageFileFormat::loadFrom (dir.getChildFile ("demo.png"));
    EXPECT_EQ (image.getWidth(), 720);
    EXPECT_EQ (image.getHeight(), 600);
}
