#include "editor/spectrum/SpectrumPlot.h"

#include "editor/HardwareLookAndFeel.h"
#include "editor/JuceCompat.h"
#include "editor/Palette.h"
#include "editor/TextFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// How the curves look, whichever way they are drawn: "Reverb without ducking" a thin grey
// line; "Reverb as heard (ducked)" filled with a gradient from the curve's top down,
// under a soft glow and a bright line.
const juce::Colour wetLineColour = Palette::traceNeutral.withAlpha (0.85f);
const juce::Colour glowColour = Palette::accent.withAlpha (0.16f);
const juce::Colour duckedLineColour = Palette::accent.brighter (0.35f);
constexpr float wetLineWidth = 1.2f, glowWidth = 5.0f, duckedLineWidth = 1.5f;
constexpr float fillTopAlpha = 0.45f, fillFootAlpha = 0.03f;

/** Room above the curves' highest point for what their lines draw there (the glow's half
    width and its anti-aliasing), where the renderer draws the curves. */
constexpr float glowRoom = 4.0f;

/** Each area the window repaints costs it about as much as this many pixels, besides
    its pixels. */
constexpr int repaintAreaCost = 4096;

// The grid and the scales.
constexpr int gridStepDb = 12, scaleStepDb = 24;
/** The decade that holds `lowestHz`, the first the grid divides. */
constexpr float firstDecadeHz = 10.0f;
constexpr float minorGridAlpha = 0.4f;
constexpr float scaleFontHeight = 11.0f;
constexpr float dbLabelHeight = 14.0f, dbLabelClearance = 5.0f;
/** A decibel label stays this far inside the plot's top and foot, not cut in half. */
constexpr float dbLabelInset = 6.0f;
constexpr float hzLabelWidth = 60.0f, hzLabelHeight = 14.0f, hzLabelGap = 2.0f;

constexpr auto floorDb = SpectrumAnalyser::floorDb;

juce::ColourGradient fillGradient (float x, float curveTop, float bottom)
{
    return { Palette::accent.withAlpha (fillTopAlpha), x, curveTop, Palette::accent.withAlpha (fillFootAlpha), x, bottom, false };
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

/** The renderer's clip for the plot: its pixels, rounded. */
juce::Rectangle<int> plotClip (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

juce::Path makeCurve (const std::vector<float>& heights, juce::Rectangle<float> r)
{
    juce::Path curve;
    auto px = r.getX();

    for (size_t i = 0; i < heights.size(); ++i, px += SpectrumPlot::pointSpacing)
    {
        if (i == 0)
            curve.startNewSubPath (px, heights[i]);
        else
            curve.lineTo (px, heights[i]);
    }

    return curve;
}

/** An image on screen, at `imageArea`, in the piece of it under `piece`.

    The renderer clips an image to the whole of the area being painted, line by line,
    however little of it shows; so an image goes on screen in pieces, each the part of it
    under the area to be painted there, which is a plain copy. Where the part would not
    fall on whole pixels, the image goes whole. */
void drawImagePiece (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> imageArea, juce::Rectangle<int> piece,
                     float scale)
{
    if (! g.clipRegionIntersects (piece))
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (piece);
    const auto area = g.getClipBounds();
    const auto physical = (area - imageArea.getPosition()).toFloat() * scale;

    if (physical == physical.toNearestInt().toFloat() && image.getBounds().contains (physical.toNearestInt()))
    {
        g.drawImageTransformed (image.getClippedImage (physical.toNearestInt()),
                                juce::AffineTransform::scale (1.0f / scale).translated ((float) area.getX(), (float) area.getY()));
    }
    else
    {
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale)
                                           .translated ((float) imageArea.getX(), (float) imageArea.getY()));
    }
}

/** By how many pixels the curve moved at most: at least a whole plot for a curve shown
    anew. */
float movedBy (const std::vector<float>& now, const std::vector<float>& shown)
{
    if (now.size() != shown.size())
        return std::numeric_limits<float>::max();

    auto most = 0.0f;
    for (size_t i = 0; i < now.size(); ++i)
        most = std::max (most, std::abs (now[i] - shown[i]));
    return most;
}

