#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "TestHelpers.h"

#include "editor/EmberluneAudioProcessorEditor.h"
#include "editor/HardwareLookAndFeel.h"
#include "editor/Palette.h"
#include "editor/SectionPanel.h"
#include "presets/FactoryPresets.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

using namespace editor_testing;
using namespace testing_helpers;

namespace
{
/** Two seconds of noise bursts through the processor, the display ticking with them, so
    that it has something to show. */
void showSomeBursts (EmberluneAudioProcessor& p, EmberluneAudioProcessorEditor& e)
{
    juce::AudioBuffer<float> block (2, 1600);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < 60; ++tick)
    {
        const auto n = noise (1600, tick % 15 < 5 ? 0.5f : 0.0f, (std::uint32_t) tick + 1);
        block.copyFrom (0, 0, n.data(), 1600);
        block.copyFrom (1, 0, n.data(), 1600);
        p.processBlock (block, midi);
        e.getSpectrum().tick();
    }
    e.tick();
}
} // namespace

TEST (EditorWindow, LayoutAtTheOpeningSize)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    ASSERT_EQ (e->getWidth(), 720);
    ASSERT_EQ (e->getHeight(), 600);

    EXPECT_EQ (e->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 720, 38));
    // The preset browser: arrows round the selector, the menu; undo, redo, A/B and copy
    // at the right.
    EXPECT_EQ (e->getPreviousPresetButton().getBounds(), juce::Rectangle<int> (269, 7, 24, 24));
    EXPECT_EQ (e->getPresetBox().getBounds(), juce::Rectangle<int> (295, 7, 195, 24));
    EXPECT_EQ (e->getNextPresetButton().getBounds(), juce::Rectangle<int> (492, 7, 24, 24));
    EXPECT_EQ (e->getPresetMenuButton().getBounds(), juce::Rectangle<int> (518, 7, 26, 24));
    EXPECT_EQ (e->getPresetLabel().getBounds(), juce::Rectangle<int> (223, 7, 42, 24));
    EXPECT_EQ (e->getUndoButton().getBounds(), juce::Rectangle<int> (560, 7, 26, 24));
    EXPECT_EQ (e->getRedoButton().getBounds(), juce::Rectangle<int> (588, 7, 26, 24));
    EXPECT_EQ (e->getCompareButton().getBounds(), juce::Rectangle<int> (624, 7, 46, 24));
    EXPECT_EQ (e->getCopyButton().getBounds(), juce::Rectangle<int> (672, 7, 38, 24));
    EXPECT_EQ (e->getSpectrum().getBounds(), juce::Rectangle<int> (8, 46, 704, 260));
    EXPECT_EQ (e->getReverbPanel().getBounds(), juce::Rectangle<int> (8, 314, 488, 135));
    EXPECT_EQ (e->getModulationPanel().getBounds(), juce::Rectangle<int> (504, 314, 208, 135));
    EXPECT_EQ (e->getTonePanel().getBounds(), juce::Rectangle<int> (8, 457, 238, 135));
    EXPECT_EQ (e->getDuckingPanel().getBounds(), juce::Rectangle<int> (254, 457, 458, 135));
    EXPECT_EQ (e->getDuckSwitch().getBounds(), juce::Rectangle<int> (254, 457, 110, 24));
    EXPECT_EQ (e->getAboutPanel().getBounds(), juce::Rectangle<int> (0, 0, 720, 600));

    const auto& reverb = e->getReverbKnobs();
    ASSERT_EQ (reverb.size(), 5u);
    EXPECT_EQ (reverb[0]->caption.getBounds(), juce::Rectangle<int> (18, 344, 93, 18));
    EXPECT_EQ (reverb[0]->slider.getBounds(), juce::Rectangle<int> (21, 362, 87, 81));
    EXPECT_EQ (reverb[1]->caption.getX(), 18 + 93);

    struct Column { const Editor::KnobGroup* group; size_t count; int width; };
    for (auto c : { Column { &e->getModulationKnobs(), 2, 94 }, Column { &e->getToneKnobs(), 2, 109 },
                    Column { &e->getDuckingKnobs(), 4, 109 } })
    {
        ASSERT_EQ (c.group->size(), c.count);
        for (auto& k : *c.group)
            EXPECT_EQ (k->caption.getWidth(), c.width);
    }

    EXPECT_EQ (reverb[0]->caption.getText(), "Mix");
    EXPECT_EQ (e->getDuckingKnobs()[1]->caption.getText(), "Threshold");
}

