/*
 * Renders an audio file or the demo signal through the plug-in's processor without a host, and
 * lists what can be set. A render checks its targets, reads the input and key whole, sets the
 * channel layout, applies preset and settings, then prepares the processor and feeds it block by
 * block. Results go to temporary files that replace their targets at the end, so a failed render
 * leaves an existing output as it was. The helpers report trouble by throwing Failure, which
 * runRenderJob turns into one error line and exit code 1.
 */
#include "RenderJob.h"

#include "DemoSignal.h"

#include "editor/EmberluneAudioProcessorEditor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFileFormat.h"
#include "presets/UserPresetStore.h"
#include "processor/EmberluneAudioProcessor.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"
#include "text/Quoted.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <unistd.h>

namespace
{
// Carries a message meant for the user. It does not derive from std::exception, so a handler for
// that type would not catch it.
struct Failure
{
    juce::String message;
};

/** Names and paths in the tool's messages are quoted as a shell quotes them. */
constexpr juce::juce_wchar shellQuote = '\'';

// The text starts with its own "; " or "; did you mean", so callers append it straight to the end
// of their message.
juce::String suggestion (const juce::String& word, const juce::StringArray& candidates)
{
    const auto close = closestMatches (word, candidates);
    // With nothing close enough, the user gets the full list of candidates instead.
    if (close.isEmpty())
        return "; known: " + candidates.joinIntoString (", ");

    juce::StringArray shown;
    // closestMatches puts the best first, so cutting at three keeps the nearest.
    for (int i = 0; i < std::min (3, close.size()); ++i)
        shown.add (quoted (close[i], shellQuote));
    return "; did you mean " + shown.joinIntoString (" or ") + "?";
}

// A relative path is taken from the current folder, an absolute one is used as it is.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Finds the common reasons a write would fail before a long render starts. `what` names the file's
// role in the message.
void checkWritable (const juce::File& file, bool force, const juce::String& what)
{
    // Comes before the exists test, which is true for a folder too and would advise --force,
    // something that could not help.
    if (file.isDirectory())
        throw Failure { "cannot write " + what + " " + quoted (file.getFullPathName(), shellQuote) + ": it is a folder" };
    if (file.exists() && ! force)
        throw Failure { what + " " + quoted (file.getFullPathName(), shellQuote) + " already exists; use --force to overwrite it" };

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        throw Failure { "cannot write " + what + " " + quoted (file.getFullPathName(), shellQuote) + ": folder "
                        + quoted (folder.getFullPathName(), shellQuote) + " does not exist" };
    // The folder itself must be writable, even when replacing a file, because the result is first
    // written to a temporary file beside the target.
    if (! folder.hasWriteAccess() || (file.exists() && ! file.hasWriteAccess()))
        throw Failure { "cannot write " + what + " " + quoted (file.getFullPathName(), shellQuote) + ": permission denied" };
}

// Takes an amplitude (a peak or an RMS), not a power, hence the factor 20: 0.5 gives "-6.0 dBFS".
// Zero is handled first because its logarithm is not finite.
juce::String dbText (double linear)
{
    if (linear <= 0.0)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (linear), 1) + " dBFS";
}

juce::String noteValueList()
{
    juce::StringArray texts;
    for (const auto& note : NoteValue::all())
        texts.add (note.text);
    return texts.joinIntoString (", ");
}

