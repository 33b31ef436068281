// Makes what the user's manual is built from, out of the product itself, so that the
// manual cannot drift from it:
//   emberlune-manual-assets OUT_DIR
// writes into OUT_DIR
//   parameters.json   every parameter as the plug-in defines it: ID, name, range, default,
//                     unit, what its tooltip says (and the note values of the pre-delay)
//   presets.json      the factory presets, their settings as the plug-in shows them, and
//                     the files of their impulse responses below
//   preset-N.f32      the impulse response of preset N through the real processor (Mix
//                     100 %, ducking off): stereo, 32-bit float, interleaved, 48 kHz
//   ducking.csv       the demo signal through the processor with ducking at work, every
//                     10 ms: the level that drives the ducker and the reverb's gain
//   ducking.json      the settings that plot was made with
//   editor.png, editor-callouts.png, header.png, spectrum.png, panel-*.png, sync.png
//                     the real editor, painted headless at twice its size, whole, with
//                     numbered callouts, and in parts
//   callouts.json     what each numbered callout points at
// Exits non-zero, saying why, when it cannot write them.
//   emberlune-manual-assets --check-picture FILE.png
// checks that a picture of the editor kept elsewhere (the README's) still shows it as it
// is, and exits non-zero, saying how far it is off, when it does not.
#include "editor/EmberluneAudioProcessorEditor.h"
#include "presets/FactoryPresets.h"
#include "processor/ControlDescriptions.h"
#include "processor/EmberluneAudioProcessor.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"
#include "render/DemoSignal.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr float pictureScale = 2.0f;

struct Failure
{
    juce::String message;
};

void writeText (const juce::File& file, const juce::String& text)
{
    if (! file.replaceWithText (text, false, false, "\n"))
        throw Failure { "cannot write " + file.getFullPathName() };
}

void writePng (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        throw Failure { "cannot write " + file.getFullPathName() };
}

void setPlain (EmberluneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::var describeParameters (EmberluneAudioProcessor& p)
{
    juce::Array<juce::var> list;
    for (const auto* id : ParamIDs::all)
    {
        auto* param = p.apvts.getParameter (id);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", id);
        entry->setProperty ("name", param->getName (100));
        entry->setProperty ("unit", param->getLabel());
        const auto kind = dynamic_cast<juce::AudioParameterBool*> (param) != nullptr     ? "switch"
                        : dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr ? "choice"
                                                                                        : "number";
        entry->setProperty ("kind", kind);
        entry->setProperty ("minimum", param->getText (0.0f, 0));
        entry->setProperty ("maximum", param->getText (1.0f, 0));
        entry->setProperty ("default", param->getText (param->getDefaultValue(), 0));
        entry->setProperty ("versionHint", param->getVersionHint());
        // What the control's tooltip says it does to the sound.
        entry->setProperty ("description", ControlDescriptions::describe (id));
        list.add (entry);
    }

    juce::Array<juce::var> notes;
    for (const auto& note : NoteValue::all())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("text", note.text);
        entry->setProperty ("words", note.spokenText);
        entry->setProperty ("quarterNotes", note.quarterNotes());
        notes.add (entry);
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("parameters", list);
    root->setProperty ("notes", notes);
    root->setProperty ("fallbackBpm", NoteValue::fallbackBpm);
    root->setProperty ("maxSyncedPreDelaySeconds", ReverbEngine::maxSyncedPreDelaySeconds);
    return root;
}

/** A preset's impulse response through the processor: a click at Mix 100 %, ducking off
    (ducking follows the input, and an impulse has none to speak of), long enough for the
    tail to sink far below hearing. */
juce::AudioBuffer<float> impulseResponse (const FactoryPreset& preset)
{
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, preset);
    setPlain (p, ParamIDs::mix, 100.0f);
    setPlain (p, ParamIDs::duckEnabled, 0.0f);
    p.prepareToPlay (rate, 512);

    const auto seconds = std::min (30.0, 1.5 * (double) preset.decay + 1.0);
    juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    audio.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, std::min (512, audio.getNumSamples() - start));
        p.processBlock (view, midi);
    }
    return audio;
}

void writeInterleaved (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        throw Failure { "cannot write " + file.getFullPathName() };
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            out.writeFloat (audio.getSample (c, i)); // little-endian
    if (out.getStatus().failed())
        throw Failure { "cannot write " + file.getFullPathName() };
}