// At every size the header's controls sit inside the bar, clear of the product name and
// of each other; the preset browser keeps to the middle where there is room.
TEST (EditorWindow, HeaderControlsFitAtEverySize)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);

    for (auto [w, h] : { std::pair { 620, 500 }, std::pair { 720, 600 }, std::pair { 1000, 700 }, std::pair { 1600, 1200 } })
    {
        e->setSize (w, h);
        const auto titleRight = e->getHeader().getTitleRight();

        std::vector<juce::Component*> row { &e->getPreviousPresetButton(), &e->getPresetBox(), &e->getNextPresetButton(),
                                            &e->getPresetMenuButton(), &e->getUndoButton(), &e->getRedoButton(),
                                            &e->getCompareButton(), &e->getCopyButton() };
        if (e->getPresetLabel().isVisible())
            row.insert (row.begin(), &e->getPresetLabel());

        for (size_t i = 0; i < row.size(); ++i)
        {
            const auto b = row[i]->getBounds();
            EXPECT_TRUE (e->getHeader().getBounds().contains (b)) << w << ": " << i;
            EXPECT_GE ((float) b.getX(), titleRight + 12.0f) << w << ": " << i;
            EXPECT_GE (b.getWidth(), 24) << w << ": " << i;
            if (i > 0)
                EXPECT_GT (b.getX(), row[i - 1]->getRight()) << w << ": " << i << " overlaps the one before";
        }

        EXPECT_GE (e->getPresetBox().getWidth(), 120) << w;
        EXPECT_EQ (e->getCopyButton().getRight(), w - 10) << w;
        EXPECT_EQ (e->getPresetLabel().isVisible(), w >= 720) << w;
    }

    // Wide open, the browser is centred in the bar.
    const auto middle = (e->getPreviousPresetButton().getX() + e->getPresetMenuButton().getRight()) / 2;
    EXPECT_NEAR (middle, 800, 2);
}

TEST (EditorWindow, SpectrumTakesTheSpareHeight)
{
    struct Case { int w, h, spectrumHeight; };
    for (auto c : { Case { 620, 500, 160 }, Case { 1600, 1200, 860 }, Case { 720, 600, 260 } })
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        e->setSize (c.w, c.h);
        EXPECT_EQ (e->getSpectrum().getHeight(), c.spectrumHeight) << c.w << "x" << c.h;
        EXPECT_EQ (e->getReverbPanel().getHeight(), 135);
        EXPECT_EQ (e->getDuckingPanel().getHeight(), 135);
        EXPECT_EQ (e->getDuckingPanel().getBottom(), c.h - 8);
    }

    // The host may not go beyond the limits.
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto* constrainer = e->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 620);
    EXPECT_EQ (constrainer->getMinimumHeight(), 500);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1600);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_TRUE (e->isResizable());
}