/** Sets one parameter from text the way the plug-in's value boxes read it. */
void applySetting (EmberluneAudioProcessor& p, const juce::String& id, const juce::String& text, std::ostream& err)
{
    auto* param = p.apvts.getParameter (id);
    if (param == nullptr)
    {
        juce::StringArray ids;
        for (auto* known : ParamIDs::all)
            ids.add (known);
        throw Failure { "unknown parameter ID " + quoted (id, shellQuote) + suggestion (id, ids) };
    }

    // The switches and the note value are handled before the numeric path, which would refuse "on"
    // because it has no leading number.
    if (id == ParamIDs::duckEnabled || id == ParamIDs::predelaySync)
    {
        const auto t = text.trim().toLowerCase();
        const juce::StringArray on { "on", "true", "yes", "1" }, off { "off", "false", "no", "0" };
        if (! on.contains (t) && ! off.contains (t))
            throw Failure { id + " expects on or off, got " + quoted (text, shellQuote) };
        // The host-facing setter takes normalised values, where a switch is 0 or 1.
        param->setValueNotifyingHost (on.contains (t) ? 1.0f : 0.0f);
        return;
    }

    // Read as a plain number, "1/8D" would stop at the slash and count as 1, so note values are
    // looked up by their text.
    if (id == ParamIDs::predelayNote)
    {
        const auto index = NoteValue::indexOf (text.trim());
        if (index < 0)
            throw Failure { "predelayNote expects a note value (" + noteValueList() + "), got " + quoted (text, shellQuote) };
        // The index is the parameter's plain value and has to be normalised first.
        param->setValueNotifyingHost (param->convertTo0to1 ((float) index));
        return;
    }

    // Like the value boxes: a leading number, optionally followed by the unit.
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    // Unlike parseNumber, text after the number is allowed: "3.5 s" passes, "s" does not.
    if (end == utf8.c_str() || ! std::isfinite (value))
        throw Failure { id + " expects a number, got " + quoted (text, shellQuote) };

    // The parameter's own text reader supplies what is set. `value` serves just to refuse
    // non-numbers and to decide on the warning.
    const auto normalised = param->getValueForText (text);
    const auto& range = p.apvts.getParameterRange (id);
    // Out of range is a warning, not an error, and the render goes on. With a range of 0 to 100,
    // 120 warns and 100 does not. The value printed as used is read back from `normalised`, so it
    // is what the parameter gets.
    if (value < (double) range.start || value > (double) range.end)
        err << "emberlune-render: warning: " << id << " " << text << " is outside " << range.start << " to " << range.end
            << " " << param->getLabel() << "; using " << param->getText (normalised, 0) << " " << param->getLabel() << "\n";

    param->setValueNotifyingHost (normalised);
}

/** --preset or --preset-file, if given. */
void applyPreset (EmberluneAudioProcessor& p, const RenderOptions& o)
{
    if (o.presetName.isNotEmpty())
    {
        // The factory presets first, then the user's (whose names never repeat a factory
        // preset's, as the plug-in does not let them).
        const auto wanted = o.presetName.trim();
        // Collects the names passed on the way, so that a failed search can suggest from factory
        // and user presets together.
        juce::StringArray names;
        for (const auto& preset : getFactoryPresets())
        {
            names.add (preset.name);
            if (wanted.equalsIgnoreCase (preset.name))
            {
                applyFactoryPreset (p.apvts, preset);
                return;
            }
        }

        UserPresetStore store;
        // The store reads its folder on rescan, so this has to come before getPresets and find.
        store.rescan();
        for (const auto& preset : store.getPresets())
            names.add (preset.name);

        // The pointer is not owned here: `store` must stay alive, and not be rescanned, while
        // `chosen` is in use.
        const auto* chosen = store.find (wanted);
        if (chosen == nullptr)
            throw Failure { "unknown preset " + quoted (o.presetName, shellQuote) + suggestion (o.presetName, names)
                            + " (your presets are read from " + quoted (store.getFolder().getFullPathName(), shellQuote) + ")" };

        // Rescan keeps broken files in its list, so find can return one. The user then learns what
        // is wrong with the file instead of hearing that the preset is unknown.
        if (! chosen->isUsable())
            throw Failure { "the preset " + quoted (chosen->name, shellQuote) + " cannot be used: " + chosen->problem + " ("
                            + quoted (chosen->file.getFullPathName(), shellQuote) + ")" };

        applyUserPreset (p.apvts, *chosen);
    }
    else if (o.presetFile.isNotEmpty())
    {
        const auto file = resolve (o.presetFile);
        const auto preset = PresetFileFormat::read (file);

        if (! preset.isUsable())
            throw Failure { "cannot use the preset file " + quoted (file.getFullPathName(), shellQuote) + ": " + preset.problem };

        applyUserPreset (p.apvts, preset);
    }
}

// The preset goes first wherever it stood on the command line, so "--set decay=3.5 --preset NAME"
// still ends with a decay of 3.5. Settings follow in the order given, and the last one for an ID
// wins.
void applySettings (EmberluneAudioProcessor& p, const RenderOptions& o, std::ostream& err)
{
    applyPreset (p, o);

    for (const auto& [id, text] : o.settings)
        applySetting (p, id, text, err);
}

