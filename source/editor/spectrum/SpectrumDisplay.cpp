#include "editor/spectrum/SpectrumDisplay.h"

#include "editor/FrameClock.h"
#include "editor/HardwareLookAndFeel.h"
#include "editor/JuceCompat.h"
#include "editor/Palette.h"
#include "editor/TextFit.h"
#include "editor/WindowVisibility.h"

#include "processor/ParamIDs.h"

namespace
{
// The layout, from the display's edges in: the legend along the top, the two meters at
// the right, and the plot with its decibel scale to its left and its frequency scale
// below.
constexpr float marginX = 8.0f, marginY = 6.0f;
constexpr float legendHeight = 18.0f, legendGap = 4.0f;
constexpr float meterWidth = 56.0f, meterGap = 6.0f;
constexpr float scaleWidth = 30.0f, labelStripHeight = 16.0f;

// A legend item: a swatch of the curve's colour, then its name.
constexpr float legendFontHeight = 12.0f;
constexpr float swatchWidth = 14.0f, swatchHeight = 3.0f, swatchGap = 6.0f, legendTextWidth = 150.0f;
} // namespace

SpectrumDisplay::SpectrumDisplay (EmberluneAudioProcessor& p)
    : processor (p),
      thresholdParam (p.apvts.getRawParameterValue (ParamIDs::duckThreshold)),
      enabledParam (p.apvts.getRawParameterValue (ParamIDs::duckEnabled)),
      lastThreshold (thresholdParam->load()),
      lastEnabled (enabledParam->load() > 0.5f)
{
    setTitle ("Spectrum");
    setDescription ("The reverb's spectrum without ducking (grey) and as heard (blue), "
                    "with meters of the input level against the ducking threshold and of the ducking.");

    // Everything it covers, it paints: nothing behind it needs painting first.
    setOpaque (true);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (duckingMeter);

    // Only now that every buffer exists may the audio thread start feeding us.
    processor.analysisWanted.store (true);
}