/** A row keeps the fill colour it shows while the colour it should now take is within
    one step of it in every channel: the gradient follows the curve's highest point, and
    a curve that moves a few pixels moves most rows' colours by a fraction of a step,
    which would otherwise have every row of the fill drawn anew for a change no eye can
    see. Rows further off take the new colour, so none is ever more than a step out. */
void holdRows (std::vector<juce::PixelARGB>& shown, const std::vector<juce::PixelARGB>& wanted)
{
    if (shown.size() != wanted.size())
    {
        shown = wanted;
        return;
    }

    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };
    for (size_t y = 0; y < shown.size(); ++y)
    {
        const auto& a = shown[y];
        const auto& b = wanted[y];
        if (! (near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
               && near (a.getBlue(), b.getBlue())))
            shown[y] = b;
    }
}

/** The areas drawn anew, as fewer and larger areas for the window to repaint: one beside
    another, overlapping it in height, goes in with it where that repaints less than the
    two would, counting for each area the cost of as many pixels as `areaCost`. */
std::vector<juce::Rectangle<int>> areasToRepaint (const juce::RectangleList<int>& drawn, int areaCost)
{
    std::vector<juce::Rectangle<int>> drawnAreas (drawn.begin(), drawn.end());
    std::sort (drawnAreas.begin(), drawnAreas.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    const auto cost = [areaCost] (const juce::Rectangle<int>& r) { return (juce::int64) r.getWidth() * r.getHeight() + areaCost; };

    std::vector<juce::Rectangle<int>> areas;
    for (const auto& r : drawnAreas)
    {
        auto merged = false;
        for (auto& a : areas)
        {
            if (a.getRight() == r.getX() && a.getY() < r.getBottom() && r.getY() < a.getBottom())
            {
                const auto joined = a.getUnion (r);
                if (cost (joined) <= cost (a) + cost (r))
                {
                    a = joined;
                    merged = true;
                    break;
                }
            }
        }
        if (! merged)
            areas.push_back (r);
    }
    return areas;
}
} // namespace

SpectrumPlot::SpectrumPlot (juce::Component& o, std::function<void (juce::Graphics&)> draw)
    : owner (o), drawStillPicture (std::move (draw))
{
}

//==============================================================================
float SpectrumPlot::xForFrequency (float hz, juce::Rectangle<float> r)
{
    return r.getX() + r.getWidth() * std::log (hz / lowestHz) / std::log (highestHz / lowestHz);
}

float SpectrumPlot::frequencyForX (float x, juce::Rectangle<float> r)
{
    return lowestHz * std::pow (highestHz / lowestHz, (x - r.getX()) / r.getWidth());
}

float SpectrumPlot::yForDb (float db, juce::Rectangle<float> r)
{
    return r.getY() + r.getHeight() - (juce::jlimit (floorDb, 0.0f, db) - floorDb) * r.getHeight() / -floorDb;
}

void SpectrumPlot::drawWellAndGrid (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The well's rim lies just outside the plot, which the curves fill to its edges.
    constexpr float rim = 1.0f;
    HardwareLookAndFeel::drawWell (g, { r.getX() - rim, r.getY() - rim,
                                        std::max (r.getWidth() + 2.0f * rim, 0.0f), std::max (r.getHeight() + 2.0f * rim, 0.0f) }, 0.0f);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (plotClip (r));

    for (auto decade = firstDecadeHz; decade < highestHz; decade *= 10.0f)
    {
        for (int k = 1; k <= 9; ++k)
        {
            const auto f = (float) k * decade;
            if (f <= lowestHz || f >= highestHz)
                continue;

            g.setColour (k == 1 ? Palette::grid : Palette::grid.withAlpha (minorGridAlpha));
            g.drawVerticalLine (juce::roundToInt (xForFrequency (f, r)), r.getY(), r.getBottom());
        }
    }

    // Between the top and the floor.
    for (int d = -gridStepDb; d > (int) floorDb; d -= gridStepDb)
    {
        g.setColour (d % scaleStepDb == 0 ? Palette::grid : Palette::grid.withAlpha (minorGridAlpha));
        g.drawHorizontalLine (juce::roundToInt (yForDb ((float) d, r)), r.getX(), r.getRight());
    }
}

