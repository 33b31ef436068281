// The spectrum display's plot on its own, for a bare component: its scales, the curves it
// takes from the analyser, and what a frame asks to have repainted.

#include "EditorTestHelpers.h"
#include "editor/spectrum/SpectrumSignals.h"

#include "editor/Palette.h"
#include "editor/spectrum/SpectrumPlot.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace editor_testing;
using namespace spectrum_signals;
using Stream = SpectrumAnalyser::Stream;

namespace
{
/** The opening size's plot. */
const juce::Rectangle<float> plotArea { 38.0f, 28.0f, 540.0f, 210.0f };

/** A component with a plot filling it over a plain still picture. */
struct PlotOwner : juce::Component
{
    PlotOwner()
    {
        setBounds (0, 0, 616, 260);
        plot.setLayout (plotArea, plotArea.getSmallestIntegerContainer(), {});
    }

    void paint (juce::Graphics& g) override { plot.paint (g, analyser, rate); }

    SpectrumAnalyser analyser;
    AnalysisFifo fifo;
    double rate = 48000.0;
    SpectrumPlot plot { *this, [] (juce::Graphics& g)
                        {
                            g.fillAll (Palette::screen);
                            SpectrumPlot::drawWellAndGrid (g, plotArea);
                        } };
};

/** Runs frames of a sine at `hz` at the owner's rate through its analyser. */
void play (PlotOwner& o, double hz, int frames, double& phase)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto s = sine (1600, hz, o.rate, phase, 0.5f);
        feed (o.fifo, s, s);
        o.analyser.runFrame (o.fifo);
    }
}

/** The x of the highest point of a shown curve. */
float peakX (const std::vector<float>& curve)
{
    const auto top = std::min_element (curve.begin(), curve.end());
    return plotArea.getX() + SpectrumPlot::pointSpacing * (float) (top - curve.begin());
}
} // namespace

TEST (SpectrumPlot, ScalesOfTheOpeningSize)
{
    EXPECT_NEAR (SpectrumPlot::xForFrequency (100.0f, plotArea), 163.8f, 0.05f);
    EXPECT_NEAR (SpectrumPlot::xForFrequency (1000.0f, plotArea), 343.8f, 0.05f);
    EXPECT_NEAR (SpectrumPlot::xForFrequency (10000.0f, plotArea), 523.8f, 0.05f);
    EXPECT_EQ (SpectrumPlot::xForFrequency (SpectrumPlot::lowestHz, plotArea), plotArea.getX());
    EXPECT_NEAR (SpectrumPlot::frequencyForX (plotArea.getRight(), plotArea), 20000.0f, 0.5f);
    for (auto hz : { 31.5f, 440.0f, 7200.0f })
        EXPECT_NEAR (SpectrumPlot::frequencyForX (SpectrumPlot::xForFrequency (hz, plotArea), plotArea), hz, hz * 1.0e-5f);

    // 0 dB at the top, the analyser's floor at the foot, and nothing beyond either.
    EXPECT_EQ (SpectrumPlot::yForDb (0.0f, plotArea), 28.0f);
    EXPECT_EQ (SpectrumPlot::yForDb (6.0f, plotArea), 28.0f);
    EXPECT_EQ (SpectrumPlot::yForDb (-48.0f, plotArea), 133.0f);
    EXPECT_EQ (SpectrumPlot::yForDb (SpectrumAnalyser::floorDb, plotArea), 238.0f);
    EXPECT_EQ (SpectrumPlot::yForDb (-120.0f, plotArea), 238.0f);
}