juce::var describePresets (const juce::File& folder)
{
    EmberluneAudioProcessor shown;
    juce::Array<juce::var> list;
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        applyFactoryPreset (shown.apvts, preset);

        juce::Array<juce::var> values;
        for (const auto& [id, value] : preset.values())
        {
            auto* param = shown.apvts.getParameter (id);
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", id);
            entry->setProperty ("name", param->getName (100));
            entry->setProperty ("text", param->getCurrentValueAsText());
            entry->setProperty ("unit", param->getLabel());
            values.add (entry);
        }

        const auto file = "preset-" + juce::String ((int) i) + ".f32";
        writeInterleaved (folder.getChildFile (file), impulseResponse (preset));

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", preset.name);
        entry->setProperty ("values", values);
        entry->setProperty ("decaySeconds", preset.decay);
        entry->setProperty ("impulseResponse", file);
        entry->setProperty ("rate", rate);
        list.add (entry);
    }
    return list;
}

/** The demo signal through "Vocal Plate" with ducking at work: what drives the ducker
    and how far the reverb is turned down, every 10 ms. The threshold sits above the demo's
    sustained tone and below its hits, and the depth is deeper than the preset's, so that
    the picture shows each hit pull the reverb down and the release bring it back. */
void writeDucking (const juce::File& folder)
{
    const auto& preset = getFactoryPresets()[2];
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, preset);
    setPlain (p, ParamIDs::duckThreshold, -15.0f);
    setPlain (p, ParamIDs::duckDepth, 18.0f);
    p.prepareToPlay (rate, 480);

    auto input = makeDemoSignal (rate);
    juce::StringArray lines { "seconds,input_db,gain_db" };
    juce::MidiBuffer midi;
    for (int start = 0; start + 480 <= input.getNumSamples(); start += 480)
    {
        juce::AudioBuffer<float> block (2, 480);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), start, 480);
        p.processBlock (block, midi);
        const auto peak = p.inputPeak.exchange (0.0f);
        const auto inputDb = peak > 0.0f ? std::max (-100.0, 20.0 * std::log10 ((double) peak)) : -100.0;
        lines.add (juce::String ((double) (start + 480) / rate, 3) + "," + juce::String (inputDb, 2) + ","
                   + juce::String (-(double) p.duckingDb.load(), 2));
    }
    writeText (folder.getChildFile ("ducking.csv"), lines.joinIntoString ("\n") + "\n");

    auto* settings = new juce::DynamicObject();
    settings->setProperty ("preset", preset.name);
    for (const auto* id : { ParamIDs::duckDepth, ParamIDs::duckThreshold, ParamIDs::duckAttack, ParamIDs::duckRelease })
    {
        auto* param = p.apvts.getParameter (id);
        settings->setProperty (id, param->getCurrentValueAsText() + " " + param->getLabel());
    }
    settings->setProperty ("thresholdDb", p.apvts.getRawParameterValue (ParamIDs::duckThreshold)->load());
    writeText (folder.getChildFile ("ducking.json"), juce::JSON::toString (juce::var (settings)));
}

juce::Image paintAtScale (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * pictureScale),
                       juce::roundToInt ((float) c.getHeight() * pictureScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pictureScale));
    c.paintEntireComponent (g, true);
    return image;
}

juce::Image crop (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage ((area.toFloat() * pictureScale).getSmallestIntegerContainer()).createCopy();
}