// Reads a whole file into memory, keeping its one or two channels. `sampleRate` is written once
// the file has passed the checks on its format and length.
juce::AudioBuffer<float> readInput (const juce::File& file, double& sampleRate, const juce::String& what = "input")
{
    if (! file.existsAsFile())
        throw Failure { "cannot read " + what + " " + quoted (file.getFullPathName(), shellQuote) + ": no such file" };

    // Opened once just to get the system's reason, such as a missing permission. The format
    // manager would return null for that as well, which reads below as a wrong file type.
    juce::FileInputStream probe (file);
    if (! probe.openedOk())
        throw Failure { "cannot read " + quoted (file.getFullPathName(), shellQuote) + ": " + probe.getStatus().getErrorMessage() };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw Failure { quoted (file.getFullPathName(), shellQuote) + " is not an audio file this tool reads (WAV, AIFF or FLAC)" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { quoted (file.getFullPathName(), shellQuote) + " has " + juce::String (reader->numChannels)
                        + " channels; only mono and stereo are supported" };
    // Buffer sizes and positions are ints, and the tail is added on top of the input, so the input
    // may fill half the int range: 1073741823 samples, about 6.2 hours at 48 kHz.
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
        throw Failure { quoted (file.getFullPathName(), shellQuote) + " has an unusable sample rate or length" };

    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        throw Failure { "cannot read the audio in " + quoted (file.getFullPathName(), shellQuote) };
    return audio;
}

// Paints the editor into an image of its own size, with no window on screen.
juce::Image paintEditor (juce::AudioProcessorEditor& editor)
{
    if (auto* e = dynamic_cast<EmberluneAudioProcessorEditor*> (&editor))
        e->tick(); // the preset selector shows the current settings

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

// A progress bar that redraws itself in place: the carriage return goes back to the start of the
// line, and no newline follows until finish.
class Progress
{
public:
    Progress (std::ostream& s, bool enabled) : stream (s), active (enabled) {}

    // Expects a fraction from 0 to 1. Beyond 1 the count of dots would turn negative and wrap to a
    // huge string length.
    void update (double fraction)
    {
        if (! active)
            return;
        const auto percent = (int) (fraction * 100.0);
        // Called once per block, but writes just when the whole percentage changes.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        // The bar is 30 characters wide: 50% gives 15 of them filled.
        const auto filled = percent * 30 / 100;
        stream << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (30 - filled), '.') << "] "
               << std::setw (3) << percent << "%" << std::flush;
    }

    void finish()
    {
        // Ends the bar's line if one was drawn; -1 means that none was.
        if (active && lastPercent >= 0)
            stream << "\n";
    }

private:
    std::ostream& stream;
    bool active;
    int lastPercent = -1;
};
} // namespace

void listParametersAndPresets (std::ostream& out)
{
    // A new processor, used here just to ask its parameters for their names, ranges and defaults.
    EmberluneAudioProcessor p;
    out << "Parameters (set with --set ID=VALUE, in plain units):\n";
    out << "  " << std::left << std::setw (15) << "ID" << std::setw (16) << "Name" << std::setw (22) << "Range"
        << std::setw (10) << "Default" << "Unit\n";

    for (auto* id : ParamIDs::all)
    {
        auto* param = p.apvts.getParameter (id);
        const auto isSwitch = juce::String (id) == ParamIDs::duckEnabled || juce::String (id) == ParamIDs::predelaySync;
        // Normalised 0 and 1 are the two ends of the range, shown as the parameter itself words
        // them.
        const auto rangeText = isSwitch ? juce::String ("off / on")
                                        : param->getText (0.0f, 0) + " to " + param->getText (1.0f, 0);
        // std::left stays in force, but setw applies to the next item alone, so each column sets
        // its own width.
        out << "  " << std::left << std::setw (15) << id << std::setw (16) << param->getName (100)
            << std::setw (22) << rangeText << std::setw (10) << param->getText (param->getDefaultValue(), 0)
            << param->getLabel() << "\n";
    }

    out << "\nNote values for predelayNote, timed at --bpm (120 by default): " << noteValueList() << "\n"
        << "  (T a triplet, D dotted; also as words: --set predelayNote=\"1/8 dotted\")\n";

    out << "\nFactory presets (--preset NAME; they switch predelaySync off, and leave mix and ducking on/off alone):\n";
    for (const auto& preset : getFactoryPresets())
        out << "  " << preset.name << "\n";

    // The same default folder that applyPreset searches, so the names shown are those --preset
    // looks up.
    UserPresetStore store;
    store.rescan();
    out << "\nYour presets (--preset NAME), saved from the plug-in in " << store.getFolder().getFullPathName() << ":\n";
    if (store.getPresets().empty())
        out << "  none yet\n";
    for (const auto& preset : store.getPresets())
        out << "  " << preset.name << (preset.isUsable() ? juce::String() : " (unusable: " + preset.problem + ")") << "\n";
}