TEST (SpectrumPlot, ShowsATonesPeakAtItsFrequencyAtTheRateItIsGiven)
{
    // A tone of 2 kHz at each rate peaks on the plot where 2 kHz is, at the height its
    // band reads: a rate taken wrongly would move it by an octave or more.
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        PlotOwner o;
        o.rate = rate;
        double phase = 0.0;
        play (o, 2000.0, 40, phase);
        o.plot.showCurves (o.analyser, rate, false);

        const auto& wet = o.plot.getShownCurve (Stream::wet);
        ASSERT_EQ (wet.size(), (size_t) (plotArea.getWidth() / SpectrumPlot::pointSpacing) + 1);
        EXPECT_NEAR (peakX (wet), SpectrumPlot::xForFrequency (2000.0f, plotArea), SpectrumPlot::pointSpacing) << rate;

        const auto top = std::min_element (wet.begin(), wet.end());
        const auto x = peakX (wet);
        const auto level = o.analyser.bandLevelDb (Stream::wet, SpectrumPlot::frequencyForX (x - 1.0f, plotArea),
                                                   SpectrumPlot::frequencyForX (x + 1.0f, plotArea), rate);
        EXPECT_EQ (*top, SpectrumPlot::yForDb (level, plotArea));
        EXPECT_LT (*top, SpectrumPlot::yForDb (-20.0f, plotArea)) << rate; // a tone at -6 dB stands high
    }
}

TEST (SpectrumPlot, AFrameRepaintsWhereTheCurvesMovedAndOnlyByAPixelOrMore)
{
    PlotOwner o;
    auto& repaints = countRepaints (o);
    double phase = 0.0;
    play (o, 300.0, 40, phase);
    o.plot.showCurves (o.analyser, o.rate, false);
    auto shown = render (o); // the layers are drawn at the first paint

    // The tone moves up: what is repainted lies in the plot, about the old and the new
    // peak and not up at 10 kHz, where the curves lie on the floor; and painting just
    // that over the picture before gives the picture a whole paint gives.
    repaints.count = 0;
    repaints.areas.clear();
    play (o, 330.0, 40, phase);
    o.plot.showCurves (o.analyser, o.rate, false);
    ASSERT_GT (repaints.count, 0);
    const auto plotPixels = plotArea.getSmallestIntegerContainer();
    for (const auto& area : repaints.areas)
        EXPECT_TRUE (plotPixels.contains (area)) << area.toString();
    const auto strip = [&] (float lowHz, float highHz, int bottom)
    {
        const auto x0 = (int) SpectrumPlot::xForFrequency (lowHz, plotArea), x1 = (int) SpectrumPlot::xForFrequency (highHz, plotArea) + 1;
        return juce::Rectangle<int> (x0, plotPixels.getY(), x1 - x0, bottom - plotPixels.getY());
    };
    EXPECT_TRUE (repaints.areas.intersects (strip (290.0f, 340.0f, plotPixels.getBottom())));
    EXPECT_FALSE (repaints.areas.intersects (strip (9000.0f, 11000.0f, 200))) << repaints.areas.getBounds().toString();

    for (const auto& area : repaints.areas)
    {
        juce::Graphics g (shown);
        g.reduceClipRegion (area);
        o.paintEntireComponent (g, true);
    }
    const auto whole = render (o);
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            ASSERT_EQ (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) << x << "," << y << " was not repainted";

    // The same spectrum again: nothing moved, nothing to repaint.
    repaints.count = 0;
    o.plot.showCurves (o.analyser, o.rate, false);
    EXPECT_EQ (repaints.count, 0);

    // The owner repaints everything itself: the plot asks for nothing more.
    play (o, 3000.0, 40, phase);
    o.plot.showCurves (o.analyser, o.rate, true);
    EXPECT_EQ (repaints.count, 0);
}

TEST (SpectrumPlot, ALayerForgottenIsDrawnAsAFreshPlotDrawsIt)
{
    // Frames drawn into the curve layer bit by bit, then the layer forgotten and drawn
    // whole: the picture of a plot that only ever saw the last spectrum, at each whole
    // pixel density.
    for (auto scale : { 1.0f, 2.0f })
    {
        PlotOwner kept, fresh;
        const auto paint = [scale] (PlotOwner& o)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (616 * scale), juce::roundToInt (260 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            o.paintEntireComponent (g, true);
            return image;
        };

        double phase = 0.0, freshPhase = 0.0;
        play (kept, 500.0, 30, phase);
        kept.plot.showCurves (kept.analyser, kept.rate, false);
        paint (kept);
        for (int frame = 0; frame < 6; ++frame)
        {
            play (kept, 500.0 + 40.0 * frame, 2, phase);
            kept.plot.showCurves (kept.analyser, kept.rate, false);
        }
        play (fresh, 500.0, 30, freshPhase);
        for (int frame = 0; frame < 6; ++frame)
            play (fresh, 500.0 + 40.0 * frame, 2, freshPhase);
        fresh.plot.showCurves (fresh.analyser, fresh.rate, false);

        kept.plot.forgetCurveLayer();
        const auto a = paint (kept), b = paint (fresh);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << "at " << scale;
    }
}