void writeEditorPictures (const juce::File& folder)
{
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, getFactoryPresets()[2]);
    p.setRateAndBufferSizeDetails (rate, 1600);
    p.prepareToPlay (rate, 1600);
    std::unique_ptr<juce::AudioProcessorEditor> created (p.createEditor());
    auto* editor = dynamic_cast<EmberluneAudioProcessorEditor*> (created.get());
    if (editor == nullptr)
        throw Failure { "the plug-in made no editor of its own" };
    editor->setSize (EmberluneAudioProcessorEditor::defaultWidth, EmberluneAudioProcessorEditor::defaultHeight);

    // Two seconds of the demo signal, so that the spectrum and the meters show it, as the
    // display sees it at thirty frames a second.
    const auto demo = makeDemoSignal (rate);
    juce::MidiBuffer midi;
    for (int start = 0; start + 1600 <= std::min (demo.getNumSamples(), (int) (2.2 * rate)); start += 1600)
    {
        juce::AudioBuffer<float> block (2, 1600);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, demo, std::min (c, demo.getNumChannels() - 1), start, 1600);
        p.processBlock (block, midi);
        editor->getSpectrum().tick();
    }
    editor->tick();

    const auto whole = paintAtScale (*editor);
    writePng (folder.getChildFile ("editor.png"), whole);
    writePng (folder.getChildFile ("header.png"), crop (whole, editor->getHeader().getBounds()));
    writePng (folder.getChildFile ("spectrum.png"), crop (whole, editor->getSpectrum().getBounds()));
    for (auto [panel, name] : { std::pair { &editor->getReverbPanel(), "reverb" }, { &editor->getModulationPanel(), "modulation" },
                                { &editor->getTonePanel(), "tone" }, { &editor->getDuckingPanel(), "ducking" } })
        writePng (folder.getChildFile ("panel-" + juce::String (name) + ".png"), crop (whole, panel->getBounds()));

    // The numbered callouts: a circle by each part, its number in it.
    const auto spectrumBounds = editor->getSpectrum().getBounds();
    const auto layout = SpectrumDisplay::computeLayout (editor->getSpectrum().getLocalBounds().toFloat());
    const auto inSpectrum = [&] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer() + spectrumBounds.getPosition(); };
    // Each circle goes where it covers the least of what it names: under a header
    // control, above a meter, at the right end of a panel's title strip, beside the
    // sync switch's word, inside the plot's corner.
    enum class Place { below, above, stripEnd, after, inside };
    struct Callout { juce::Rectangle<int> target; Place place; const char* label; };
    const auto& header = editor->getHeader();
    const Callout callouts[] {
        { header.getLogoBounds().getSmallestIntegerContainer(), Place::below, "The maker's logo: opens the About panel" },
        { editor->getPreviousPresetButton().getBounds(), Place::below, "Previous and next preset" },
        { editor->getPresetBox().getBounds(), Place::below, "The preset selector" },
        { editor->getPresetMenuButton().getBounds(), Place::below, "The preset menu: save, rename, delete, the preset folder, the manual" },
        { editor->getUndoButton().getBounds().getUnion (editor->getRedoButton().getBounds()), Place::below, "Undo and redo" },
        { editor->getCompareButton().getBounds().getUnion (editor->getCopyButton().getBounds()), Place::below, "A/B compare, and copy to the other slot" },
        { inSpectrum (layout.plot), Place::inside, "The spectrum: the reverb without ducking (grey) and as heard (blue)" },
        { inSpectrum (layout.inputArea), Place::above, "The input meter, with the ducking threshold's marker" },
        { inSpectrum (layout.duckingArea), Place::above, "The ducking meter: how far the reverb is turned down" },
        { editor->getReverbPanel().getBounds(), Place::stripEnd, "The Reverb panel" },
        { editor->getSyncSwitch().getBounds(), Place::after, "Sync: the pre-delay in time with the song" },
        { editor->getModulationPanel().getBounds(), Place::stripEnd, "The Modulation panel" },
        { editor->getTonePanel().getBounds(), Place::stripEnd, "The Tone panel" },
        { editor->getDuckingPanel().getBounds(), Place::stripEnd, "The Ducking panel, with its switch" },
    };

    auto marked = whole.createCopy();
    {
        juce::Graphics g (marked);
        g.addTransform (juce::AffineTransform::scale (pictureScale));
        int number = 0;
        for (const auto& c : callouts)
        {
            ++number;
            const auto t = c.target.toFloat();
            const auto centre = [&]
            {
                switch (c.place)
                {
                    case Place::below:    return juce::Point<float> (t.getCentreX(), (float) header.getBottom() + 1.0f);
                    case Place::above:    return juce::Point<float> (t.getCentreX(), t.getY() - 11.0f);
                    case Place::stripEnd: return juce::Point<float> (t.getRight() - 16.0f, t.getY() + (float) SectionPanel::titleHeight / 2.0f);
                    case Place::after:    return juce::Point<float> (t.getRight() + 4.0f, t.getCentreY());
                    case Place::inside:   break;
                }
                return juce::Point<float> (t.getX() + 12.0f, t.getY() + 12.0f);
            }();
            const auto circle = juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre);
            g.setColour (juce::Colour (0xfff2b233));
            g.fillEllipse (circle);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawEllipse (circle, 1.2f);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (juce::String (number), circle, juce::Justification::centred, false);
        }
    }
    writePng (folder.getChildFile ("editor-callouts.png"), marked);

    juce::Array<juce::var> labels;
    for (const auto& c : callouts)
        labels.add (c.label);
    writeText (folder.getChildFile ("callouts.json"), juce::JSON::toString (labels));

    // The Reverb panel with the pre-delay on a dotted eighth.
    setPlain (p, ParamIDs::predelaySync, 1.0f);
    setPlain (p, ParamIDs::predelayNote, 11.0f);
    editor->tick();
    writePng (folder.getChildFile ("sync.png"), crop (paintAtScale (*editor), editor->getReverbPanel().getBounds()));
}
} // namespace