TEST (EditorWindow, PresetSelectorFollowsTheParameters)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& box = e->getPresetBox();

    // A fresh editor on a fresh processor shows "Default".
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), "Default");
    ASSERT_EQ (box.getNumItems(), 10);
    EXPECT_EQ (box.getItemText (2), "Vocal Plate");

    // Choosing "Vocal Plate" applies it, and the selector keeps showing it.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::predelay), 60.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::duckThreshold), -36.0f);
    e->tick();
    EXPECT_EQ (box.getText(), "Vocal Plate");

    // Mix and the switch are not part of a preset.
    knobFor (*e, "Mix", e->getReverbKnobs()).setValue (80.0, juce::sendNotificationSync);
    e->getDuckSwitch().setToggleState (false, juce::sendNotificationSync);
    e->tick();
    EXPECT_EQ (box.getText(), "Vocal Plate");
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 80.0f);
    EXPECT_EQ (getParam (p, ParamIDs::duckEnabled), 0.0f);

    // Any of its twelve knobs turned shows "Custom" on the next tick.
    knobFor (*e, "Decay", e->getReverbKnobs()).setValue (1.9, juce::sendNotificationSync);
    e->tick();
    // Nothing selected: the box paints its "Custom" text.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Custom");

    // A restored state that matches a preset shows its name without applying anything.
    EmberluneAudioProcessor source;
    applyFactoryPreset (source.apvts, getFactoryPresets()[7]);
    setParam (source, ParamIDs::mix, 12.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    e->tick();
    EXPECT_EQ (box.getText(), "Dark Hall");
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::mix), 12.0f);

    // An id outside the list changes nothing.
    const auto before = getParam (p, ParamIDs::decay);
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (getParam (p, ParamIDs::decay), before);
}

TEST (EditorWindow, ValueBoxesShowUnitsAndTakeTypedText)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);

    struct Case { const char* caption; const Editor::KnobGroup* group; const char* text; };
    for (auto c : { Case { "Decay", &e->getReverbKnobs(), "2.00 s" }, Case { "Pre-Delay", &e->getReverbKnobs(), "20.0 ms" },
                    Case { "Mix", &e->getReverbKnobs(), "30 %" }, Case { "Low Cut", &e->getToneKnobs(), "250 Hz" },
                    Case { "Threshold", &e->getDuckingKnobs(), "-40.0 dB" } })
    {
        auto* box = valueBox (knobFor (*e, c.caption, *c.group));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), c.text) << c.caption;
    }

    auto& predelay = knobFor (*e, "Pre-Delay", e->getReverbKnobs());
    auto* box = valueBox (predelay);
    box->setText ("150", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::predelay), 150.0f);
    EXPECT_EQ (box->getText(), "150.0 ms");

    // A word follows the parameter's own parsing: no leading number reads as 0.
    auto* threshold = valueBox (knobFor (*e, "Threshold", e->getDuckingKnobs()));
    threshold->setText ("loud", juce::sendNotificationSync);
    EXPECT_EQ (getParam (p, ParamIDs::duckThreshold), 0.0f);
    EXPECT_EQ (threshold->getText(), "0.0 dB");
}

TEST (EditorWindow, DuckingKnobsDimWhileDuckingIsOff)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    for (auto& k : e->getDuckingKnobs())
        EXPECT_EQ (k->slider.getAlpha(), 1.0f);

    setParam (p, ParamIDs::duckEnabled, 0.0f);
    EXPECT_FALSE (e->getDuckSwitch().getToggleState());
    e->tick();

    for (auto& k : e->getDuckingKnobs())
    {
        EXPECT_EQ (k->slider.getAlpha(), 0.4f);
        EXPECT_EQ (k->caption.getAlpha(), 0.4f);
        EXPECT_TRUE (k->slider.isEnabled());
    }
    for (auto& k : e->getReverbKnobs())
        EXPECT_EQ (k->slider.getAlpha(), 1.0f);

    // Dimmed knobs still work.
    knobFor (*e, "Depth", e->getDuckingKnobs()).setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::duckDepth), 40.0f);

    e->getDuckSwitch().setToggleState (true, juce::sendNotificationSync);
    e->tick();
    for (auto& k : e->getDuckingKnobs())
        EXPECT_EQ (k->slider.getAlpha(), 1.0f);
}

TEST (EditorWindow, LogoOpensTheAboutPanelOverEverything)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    e->setVisible (true);
    EXPECT_FALSE (e->getAboutPanel().isVisible());

    e->getHeader().mouseUp (mouseAt (e->getHeader(), 30.0f, 19.0f));
    EXPECT_TRUE (e->getAboutPanel().isVisible());

    const auto knobCentre = e->getReverbKnobs()[0]->slider.getBounds().getCentre();
    EXPECT_EQ (e->getComponentAt (knobCentre), &e->getAboutPanel());

    e->getAboutPanel().mouseUp (mouseAt (e->getAboutPanel(), 5.0f, 5.0f));
    EXPECT_FALSE (e->getAboutPanel().isVisible());
    EXPECT_EQ (e->getComponentAt (knobCentre), &e->getReverbKnobs()[0]->slider);
}