namespace
{
/** Runs frames of noise through the owner's analyser, the ducked stream a bursty part of
    the reverb's level, for jagged curves that move in every frame. */
void playNoise (PlotOwner& o, int frames, juce::Random& random)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        std::vector<float> wet (1600), ducked (1600);
        const auto duck = random.nextFloat() < 0.25f ? 0.2f : 0.6f;
        for (size_t i = 0; i < wet.size(); ++i)
        {
            wet[i] = 0.5f * (random.nextFloat() - 0.5f);
            ducked[i] = duck * wet[i];
        }
        feed (o.fifo, wet, ducked);
        o.analyser.runFrame (o.fifo);
    }
}

/** A plot owner inside a window's top-level component at the display's place in the
    editor, so that at most pixel densities its origin falls within a pixel. */
struct PlotInAWindow : juce::Component
{
    PlotInAWindow()
    {
        setBounds (0, 0, 632, 312);
        addAndMakeVisible (owner);
        owner.setTopLeftPosition (8, 46);
    }

    /** The window's picture at a pixel density, `scale` pixels to a unit. */
    juce::Image paintAt (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (632 * scale), juce::roundToInt (312 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEntireComponent (g, true);
        return image;
    }

    /** The same picture with the framework drawing everything itself: the still picture
        and the curves as last shown, straight onto the window's pixels. */
    juce::Image paintByTheRenderer (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (632 * scale), juce::roundToInt (312 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (owner.getPosition());
        g.reduceClipRegion (owner.getLocalBounds());
        g.fillAll (Palette::screen);
        SpectrumPlot::drawWellAndGrid (g, plotArea);
        SpectrumPlot::drawCurves (g, plotArea, owner.plot.getShownCurve (Stream::wet), owner.plot.getShownCurve (Stream::ducked));
        return image;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    PlotOwner owner;
};
} // namespace

TEST (SpectrumPlot, AtAnyPixelDensityTheCurvesComeFromTheLayerAndLookAsTheRendererDrawsThem)
{
    // The desktop's 125 %, 150 % and 175 %, and densities between, with the plot's origin
    // within a pixel at most of them: the still parts are copied onto the window's pixels
    // exactly as the renderer draws them there, and the curves differ from the renderer's
    // only as two ways of anti-aliasing do, as much as they do at whole densities (where,
    // against the same picture, 3.5 % of the plot's pixels differ at 1 and 1.7 % at 2, 0.4 %
    // and 0.1 % by more than 8 steps, by 52 and 64 steps at most).
    for (auto scale : { 1.25f, 1.5f, 1.75f, 1.1f, 1.33f, 1.9f })
    {
        PlotInAWindow window;
        juce::Random random (5);
        playNoise (window.owner, 40, random);
        window.owner.plot.showCurves (window.owner.analyser, window.owner.rate, false);

        const auto drawn = window.paintAt (scale);
        EXPECT_TRUE (window.owner.plot.paintedCurvesFromLayer()) << scale;
        const auto expected = window.paintByTheRenderer (scale);
        savePng (drawn, "spectrum-plot-at-" + juce::String (scale, 2));

        // Under each column, the lowest the ducked curve comes within reach of its lines.
        const auto plotPixels = (plotArea + window.owner.getPosition().toFloat()) * scale;
        const auto& ducked = window.owner.plot.getShownCurve (Stream::ducked);
        std::vector<float> lowest ((size_t) drawn.getWidth(), 0.0f);
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            for (size_t i = 0; i < ducked.size(); ++i)
            {
                const auto px = (plotArea.getX() + (float) window.owner.getX() + SpectrumPlot::pointSpacing * (float) i) * scale;
                if (std::abs (px - (float) x) <= 8.0f * scale)
                    lowest[(size_t) x] = std::max (lowest[(size_t) x], (ducked[i] + (float) window.owner.getY()) * scale);
            }
        }

        int outside = 0, inside = 0, differing = 0, clearlyDiffering = 0, worst = 0, plotPixelCount = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
        {
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const auto d = editor_testing::channelDifference (drawn.getPixelAt (x, y), expected.getPixelAt (x, y));
                if (! plotPixels.expanded (1.0f).contains ((float) x, (float) y))
                {
                    outside += d > 0 ? 1 : 0;
                    continue;
                }

                ++plotPixelCount;
                differing += d > 0 ? 1 : 0;
                clearlyDiffering += d > 8 ? 1 : 0;
                worst = std::max (worst, d);
                // Well inside the fill, clear of the curve's lines and of the plot's edges.
                if ((float) y > lowest[(size_t) x] + 8.0f * scale && (float) y < plotPixels.getBottom() - 2.0f
                    && (float) x < plotPixels.getRight() - 2.0f && d > 1)
                    ++inside;
            }
        }

        EXPECT_EQ (outside, 0) << scale;
        // The fill's rows take the renderer's gradient, a rounding at most away.
        EXPECT_EQ (inside, 0) << scale;
        EXPECT_LT (differing, plotPixelCount / 20) << scale << ": " << differing << " of " << plotPixelCount;
        EXPECT_LT (clearlyDiffering, plotPixelCount / 200) << scale << ": " << clearlyDiffering << " by more than 8";
        EXPECT_LE (worst, 80) << scale;
    }
}