/** Whether a picture of the editor kept elsewhere (the README's) still shows the editor
    as the product paints it: the same size, and every pixel within a few steps of it but
    for a few, which anti-aliasing on another machine's fonts may explain. */
int checkPicture (const juce::File& kept)
{
    const auto folder = juce::File::createTempFile ("emberlune-pictures");
    if (! folder.createDirectory())
        throw Failure { "cannot make a folder for the pictures" };
    juce::Image now;
    try
    {
        writeEditorPictures (folder);
        now = juce::ImageFileFormat::loadFrom (folder.getChildFile ("editor.png"));
    }
    catch (...)
    {
        folder.deleteRecursively();
        throw;
    }
    folder.deleteRecursively();
    const auto was = juce::ImageFileFormat::loadFrom (kept);

    if (was.isNull())
        throw Failure { "cannot read the picture " + kept.getFullPathName() };
    if (was.getBounds() != now.getBounds())
        throw Failure { kept.getFullPathName() + " is " + juce::String (was.getWidth()) + "x" + juce::String (was.getHeight())
                        + ", the editor's picture " + juce::String (now.getWidth()) + "x" + juce::String (now.getHeight()) };

    int differing = 0;
    for (int y = 0; y < now.getHeight(); ++y)
        for (int x = 0; x < now.getWidth(); ++x)
        {
            const auto a = now.getPixelAt (x, y), b = was.getPixelAt (x, y);
            if (std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                            std::abs (a.getBlue() - b.getBlue()) }) > 24)
                ++differing;
        }

    const auto allowed = now.getWidth() * now.getHeight() / 200;
    if (differing > allowed)
        throw Failure { kept.getFullPathName() + " no longer shows the editor as it is: " + juce::String (differing)
                        + " pixels differ (at most " + juce::String (allowed) + " may); make it anew with "
                          "emberlune-manual-assets and copy its editor.png there" };

    std::cout << kept.getFileName() << " shows the editor as it is (" << differing << " pixels differ by more than 24 steps)\n";
    return 0;
}

int main (int argc, char** argv)
{
   #ifdef EMBERLUNE_PICTURE_FONT_DIR
    // The pictures are drawn in the face chosen for them, whatever fonts the machine has,
    // so that they are the same on every machine (JUCE reads this when it first needs a
    // font).
    setenv ("JUCE_FONT_PATH", EMBERLUNE_PICTURE_FONT_DIR, 1);
   #endif
    juce::ScopedJuceInitialiser_GUI gui;

    const auto usage = "usage: emberlune-manual-assets OUT_DIR\n"
                       "       emberlune-manual-assets --check-picture FILE.png\n";
    const auto checking = argc == 3 && juce::String (argv[1]) == "--check-picture";
    if (argc != 2 && ! checking)
    {
        std::cerr << usage;
        return 2;
    }

    try
    {
        if (checking)
            return checkPicture (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        if (const auto made = folder.createDirectory(); made.failed())
            throw Failure { "cannot make " + folder.getFullPathName() + ": " + made.getErrorMessage() };

        {
            EmberluneAudioProcessor p;
            writeText (folder.getChildFile ("parameters.json"), juce::JSON::toString (describeParameters (p)));
        }
        writeText (folder.getChildFile ("presets.json"), juce::JSON::toString (describePresets (folder)));
        writeDucking (folder);
        writeEditorPictures (folder);
        std::cout << "manual assets in " << folder.getFullPathName() << "\n";
        return 0;
    }
    catch (const Failure& f)
    {
        std::cerr << "emberlune-manual-assets: " << f.message << "\n";
        return 1;
    }
}
