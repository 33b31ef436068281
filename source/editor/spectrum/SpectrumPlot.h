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

    It keeps two images, each on the window's own pixels: at its pixel density (whatever
    the desktop's scale makes it, 125 % and 150 % as well as 100 % and 200 %), and with
    its pixels where the window's fall, so that putting them on screen is a copy, never a
    resampling. The still layer is the owner's still picture (drawn by the function it is
    given: the screen, the well and its grid, the scales, whatever else never moves),
    drawn again only for a new size, density or place on the pixels, or when the owner
    says it changed; a paint copies from it only the pieces under what is being painted.
    The curve layer holds the pixels the plot touches, in which the curves are drawn
    straight into the pixels (see CurveLayer).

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

    /** Whether the last paint copied the curves from the curve layer, as it does at any
        pixel density once the plot has room and curves; otherwise the renderer drew them
        (`drawCurves`). */
    bool paintedCurvesFromLayer() const noexcept { return curvesFromLayer; }

    /** The curves at `wet` and `ducked` (heights a point every `pointSpacing` columns from
        the plot's left edge) as the framework's renderer draws them, in the plot's
        coordinates: how the curve layer's are meant to look. */
    static void drawCurves (juce::Graphics&, juce::Rectangle<float> plot, const std::vector<float>& wet,
                            const std::vector<float>& ducked);

private:
    /** Where the owner's units fall on the window's pixels: `scale` pixels to a unit, and
        the owner's origin `offset` (each coordinate in [0, 1)) into the pixel that holds
        it. A layer on this grid has its pixel (0, 0) on that pixel. */
    struct PixelGrid
    {
        float scale = 1.0f;
        juce::Point<float> offset;

        bool operator== (const PixelGrid& other) const noexcept { return scale == other.scale && offset == other.offset; }
        bool operator!= (const PixelGrid& other) const noexcept { return ! operator== (other); }

        /** The pixels an area of the owner touches, in the layers' pixels. */
        juce::Rectangle<int> pixelsOf (juce::Rectangle<int> area) const noexcept;
        /** The owner's whole units that hold the given pixels. */
        juce::Rectangle<int> unitsHolding (juce::Rectangle<int> pixels) const noexcept;
    };

    PixelGrid gridFor (juce::Graphics&) const;
    /** Where the plot's pixel (0, 0) lies in the curve layer: within its first pixel. */
    juce::Point<float> plotOnLayer (const PixelGrid&) const noexcept;

    std::vector<float> curveHeights (const SpectrumAnalyser&, Stream, double sampleRate) const;
    bool updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked);
    void drawStillLayer (const PixelGrid&);
    void drawCurveLayer (const PixelGrid&);
    void drawStillPieces (juce::Graphics&, const PixelGrid&, juce::Rectangle<int> covered) const;
    CurveLayer::Points pointsOnLayer (const std::vector<float>& heights, const PixelGrid&) const;
    std::vector<juce::PixelARGB> fillRowsFor (const std::vector<float>& ducked, const PixelGrid&) const;
    CurveLayer::Curves layerCurves (const std::vector<float>& wet, const std::vector<float>& ducked,
                                    std::vector<juce::PixelARGB> rows, const PixelGrid&) const;

    juce::Component& owner;
    const std::function<void (juce::Graphics&)> drawStillPicture;

    juce::Rectangle<float> plot;
    juce::Rectangle<int> plotPart;
    std::vector<juce::Rectangle<int>> otherParts;
    std::vector<std::pair<float, float>> pointBands; // each curve point's band, low and high edge in Hz

    // The curves as the screen was last asked to show them.
    std::vector<float> shownWet, shownDucked;

    // The still layer, in the window's pixels on the grid it was drawn on; none while it
    // needs drawing.
    juce::Image stillLayer;
    std::optional<PixelGrid> stillLayerGrid;

    // The curve layer, the pixels the plot touches (at `curveLayerArea` in the still
    // layer) on the grid `curveLayerGrid`, holding `onLayer` (the shown curves in its
    // pixels), or to be drawn whole when that is none.
    juce::Image curveLayer;
    juce::Rectangle<int> curveLayerArea;
    std::optional<PixelGrid> curveLayerGrid;
    CurveLayer::Curves onLayer;
    bool curvesFromLayer = false;
};