void SpectrumPlot::drawScales (juce::Graphics& g, juce::Rectangle<float> r, juce::Rectangle<float> scaleArea)
{
    g.setFont (emberlune::makeFont (scaleFontHeight));
    g.setColour (Palette::textSecondary);

    for (int d = 0; d >= (int) floorDb; d -= scaleStepDb)
    {
        auto cy = yForDb ((float) d, r);
        cy = cy < r.getY() + dbLabelInset ? r.getY() + dbLabelInset : std::min (cy, r.getBottom() - dbLabelInset);
        TextFit::drawLine (g, juce::String (d),
                           juce::Rectangle<float> (scaleArea.getX(), cy - dbLabelHeight / 2.0f, scaleArea.getWidth() - dbLabelClearance, dbLabelHeight),
                           juce::Justification::centredRight, true);
    }

    const std::pair<float, const char*> frequencyLabels[] { { 100.0f, "100 Hz" }, { 1000.0f, "1 kHz" }, { 10000.0f, "10 kHz" } };
    for (const auto& [hz, text] : frequencyLabels)
    {
        const auto cx = xForFrequency (hz, r);
        TextFit::drawLine (g, text, juce::Rectangle<float> (cx - hzLabelWidth / 2.0f, r.getBottom() + hzLabelGap, hzLabelWidth, hzLabelHeight),
                           juce::Justification::centred, true);
    }
}

//==============================================================================
void SpectrumPlot::setLayout (juce::Rectangle<float> newPlot, juce::Rectangle<int> newPlotPart, std::vector<juce::Rectangle<int>> newOtherParts)
{
    plot = newPlot;
    plotPart = newPlotPart;
    otherParts = std::move (newOtherParts);
    stillLayer = {};
    stillLayerScale.reset();
    forgetCurveLayer();
    shownWet.clear();
    shownDucked.clear();

    // Each point stands for the band `pointSpacing` pixels wide around it, whose edges
    // depend on the size alone. A plot with no room (a display not laid out yet) has no
    // curve.
    pointBands.clear();
    if (plot.getWidth() > 0.0f && plot.getHeight() > 0.0f)
        for (auto px = plot.getX(); px <= plot.getRight(); px += pointSpacing)
            pointBands.push_back ({ frequencyForX (px - pointSpacing / 2.0f, plot), frequencyForX (px + pointSpacing / 2.0f, plot) });
}

void SpectrumPlot::forgetStillLayer()
{
    stillLayerScale.reset();
}

void SpectrumPlot::forgetCurveLayer()
{
    curveLayerScale.reset();
}

const std::vector<float>& SpectrumPlot::getShownCurve (Stream stream) const noexcept
{
    return stream == Stream::wet ? shownWet : shownDucked;
}

std::vector<float> SpectrumPlot::curveHeights (const SpectrumAnalyser& analyser, Stream stream, double sampleRate) const
{
    std::vector<float> heights;
    heights.reserve (pointBands.size());

    for (const auto& [lowHz, highHz] : pointBands)
        heights.push_back (yForDb (analyser.bandLevelDb (stream, lowHz, highHz, sampleRate), plot));

    return heights;
}

void SpectrumPlot::showCurves (const SpectrumAnalyser& analyser, double sampleRate, bool ownerRepaintsWhole)
{
    auto wet = curveHeights (analyser, Stream::wet, sampleRate);
    auto ducked = curveHeights (analyser, Stream::ducked, sampleRate);

    // The curve layer is drawn again whole only for curves that are shown anew and were
    // not drawn into it here.
    auto shownAnew = true;

    if (! ownerRepaintsWhole)
    {
        // A curve that moved by less than a pixel everywhere stays as it is shown. One
        // that moved draws anew, and repaints, the parts of the curve layer that changed;
        // without a layer (before the first paint, or at a pixel density the renderer
        // draws the curves at), the plot from the highest point of the curves shown and
        // to be shown, with room for the glow, down to the floor.
        if (movedBy (wet, shownWet) >= 1.0f || movedBy (ducked, shownDucked) >= 1.0f)
        {
            if (updateCurveLayer (wet, ducked))
            {
                shownAnew = false;
            }
            else
            {
                auto top = plot.getBottom();
                for (const auto* heights : { &wet, &ducked, &shownWet, &shownDucked })
                    for (auto y : *heights)
                        top = std::min (top, y);

                owner.repaint (plot.withTop (std::max (plot.getY(), top - glowRoom)).getSmallestIntegerContainer());
            }
        }
        else
        {
            wet = std::move (shownWet);
            ducked = std::move (shownDucked);
            shownAnew = false;
        }
    }

    if (shownAnew)
        forgetCurveLayer();
    shownWet = std::move (wet);
    shownDucked = std::move (ducked);
}