TEST (EditorWindow, HoverRepaintsKnobsAndTheSelector)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& slider = e->getReverbKnobs()[0]->slider;
    auto& repaints = countRepaints (slider);

    slider.mouseEnter (mouseAt (slider, 10.0f, 10.0f));
    EXPECT_GE (repaints.count, 1);
    const auto afterEnter = repaints.count;
    slider.mouseExit (mouseAt (slider, 10.0f, 10.0f));
    EXPECT_GT (repaints.count, afterEnter);

    auto& box = e->getPresetBox();
    auto& boxRepaints = countRepaints (box);
    box.mouseEnter (mouseAt (box, 10.0f, 10.0f));
    EXPECT_GE (boxRepaints.count, 1);
}

TEST (EditorWindow, AKnobTurnedByAutomationRepaintsItselfAloneNotItsPanel)
{
    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    auto& knob = e->getReverbKnobs()[1]->slider; // Decay
    auto& editorRepaints = countRepaints (*e);

    // A panel painted through the window counts here instead of painting itself.
    struct PaintCounter : juce::CachedComponentImage
    {
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
        bool invalidateAll() override { return false; }
        bool invalidate (const juce::Rectangle<int>&) override { return false; }
        void releaseResources() override {}
    };
    auto* panelPaints = new PaintCounter();
    e->getReverbPanel().setCachedComponentImage (panelPaints); // the panel owns it

    // The host moves Decay, as automation does. Set on the message thread, the knob
    // follows at once (from another thread, at the next turn of the message loop, where
    // the editor's own timers would repaint other things too).
    auto* decay = p.apvts.getParameter (ParamIDs::decay);
    decay->setValueNotifyingHost (0.8f);

    ASSERT_FALSE (editorRepaints.areas.isEmpty());
    EXPECT_TRUE (knob.isOpaque());
    for (const auto& area : editorRepaints.areas)
        EXPECT_TRUE (knob.getBounds().contains (area)) << area.toString() << " is more than the knob " << knob.getBounds().toString();

    // The window paints what was asked for: the knob, and nothing of the panel under it.
    juce::Image window (juce::Image::ARGB, e->getWidth(), e->getHeight(), true);
    juce::Graphics g (window);
    g.reduceClipRegion (editorRepaints.areas);
    e->paintEntireComponent (g, true);
    EXPECT_EQ (panelPaints->paints, 0);
}

TEST (EditorWindow, EditorsComeAndGoAndTheDisplayFlagFollows)
{
    EmberluneAudioProcessor p;
    for (int i = 0; i < 3; ++i)
    {
        auto e = openEditor (p);
        EXPECT_TRUE (p.analysisWanted.load());
    }
    EXPECT_FALSE (p.analysisWanted.load());
}

TEST (EditorWindow, Render)
{
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, getFactoryPresets()[2]);
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    auto e = openEditor (p);

    // A little audio so that the display has something to show.
    showSomeBursts (p, *e);

    for (auto [w, h] : { std::pair { 720, 600 }, std::pair { 620, 500 }, std::pair { 1600, 1200 } })
    {
        e->setSize (w, h);
        const auto image = render (*e);
        savePng (image, "editor-" + juce::String (w) + "x" + juce::String (h));
        EXPECT_EQ (image.getPixelAt (w / 2, h - 3), Palette::background);
    }

    // The pre-delay in time with the song, at the smallest size, where room is least.
    setParam (p, ParamIDs::predelaySync, 1.0f);
    setParam (p, ParamIDs::predelayNote, 11.0f);
    e->tick();
    e->setSize (620, 500);
    savePng (render (*e), "editor-sync-620x500");
    EXPECT_EQ (e->getPreDelayKnob().getTextFromValue (e->getPreDelayKnob().getValue()), "1/8 D");
    setParam (p, ParamIDs::predelaySync, 0.0f);
    e->tick();

    // The save dialog over the editor, with what it says to a name it refuses.
    e->setSize (720, 600);
    e->askToSavePreset();
    e->getPresetDialog().getNameField().setText ("Vocal Plate", juce::sendNotificationSync);
    e->getPresetDialog().getConfirmButton().onClick();
    ASSERT_TRUE (e->getPresetDialog().isOpen());
    const auto image = render (*e);
    savePng (image, "editor-save-dialog");
    const auto panel = e->getPresetDialog().getPanelBounds();
    EXPECT_TRUE (e->getLocalBounds().reduced (100).contains (panel));
    EXPECT_LT (brightness (image.getPixelAt (5, 100)), brightness (Palette::background) + 0.01f) << "the editor behind is dimmed";
}

