#pragma once

#include "editor/spectrum/CurveLayer.h"
#include "editor/spectrum/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

/** The spectrum display's plot: the two spectra as curves over a logarithmic frequency
    scale (20 Hz to 20 kHz) and a decibel scale (0 dB down to the analyser's floor),
    painted for the component that owns it, in its coordinates, over the owner's still
    picture.

    It keeps two images. The still layer is the owner's still picture (drawn by the
    function it is given: the screen, the well and its grid, the scales, whatever else
    never moves) at the window's pixel density, drawn again only for a new size or
    density or when the owner says it changed; a paint copies from it only the pieces
    under what is being painted. The curve layer is an image of the plot's size in which
    the curves are drawn straight into the pixels (see CurveLayer), at a whole-numbered
    pixel density; at any other the framework's renderer draws them.

    A frame (`showCurves`) finds where the curves moved, and only when one moved by a pixel
    or more draws anew those areas of the curve layer and asks its owner to repaint them. */
class SpectrumPlot
{
public:
    using Stream = SpectrumAnalyser::Stream;

    static constexpr float lowestHz = 20.0f, highestHz = 20000.0f;
    /** A point of a curve every this many pixel columns: finer than the eye follows a
        spectrum. */
    static constexpr float pointSpacing = 2.0f;

    SpectrumPlot (juce::Component& owner, std::function<void (juce::Graphics&)> drawStillPicture);

    static float xForFrequency (float hz, juce::Rectangle<float> plot);
    static float frequencyForX (float x, juce::Rectangle<float> plot);
    static float yForDb (float db, juce::Rectangle<float> plot);

    /** The well the plot sits in and its grid: a line at every 1 - 9 of each decade and
        every 12 dB, the decades and every 24 dB brighter. */
    static void drawWellAndGrid (juce::Graphics&, juce::Rectangle<float> plot);
    /** The decibel scale in `scaleArea` beside the plot, and the frequency scale below it. */
    static void drawScales (juce::Graphics&, juce::Rectangle<float> plot, juce::Rectangle<float> scaleArea);

    /** Lays the plot out at `plot` in its owner, whose parts are each copied from the still
        layer as pieces of their own: `plotPart`, which holds the plot, and `otherParts`. */
    void setLayout (juce::Rectangle<float> plot, juce::Rectangle<int> plotPart, std::vector<juce::Rectangle<int>> otherParts);

    /** One frame: takes the curves as the analyser's spectra at `sampleRate` give them.
        Unless the owner has asked for a repaint of everything (`ownerRepaintsWhole`),
        asks it to repaint where they moved, when they moved by a pixel or more. */
    void showCurves (const SpectrumAnalyser&, double sampleRate, bool ownerRepaintsWhole);

    /** Paints the still layer and the curves as last shown; a plot painted before its
        first frame, or just laid out, shows the analyser's spectra as they are. */
    void paint (juce::Graphics&, const SpectrumAnalyser&, double sampleRate);

    /** The owner's still picture changed: it is drawn again at the next paint. */
    void forgetStillLayer();
    /** Drops what the curve layer holds, so that the next paint draws it whole from the
        curves as they are shown, each row of the fill in the colour its gradient gives. */
    void forgetCurveLayer();

    /** The heights the curves were last shown at, a point every `pointSpacing` columns. */
    const std::vector<float>& getShownCurve (Stream) const noexcept;

private:
    std::vector<float> curveHeights (const SpectrumAnalyser&, Stream, double sampleRate) const;
    bool updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked);
    void drawStillLayer (float scale);
    void drawCurveLayer (float scale);
    void drawStillPieces (juce::Graphics&, float scale, juce::Rectangle<int> covered) const;
    void drawCurves (juce::Graphics&) const;
    CurveLayer::Points pointsOnLayer (const std::vector<float>& heights, float scale) const;
    std::vector<juce::PixelARGB> fillRowsFor (const std::vector<float>& ducked, float scale) const;
    CurveLayer::Curves layerCurves (const std::vector<float>& wet, const std::vector<float>& ducked,
                                    std::vector<juce::PixelARGB> rows, float scale) const;

    juce::Component& owner;
    const std::function<void (juce::Graphics&)> drawStillPicture;

    juce::Rectangle<float> plot;
    juce::Rectangle<int> plotPart;
    std::vector<juce::Rectangle<int>> otherParts;
    std::vector<std::pair<float, float>> pointBands; // each curve point's band, low and high edge in Hz

    // The curves as the screen was last asked to show them.
    std::vector<float> shownWet, shownDucked;

    // The still layer, in physical pixels, at the density it was drawn at; none while it
    // needs drawing.
    juce::Image stillLayer;
    std::optional<float> stillLayerScale;

    // The curve layer, of the plot's size at the density `curveLayerScale`, holding
    // `onLayer` (the shown curves in its pixels), or to be drawn whole when that is none.
    juce::Image curveLayer;
    std::optional<float> curveLayerScale;
    CurveLayer::Curves onLayer;
};
