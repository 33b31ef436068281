#pragma once

#include "editor/spectrum/LevelMeter.h"
#include "editor/spectrum/SpectrumAnalyser.h"
#include "editor/spectrum/SpectrumPlot.h"
#include "processor/EmberluneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Shows what the ducking does: the spectrum of the reverb before the ducking gain
    against the spectrum as heard, with an input meter (threshold marked) and a ducking
    meter. Runs on the message thread: 30 times a second (the editor's clock calls
    frame()), a frame drains the processor's analysis FIFO, and an idle display stops
    repainting.

    Its parts each do one job: the analyser works out the spectra from the processor's
    samples, the plot draws them as curves over the still picture (see SpectrumPlot), and
    each meter shows its level (see LevelMeter). The display lays them out, draws the
    still picture (with the legend), feeds the parts at each frame and decides whether a
    frame repaints everything, only what moved, or nothing. */
class SpectrumDisplay : public juce::Component
{
public:
    explicit SpectrumDisplay (EmberluneAudioProcessor& p);
    ~SpectrumDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One frame as the editor's clock runs it, 30 times a second: while the display can
        be seen, a tick, and what it repainted put on screen at once. */
    void frame();

    /** One frame: drains the analysis FIFO, moves the spectra and meters, and repaints
        what moved. Public so that tests and the renderer can drive the display without a
        screen. */
    void tick();

    /** Where everything goes for the given bounds. */
    struct Layout
    {
        juce::Rectangle<float> legendRow, scaleArea, plot, labelStrip, inputArea, duckingArea;
    };
    static Layout computeLayout (juce::Rectangle<float> bounds);

    /** How many frames the display has run. */
    int getFrameCount() const noexcept { return frames; }

    /** The level meter shows what drives the ducker: the input, or the sidechain key. */
    juce::String getInputCaption() const { return keyCaption ? "Key" : "Input"; }

    const SpectrumAnalyser& getAnalyser() const noexcept { return analyser; }
    SpectrumPlot& getPlot() noexcept                     { return plot; }
    const LevelMeter& getInputMeter() const noexcept     { return inputMeter; }
    const LevelMeter& getDuckingMeter() const noexcept   { return duckingMeter; }

private:
    /** Everything that never moves: the screen, the plot's well, grid and scales, the
        meters' frames and the legend. */
    void drawStillPicture (juce::Graphics&) const;
    static void drawLegendItem (juce::Graphics&, juce::Rectangle<float>& row, juce::Colour, const juce::String& text);
    void repaintWhatMoved (bool everything);

    /** Whether the display can be seen, asked at each frame: while it cannot (the host
        has hidden the window), the audio thread stops feeding it and it analyses and
        paints nothing; shown again, it starts afresh. */
    bool followScreen();

    EmberluneAudioProcessor& processor;
    std::atomic<float>* thresholdParam;
    std::atomic<float>* enabledParam;

    SpectrumAnalyser analyser;
    SpectrumPlot plot { *this, [this] (juce::Graphics& g) { drawStillPicture (g); } };
    LevelMeter inputMeter { LevelMeter::Kind::level, { thresholdParam, enabledParam } };
    LevelMeter duckingMeter { LevelMeter::Kind::reduction };
    Layout layout;

    // What a frame compares with the last to know that something moved.
    float lastThreshold;
    bool lastEnabled;
    bool keyCaption = false;
    bool wasSilent = false;
    int frames = 0;
    bool onScreen = true;

    /** The level meter's caption as the still layer shows it (or is about to, once
        forgotten). */
    bool captionInStillLayer = false;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumDisplay)
};