TEST (EditorRenders, AtTheDesktopsScales)
{
    // The editor as a host scaled to the desktop's 125 %, 150 % and 175 % shows it, and at
    // the whole-numbered scales round them, at the opening size and the largest.
    EmberluneAudioProcessor p;
    applyFactoryPreset (p.apvts, getFactoryPresets()[2]);
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    auto e = openEditor (p);
    showSomeBursts (p, *e);

    for (auto [w, h] : { std::pair { 720, 600 }, std::pair { 1600, 1200 } })
    {
        e->setSize (w, h);
        for (auto scale : { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
        {
            const auto image = renderAtScale (*e, scale);
            savePng (image, "editor-" + juce::String (w) + "x" + juce::String (h) + "-at-" + juce::String (scale, 2));
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 3), Palette::background);
            // At every density the curves come from the display's own layer, not from the
            // framework's path drawing.
            EXPECT_TRUE (e->getSpectrum().getPlot().paintedCurvesFromLayer()) << scale;
        }
    }
}

TEST (EditorRenders, FourPanelsWithControls)
{
    HardwareLookAndFeel lnf;
    juce::Component canvas;
    canvas.setBounds (0, 0, 720, 200);

    juce::OwnedArray<SectionPanel> panels;
    juce::OwnedArray<juce::Slider> knobs;
    const char* titles[] { "Reverb", "Modulation", "Tone", "Ducking" };
    for (int i = 0; i < 4; ++i)
    {
        auto* panel = panels.add (new SectionPanel (titles[i], i == 3));
        canvas.addAndMakeVisible (panel);
        panel->setBounds (8 + i * 178, 8, 170, 184);

        for (int k = 0; k < 2; ++k)
        {
            auto* knob = knobs.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow));
            knob->setRange (0.0, 100.0, 1.0);
            knob->setValue (k == 0 ? 25.0 * (i + 1) : 0.0, juce::dontSendNotification);
            knob->setTextValueSuffix (" %");
            canvas.addAndMakeVisible (knob);
            knob->setBounds (panel->getX() + 8 + k * 80, panel->getY() + 60, 74, 96);
        }
    }

    juce::ToggleButton duckSwitch ("Ducking");
    duckSwitch.setToggleState (true, juce::dontSendNotification);
    canvas.addAndMakeVisible (duckSwitch);
    duckSwitch.setBounds (panels[3]->getSwitchBounds() + panels[3]->getPosition());

    juce::ComboBox presets;
    presets.addItem ("Vocal Plate", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    canvas.addAndMakeVisible (presets);
    presets.setBounds (196, 40, 150, 22);

    // As in the editor: the look and feel goes on once every child exists, so that the
    // value boxes are made by it.
    canvas.setLookAndFeel (&lnf);
    const auto image = render (canvas);
    savePng (image, "panels");

    // The lit LED of the ducking switch sits on the Ducking panel's title strip.
    const auto led = image.getPixelAt (panels[3]->getX() + 15, panels[3]->getY() + 12);
    EXPECT_GT (led.getRed(), 200) << led.toDisplayString (true);

    canvas.setLookAndFeel (nullptr);
}