std::unique_ptr<juce::AccessibilityHandler> SpectrumDisplay::createAccessibilityHandler()
{
    // A picture to a screen reader: announced by its title and description.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

SpectrumDisplay::~SpectrumDisplay()
{
    processor.analysisWanted.store (false);
}

//==============================================================================
bool SpectrumDisplay::followScreen()
{
    const auto seen = WindowVisibility::isOnScreen (*this);
    if (seen == onScreen)
        return seen;

    onScreen = seen;
    if (seen)
    {
        // What waited in the FIFO from before the window was hidden is old news.
        auto& fifo = processor.analysisFifo.fifo;
        { const auto discarded = fifo.read (fifo.getNumReady()); }
        processor.inputPeak.store (0.0f);
        repaint();
    }
    processor.analysisWanted.store (seen);
    return seen;
}

void SpectrumDisplay::frame()
{
    if (! followScreen())
        return;

    tick();
    FrameClock::showNow (*this);
}

void SpectrumDisplay::tick()
{
    ++frames;

    // The ducking meter follows the processor's gain reduction while samples arrive, and
    // falls back to none without them; the input meter takes the peak since the last frame.
    const auto arrived = analyser.runFrame (processor.analysisFifo);
    duckingMeter.advance (arrived ? processor.duckingDb.load() : 0.0f);
    inputMeter.advance (LevelMeter::levelDbOfPeak (processor.inputPeak.exchange (0.0f)));

    const auto threshold = thresholdParam->load();
    const auto enabled = enabledParam->load() > 0.5f;
    const auto keyed = processor.keyInUse.load();
    const auto changed = ! (threshold == lastThreshold) || enabled != lastEnabled || keyed != keyCaption;
    lastThreshold = threshold;
    lastEnabled = enabled;
    keyCaption = keyed;

    const auto silent = duckingMeter.isAtRest() && inputMeter.isAtRest() && analyser.isBelowFloor();

    // Once idle, one more paint shows the settled state whole; after that nothing
    // repaints until audio, a meter, the threshold, the switch or the key's use changes
    // again. Until then, only what moved.
    if (changed || ! silent || ! wasSilent)
        repaintWhatMoved (silent && ! wasSilent);

    wasSilent = silent;
}

void SpectrumDisplay::repaintWhatMoved (bool everything)
{
    // A caption the still layer does not show yet has it drawn again, and everything
    // with it.
    const auto whole = everything || keyCaption != captionInStillLayer;
    if (whole)
        repaint();

    plot.showCurves (analyser, processor.getSampleRate(), whole);

    for (auto* meter : { &inputMeter, &duckingMeter })
    {
        if (whole)
            meter->takeAsShown();
        else
            meter->repaintWhatChanged();
    }
}

//==============================================================================
SpectrumDisplay::Layout SpectrumDisplay::computeLayout (juce::Rectangle<float> bounds)
{
    Layout l;
    auto area = bounds.reduced (marginX, marginY);
    l.legendRow = area.removeFromTop (legendHeight);
    area.removeFromTop (legendGap);
    l.duckingArea = area.removeFromRight (meterWidth);
    l.inputArea = area.removeFromRight (meterWidth);
    area.removeFromRight (meterGap);
    l.scaleArea = area.removeFromLeft (scaleWidth);
    l.labelStrip = area.removeFromBottom (labelStripHeight);
    l.plot = area;
    return l;
}

void SpectrumDisplay::resized()
{
    layout = computeLayout (getLocalBounds().toFloat());

    // The plot with its scales is one part of the display, each meter another.
    const auto& l = layout;
    plot.setLayout (l.plot, l.plot.withTop (l.legendRow.getBottom()).withBottom (l.labelStrip.getBottom()).getSmallestIntegerContainer(),
                    { l.inputArea.getSmallestIntegerContainer(), l.duckingArea.getSmallestIntegerContainer() });
    inputMeter.setArea (l.inputArea);
    duckingMeter.setArea (l.duckingArea);
}

void SpectrumDisplay::paint (juce::Graphics& g)
{
    if (keyCaption != captionInStillLayer)
    {
        plot.forgetStillLayer();
        captionInStillLayer = keyCaption;
    }

    // The meters, children of the display, paint their moving parts over it.
    plot.paint (g, analyser, processor.getSampleRate());
}

void SpectrumDisplay::drawStillPicture (juce::Graphics& g) const
{
    g.fillAll (Palette::screen);
    HardwareLookAndFeel::drawInsetEdges (g, getLocalBounds().toFloat());

    SpectrumPlot::drawWellAndGrid (g, layout.plot);
    LevelMeter::drawFrame (g, layout.inputArea, getInputCaption());
    LevelMeter::drawFrame (g, layout.duckingArea, "Ducking");
    SpectrumPlot::drawScales (g, layout.plot, layout.scaleArea);

    g.setFont (emberlune::makeFont (legendFontHeight));
    auto legend = layout.legendRow;
    drawLegendItem (g, legend, Palette::traceNeutral, "Reverb without ducking");
    drawLegendItem (g, legend, Palette::accent, "Reverb as heard (ducked)");
}

void SpectrumDisplay::drawLegendItem (juce::Graphics& g, juce::Rectangle<float>& row, juce::Colour colour, const juce::String& text)
{
    g.setColour (colour);
    const auto swatch = row.removeFromLeft (swatchWidth);
    g.fillRect (swatch.getX() + (swatch.getWidth() - swatchWidth) / 2.0f, row.getY() + (row.getHeight() - swatchHeight) / 2.0f,
                swatchWidth, swatchHeight);

    row.removeFromLeft (swatchGap);
    g.setColour (Palette::textPrimary);
    TextFit::drawLine (g, text, row.removeFromLeft (legendTextWidth), juce::Justification::centredLeft, true);
}