//==============================================================================
void SpectrumPlot::paint (juce::Graphics& g, const SpectrumAnalyser& analyser, double sampleRate)
{
    // The still layer is drawn at the window's pixel density, and blitted 1:1; a new one
    // draws the curve layer anew over it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (stillLayer.isNull() || stillLayerScale != scale)
    {
        drawStillLayer (scale);
        forgetCurveLayer();
    }

    // What the screen shows of the curves is what the last frame found had moved; a
    // plot painted before its first frame, or just laid out, shows the spectra as they
    // are.
    if (shownWet.size() != pointBands.size() || shownDucked.size() != pointBands.size())
    {
        shownWet = curveHeights (analyser, Stream::wet, sampleRate);
        shownDucked = curveHeights (analyser, Stream::ducked, sampleRate);
        forgetCurveLayer();
    }

    // At a whole-numbered pixel density the curves are drawn into an image of the plot's
    // size, where each frame draws anew only what moved, and copied like the still layer;
    // at any other the renderer draws them.
    const auto plotArea = plot.getSmallestIntegerContainer();
    if (scale == std::round (scale) && ! plotArea.isEmpty() && ! shownWet.empty())
    {
        if (curveLayerScale != scale || curveLayer.isNull())
            drawCurveLayer (scale);

        drawStillPieces (g, scale, plotArea);
        drawImagePiece (g, curveLayer, plotArea, plotArea, scale);
    }
    else
    {
        drawStillPieces (g, scale, {});
        drawCurves (g);
    }
}

void SpectrumPlot::drawStillLayer (float scale)
{
    // Opaque: every pixel of it is the screen or drawn over the screen, and a blit of
    // opaque pixels is a copy rather than a blend.
    stillLayer = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) owner.getWidth() * scale)),
                              std::max (1, juce::roundToInt ((float) owner.getHeight() * scale)), false);
    juce::Graphics still (stillLayer);
    still.addTransform (juce::AffineTransform::scale (scale));
    drawStillPicture (still);
    stillLayerScale = scale;
}

void SpectrumPlot::drawStillPieces (juce::Graphics& g, float scale, juce::Rectangle<int> covered) const
{
    // Each part of the owner (the plot with what lies round it, and each other part) is
    // a piece of its own, and so is each piece of what lies between them; what the curve
    // layer covers is left to it.
    juce::RectangleList<int> pieces (plotPart);
    pieces.subtract (covered);
    for (const auto& part : otherParts)
        pieces.add (part);

    const auto bounds = owner.getLocalBounds();
    juce::RectangleList<int> rest (bounds);
    rest.subtract (plotPart);
    for (const auto& part : otherParts)
        rest.subtract (part);

    for (const auto& piece : pieces)
        drawImagePiece (g, stillLayer, bounds, piece, scale);
    for (const auto& piece : rest)
        drawImagePiece (g, stillLayer, bounds, piece, scale);
}

CurveLayer::Points SpectrumPlot::pointsOnLayer (const std::vector<float>& heights, float scale) const
{
    // In the layer's pixels, (0, 0) at the plot's top left.
    const auto plotTop = (float) plot.getSmallestIntegerContainer().getY();
    CurveLayer::Points points;
    points.reserve (heights.size());
    auto px = 0.0f;
    for (auto y : heights)
    {
        points.push_back ({ px * scale, (y - plotTop) * scale });
        px += pointSpacing;
    }
    return points;
}