TEST (SpectrumPlot, AtAFractionalDensityAFrameRepaintsAllThatMovedAsAFreshLayerDrawsIt)
{
    // Frames drawn into the curve layer bit by bit, each painted only where the plot asked,
    // with its origin within a pixel: the window's picture is the one a whole paint gives,
    // and once the layer is forgotten, that of a plot that only saw the last spectrum.
    for (auto scale : { 1.25f, 1.75f })
    {
        PlotInAWindow kept, fresh;
        auto& repaints = countRepaints (kept);
        juce::Random random (9), freshRandom (9);
        playNoise (kept.owner, 30, random);
        kept.owner.plot.showCurves (kept.owner.analyser, kept.owner.rate, false);
        auto picture = kept.paintAt (scale);

        for (int frame = 0; frame < 8; ++frame)
        {
            repaints.areas.clear();
            playNoise (kept.owner, 1, random);
            kept.owner.plot.showCurves (kept.owner.analyser, kept.owner.rate, false);
            EXPECT_FALSE (repaints.areas.isEmpty()) << scale << ", frame " << frame;
            for (const auto& area : repaints.areas)
                EXPECT_TRUE ((plotArea + kept.owner.getPosition().toFloat()).getSmallestIntegerContainer().contains (area))
                    << area.toString();

            // As a window does: the areas go to its pixels, every pixel each touches, and
            // are painted at its density.
            juce::RectangleList<int> pixels;
            for (const auto& area : repaints.areas)
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());
            juce::Graphics g (picture);
            g.reduceClipRegion (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
            kept.paintEntireComponent (g, true);
        }

        const auto whole = kept.paintAt (scale);
        int notRepainted = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                notRepainted += picture.getPixelAt (x, y) == whole.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (notRepainted, 0) << "at " << scale;

        playNoise (fresh.owner, 38, freshRandom);
        fresh.owner.plot.showCurves (fresh.owner.analyser, fresh.owner.rate, false);
        kept.owner.plot.forgetCurveLayer();
        const auto a = kept.paintAt (scale), b = fresh.paintAt (scale);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << "at " << scale;
    }
}