// Returns the process's exit code, 0 or 1. The order matters: cheap checks and reading come first,
// the layout and settings go in before prepareToPlay, and the files are moved into place last.
int runRenderJob (const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    try
    {
        const auto outputFile = resolve (o.outputPath);
        checkWritable (outputFile, o.force, "output");

        const auto snapshotFile = o.snapshotPath.isNotEmpty() ? resolve (o.snapshotPath) : juce::File();
        if (o.snapshotPath.isNotEmpty())
            checkWritable (snapshotFile, o.force, "snapshot");

        // The demo is made at this rate. For an input file, readInput replaces it with the file's
        // own.
        double sampleRate = 48000.0;
        juce::AudioBuffer<float> input;
        juce::String sourceName;

        if (o.mode == RenderOptions::Mode::demo)
        {
            input = makeDemoSignal (sampleRate);
            sourceName = "demo signal";
        }
        else
        {
            const auto inputFile = resolve (o.inputPath);
            // Refused even with --force, which would otherwise let the render replace its own
            // source.
            if (inputFile == outputFile)
                throw Failure { "the output would overwrite the input " + quoted (inputFile.getFullPathName(), shellQuote) };
            input = readInput (inputFile, sampleRate);
            sourceName = inputFile.getFileName();
        }

        // The key is read whole before anything is written, so that a bad one leaves
        // nothing behind.
        juce::AudioBuffer<float> key;
        juce::String keyName;
        if (o.keyPath.isNotEmpty())
        {
            const auto keyFile = resolve (o.keyPath);
            if (keyFile == outputFile)
                throw Failure { "the output would overwrite the key " + quoted (keyFile.getFullPathName(), shellQuote) };
            auto keyRate = 0.0;
            key = readInput (keyFile, keyRate, "key");
            // Input and key are fed sample for sample and nothing here resamples, so the rates
            // must be equal.
            if (keyRate != sampleRate)
                throw Failure { "the key " + quoted (keyFile.getFullPathName(), shellQuote) + " runs at " + juce::String (keyRate, 0)
                                + " Hz but the input at " + juce::String (sampleRate, 0)
                                + " Hz; give a key at the input's rate" };
            keyName = keyFile.getFileName();
        }

        EmberluneAudioProcessor processor;
        const auto mono = input.getNumChannels() == 1;
        const auto keyChannels = key.getNumChannels();
        {
            auto channels = [] (int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
            // Starts from the processor's current layout, so the output bus stays as it is. Input
            // bus 0 takes the audio and bus 1 the key, or is disabled without one.
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (0) = channels (input.getNumChannels());
            if (layout.inputBuses.size() > 1)
                layout.inputBuses.getReference (1) = keyChannels > 0 ? channels (keyChannels) : juce::AudioChannelSet::disabled();
            if (! processor.setBusesLayout (layout))
                throw Failure { "the plug-in does not take this combination of input and key channels" };
        }

        // Done before prepareToPlay and before the tail length is asked for, so both see the
        // chosen values.
        applySettings (processor, o, err);

        const auto block = o.blockSize;
        // A host normally gives the processor its rate and block size, and prepareToPlay does not
        // store them by itself.
        processor.setRateAndBufferSizeDetails (sampleRate, block);
        processor.prepareToPlay (sampleRate, block);

        // The song's tempo, as a host's transport tells it: stopped, so that the
        // modulation runs as it does without a host.
        struct TempoOnly : juce::AudioPlayHead
        {
            double bpm = 120.0;
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm (bpm);
                info.setIsPlaying (false);
                return info;
            }
        } tempo;
        tempo.bpm = o.bpm;
        // The processor keeps a bare pointer, so `tempo` has to live until the last processBlock.
        processor.setPlayHead (&tempo);

        const auto tailSeconds = o.tailSeconds.value_or (processor.getTailLengthSeconds (o.bpm));
        const auto inputLength = input.getNumSamples();
        // Rounded up to whole samples: 1.00001 s at 48 kHz is 48000.48, which becomes 48001.
        const auto tailLength = (int) std::ceil (tailSeconds * sampleRate);
        const auto totalLength = inputLength + tailLength;

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        // Stays null without a snapshot, which switches off the ticking in the loop. It points
        // into `editor`.
        SpectrumDisplay* display = nullptr;
        if (o.snapshotPath.isNotEmpty())
        {
            editor.reset (processor.createEditor());
            if (auto* e = dynamic_cast<EmberluneAudioProcessorEditor*> (editor.get()))
                display = &e->getSpectrum();
        }

        // A temporary file beside the target. Its destructor deletes it, so leaving through a
        // Failure cleans up and leaves the old output whole.
        juce::TemporaryFile temp (outputFile);
        std::unique_ptr<juce::AudioFormatWriter> writer;
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
            if (! stream->openedOk())
                throw Failure { "cannot write output " + quoted (outputFile.getFullPathName(), shellQuote) + ": "
                                + stream->getStatus().getErrorMessage() };

            juce::WavAudioFormat wav;
            // The writer takes over the stream if it is created. On null the stream still belongs
            // to the unique_ptr, which closes it, so release must wait until after the check.
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, o.floatOutput ? 32 : 24, {}, 0));
            if (writer == nullptr)
                throw Failure { "cannot write a WAV file at " + juce::String (sampleRate) + " Hz" };
            stream.release(); // the writer owns it now
        }

        // The bar appears when stderr is a terminal and the input is longer than 5 seconds (240000
        // samples at 48 kHz), so redirected output stays free of it.
        Progress progress (err, isatty (STDERR_FILENO) != 0 && inputLength > (int) (sampleRate * 5.0));
        // The input's channels, then the key's, and at least the two output channels.
        const auto keyFirstChannel = input.getNumChannels();
        // The order follows the input buses. Mono input with a stereo key needs 3 channels, the
        // key in 1 and 2; mono without a key still needs 2 for the output.
        juce::AudioBuffer<float> buffer (std::max (2, keyFirstChannel + keyChannels), block);
        juce::MidiBuffer midi;
        double inPeak = 0.0, inSquares = 0.0, outPeak = 0.0, outSquares = 0.0;
        float mostDucking = 0.0f;
        // About 30 display ticks per second of audio, not of elapsed time. At 48 kHz that is 1600
        // samples, so blocks of 512 tick on every fourth, at 2048.
        const auto ticksEvery = std::max (1, (int) (sampleRate / 30.0));
        juce::Image snapshot;
        int sinceTick = 0;

        const auto started = std::chrono::steady_clock::now();

        for (int start = 0; start < totalLength; start += block)
        {
            const auto n = std::min (block, totalLength - start);
            // How much of this block the input still covers. With 1000 samples and blocks of 512,
            // the second block gets 488; in the tail the difference is negative and is limited to
            // 0.
            const auto fromInput = juce::jlimit (0, n, inputLength - start);
            // Shrinks for a short last block without reallocating. The clear that follows matters
            // because the buffer still holds the previous block's output.
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();

            // A key shorter than the input reads as silence after its end, and so does
            // the tail.
            const auto fromKey = juce::jlimit (0, n, std::min (inputLength, key.getNumSamples()) - start);
            // A key longer than the input is cut where the input ends, so it does not duck the
            // tail.
            for (int c = 0; c < keyChannels && fromKey > 0; ++c)
                buffer.copyFrom (keyFirstChannel + c, 0, key, c, start, fromKey);

            for (int c = 0; c < input.getNumChannels(); ++c)
            {
                // In the tail `start` lies past the end of the input, which copyFrom does not
                // accept as a position even for zero samples.
                if (fromInput > 0)
                    buffer.copyFrom (c, 0, input, c, start, fromInput);

                for (int i = 0; i < fromInput; ++i)
                {
                    // Measured before processBlock, which overwrites these channels with its
                    // output.
                    const auto s = (double) buffer.getSample (c, i);
                    inPeak = std::max (inPeak, std::abs (s));
                    inSquares += s * s;
                }
            }

            processor.processBlock (buffer, midi);
            mostDucking = std::max (mostDucking, processor.duckingDb.load());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto s = (double) buffer.getSample (c, i);
                    outPeak = std::max (outPeak, std::abs (s));
                    outSquares += s * s;
                }

            // A view of the first two channels without copying, which keeps the key's channels out
            // of the file.
            const juce::AudioBuffer<float> output (buffer.getArrayOfWritePointers(), 2, n);
            if (! writer->writeFromAudioSampleBuffer (output, 0, n))
                throw Failure { "writing " + quoted (outputFile.getFullPathName(), shellQuote) + " failed (disk full?)" };

            if (display != nullptr && (sinceTick += n) >= ticksEvery)
            {
                sinceTick = 0;
                display->tick();
            }

            // The picture is taken where the input ends, while the music still plays,
            // rather than after the tail has died away.
            if (editor != nullptr && snapshot.isNull() && start + n >= inputLength)
                snapshot = paintEditor (*editor);

            progress.update ((double) (start + n) / (double) totalLength);
        }

        progress.finish();
        // Destroying the writer completes the WAV header and closes the file, which has to happen
        // before the file is moved into place.
        writer.reset();

        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        if (editor != nullptr)
        {
            // The loop takes no picture when there is nothing to render, as with an empty input
            // and no tail, so one is painted here.
            const auto image = snapshot.isNull() ? paintEditor (*editor) : snapshot;
            juce::TemporaryFile snapshotTemp (snapshotFile);
            {
                juce::FileOutputStream pngStream (snapshotTemp.getFile());
                juce::PNGImageFormat png;
                if (! pngStream.openedOk() || ! png.writeImageToStream (image, pngStream))
                    throw Failure { "cannot write snapshot " + quoted (snapshotFile.getFullPathName(), shellQuote) };
            }
            // The inner block above has closed the stream by now. The snapshot is moved before the
            // audio, so a failure here leaves the existing output untouched.
            if (! snapshotTemp.overwriteTargetFileWithTemporary())
                throw Failure { "cannot write snapshot " + quoted (snapshotFile.getFullPathName(), shellQuote) };
        }

        if (! temp.overwriteTargetFileWithTemporary())
            throw Failure { "cannot write output " + quoted (outputFile.getFullPathName(), shellQuote) };

        // Counts samples over all channels, as the sums of squares do: one second of stereo at 48
        // kHz is 96000. An empty input gives 0, which the report guards against before dividing.
        const auto inCount = (double) inputLength * input.getNumChannels();
        const auto outCount = (double) totalLength * 2.0;
        const auto audioSeconds = (double) totalLength / sampleRate;

        out << "Rendered " << sourceName << " -> " << outputFile.getFullPathName() << "\n"
            << "  " << juce::String (sampleRate, 0) << " Hz, " << (mono ? "mono" : "stereo") << " in, stereo out, "
            << (o.floatOutput ? "32-bit float" : "24-bit") << ", " << juce::String (audioSeconds, 2) << " s ("
            << juce::String ((double) tailLength / sampleRate, 2) << " s of tail)\n"
            << "  input   peak " << dbText (inPeak) << ", RMS " << dbText (inCount > 0 ? std::sqrt (inSquares / inCount) : 0.0) << "\n"
            << "  output  peak " << dbText (outPeak) << ", RMS " << dbText (outCount > 0 ? std::sqrt (outSquares / outCount) : 0.0) << "\n"
            << "  most ducking applied " << juce::String (mostDucking, 1) << " dB\n"
            << "  took " << juce::String (elapsed, 2) << " s, " << juce::String (elapsed > 0 ? audioSeconds / elapsed : 0.0, 1)
            << "x real time\n";

        // Raw parameter values are plain floats: a switch is 0 or 1, and the note is its index in
        // NoteValue.
        if (processor.apvts.getRawParameterValue (ParamIDs::predelaySync)->load() > 0.5f)
        {
            const auto& note = NoteValue::at ((int) processor.apvts.getRawParameterValue (ParamIDs::predelayNote)->load());
            // A whole tempo prints without decimals, "120"; otherwise it has two, "92.50". The
            // delay is capped at the engine's longest synced pre-delay, converted to milliseconds.
            out << "  pre-delay " << note.text << " at " << juce::String (o.bpm, o.bpm == std::round (o.bpm) ? 0 : 2)
                << " BPM (" << juce::String (note.delayMilliseconds (o.bpm, 1000.0 * ReverbEngine::maxSyncedPreDelaySeconds), 1)
                << " ms)\n";
        }

        if (keyName.isNotEmpty())
            out << "  ducking keyed from " << keyName << " (" << (keyChannels == 1 ? "mono" : "stereo") << ")\n";

        if (editor != nullptr)
            out << "  editor snapshot -> " << snapshotFile.getFullPathName() << "\n";

        return 0;
    }
    catch (const Failure& f)
    {
        // By now unwinding has destroyed the temporary files, so the message is what remains of
        // the failed run.
        err << "emberlune-render: error: " << f.message << "\n";
        return 1;
    }
}