std::vector<juce::PixelARGB> SpectrumPlot::fillRowsFor (const std::vector<float>& ducked, float scale) const
{
    // The fill's colour in each row, from the framework's own gradient: the same
    // gradient as the renderer's fill, on a column one pixel wide. It runs from the
    // ducked curve's highest point to the floor.
    const auto plotArea = plot.getSmallestIntegerContainer();
    auto curveTop = plotArea.toFloat().getBottom();
    for (auto y : ducked)
        curveTop = std::min (curveTop, y);

    juce::Image column (juce::Image::ARGB, 1, std::max (1, plotArea.getHeight() * (int) scale), true);
    {
        juce::Graphics cg (column);
        cg.setGradientFill (fillGradient (0.0f, (curveTop - (float) plotArea.getY()) * scale, (float) plotArea.getHeight() * scale));
        cg.fillAll();
    }
    const juce::Image::BitmapData rows (column, juce::Image::BitmapData::readOnly);
    std::vector<juce::PixelARGB> colours ((size_t) column.getHeight());
    for (int y = 0; y < column.getHeight(); ++y)
        colours[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (rows.getPixelPointer (0, y));
    return colours;
}

CurveLayer::Curves SpectrumPlot::layerCurves (const std::vector<float>& wet, const std::vector<float>& ducked,
                                              std::vector<juce::PixelARGB> rows, float scale) const
{
    CurveLayer::Curves curves;
    curves.back = pointsOnLayer (wet, scale);
    curves.backLine = { wetLineColour.getPixelARGB(), wetLineWidth * scale };
    curves.front = pointsOnLayer (ducked, scale);
    curves.fillRows = std::move (rows);
    curves.glow = { glowColour.getPixelARGB(), glowWidth * scale };
    curves.line = { duckedLineColour.getPixelARGB(), duckedLineWidth * scale };
    return curves;
}

void SpectrumPlot::drawCurveLayer (float scale)
{
    const auto plotArea = plot.getSmallestIntegerContainer();
    const auto s = (int) scale;
    if (curveLayer.getWidth() != plotArea.getWidth() * s || curveLayer.getHeight() != plotArea.getHeight() * s)
        curveLayer = juce::Image (juce::Image::RGB, std::max (1, plotArea.getWidth() * s), std::max (1, plotArea.getHeight() * s), false);

    onLayer = layerCurves (shownWet, shownDucked, fillRowsFor (shownDucked, scale), scale);
    CurveLayer::render (curveLayer, stillLayer, plotArea.getPosition() * s, onLayer, curveLayer.getBounds());
    curveLayerScale = scale;
}

bool SpectrumPlot::updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked)
{
    // Only a layer that holds the shown curves over the still layer as it is now can be
    // drawn anew in parts.
    if (! curveLayerScale.has_value() || ! stillLayerScale.has_value() || ! (*curveLayerScale == *stillLayerScale)
        || curveLayer.isNull() || stillLayer.isNull())
        return false;

    const auto scale = *curveLayerScale;
    const auto s = (int) scale;
    const auto plotArea = plot.getSmallestIntegerContainer();

    auto rows = onLayer.fillRows;
    holdRows (rows, fillRowsFor (ducked, scale));
    auto after = layerCurves (wet, ducked, std::move (rows), scale);
    const auto changed = CurveLayer::changedAreas (onLayer, after, curveLayer.getWidth(), curveLayer.getHeight());
    CurveLayer::render (curveLayer, stillLayer, plotArea.getPosition() * s, after, changed);

    for (const auto& area : areasToRepaint (changed, repaintAreaCost * s * s))
        owner.repaint (juce::Rectangle<int>::leftTopRightBottom (plotArea.getX() + area.getX() / s, plotArea.getY() + area.getY() / s,
                                                                 plotArea.getX() + (area.getRight() + s - 1) / s,
                                                                 plotArea.getY() + (area.getBottom() + s - 1) / s));

    onLayer = std::move (after);
    return true;
}

void SpectrumPlot::drawCurves (juce::Graphics& g) const
{
    const auto& r = plot;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (plotClip (r));

    g.setColour (wetLineColour);
    g.strokePath (makeCurve (shownWet, r), roundStroke (wetLineWidth));

    const auto curve = makeCurve (shownDucked, r);
    auto fill = curve;
    fill.lineTo (r.getRight(), r.getBottom());
    fill.lineTo (r.getX(), r.getBottom());
    fill.closeSubPath();

    g.setGradientFill (fillGradient (r.getX(), curve.getBounds().getY(), r.getBottom()));
    g.fillPath (fill);

    g.setColour (glowColour);
    g.strokePath (curve, roundStroke (glowWidth));
    g.setColour (duckedLineColour);
    g.strokePath (curve, roundStroke (duckedLineWidth));
}
