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

/** An image on the layers' pixel grid (see SpectrumPlot::PixelGrid) on screen, where it
    lies under `piece`, in the owner's units: `pixels` are the pixels of the part being
    painted, in the grid's, and `imageArea` where the image lies in them.

    The renderer clips an image to the whole of the area being painted, line by line,
    however little of it shows; so an image goes on screen in pieces, each the part of it
    under the area to be painted there. Each of its pixels is one of the window's, so the
    renderer copies them; its lowest resampling quality takes a transform a rounding
    error away from a whole number of pixels as the copy it is meant to be. */
void drawImagePixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> imageArea, juce::Rectangle<int> pixels,
                      float scale, juce::Point<float> offset)
{
    pixels = pixels.getIntersection (imageArea);
    if (pixels.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image.getClippedImage (pixels - imageArea.getPosition()),
                            juce::AffineTransform::translation ((float) pixels.getX() - offset.x, (float) pixels.getY() - offset.y)
                                .scaled (1.0f / scale));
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
    stillLayerGrid.reset();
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
    stillLayerGrid.reset();
}

void SpectrumPlot::forgetCurveLayer()
{
    curveLayerGrid.reset();
}

//==============================================================================
juce::Rectangle<int> SpectrumPlot::PixelGrid::pixelsOf (juce::Rectangle<int> area) const noexcept
{
    // Every pixel the area touches, as the renderer's clip takes it.
    return (area.toFloat() * scale + offset).getSmallestIntegerContainer();
}

juce::Rectangle<int> SpectrumPlot::PixelGrid::unitsHolding (juce::Rectangle<int> pixels) const noexcept
{
    return ((pixels.toFloat() - offset) / scale).getSmallestIntegerContainer();
}

SpectrumPlot::PixelGrid SpectrumPlot::gridFor (juce::Graphics& g) const
{
    // A window paints its top-level component from a whole pixel, each component inside
    // it where its position and any transform (a host's content scale) put it; so the
    // owner's origin lies where its place in the top-level component, at that
    // component's pixel density, puts it.
    PixelGrid grid;
    grid.scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    const auto* top = owner.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&owner, juce::Point<float>());
    const auto unit = (top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f)) - origin).getDistanceFromOrigin();
    const auto physical = origin * (unit > 0.0f ? grid.scale / unit : grid.scale);

    // Within a rounding error of a pixel's edge is on it.
    constexpr float onTheEdge = 1.0e-3f;
    const auto within = [] (float v)
    {
        const auto part = v - std::floor (v);
        return part < onTheEdge || part > 1.0f - onTheEdge ? 0.0f : part;
    };
    grid.offset = { within (physical.x), within (physical.y) };
    return grid;
}

juce::Point<float> SpectrumPlot::plotOnLayer (const PixelGrid& grid) const noexcept
{
    const auto plotArea = plot.getSmallestIntegerContainer();
    return plotArea.getPosition().toFloat() * grid.scale + grid.offset - grid.pixelsOf (plotArea).getPosition().toFloat();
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
    // The still layer is drawn on the window's pixels, and copied 1:1; a new one draws
    // the curve layer anew over it.
    const auto grid = gridFor (g);
    if (stillLayer.isNull() || stillLayerGrid != grid)
    {
        drawStillLayer (grid);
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

    // The curves are drawn into an image of the pixels the plot touches, where each frame
    // draws anew only what moved, and copied like the still layer; a plot with no room or
    // no curves leaves them to the renderer.
    const auto plotArea = plot.getSmallestIntegerContainer();
    curvesFromLayer = ! plotArea.isEmpty() && ! shownWet.empty();
    if (curvesFromLayer)
    {
        if (curveLayerGrid != grid || curveLayer.isNull())
            drawCurveLayer (grid);

        drawStillPieces (g, grid, plotArea);
        if (g.clipRegionIntersects (plotArea))
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (plotArea);
            drawImagePixels (g, curveLayer, curveLayerArea, grid.pixelsOf (g.getClipBounds()), grid.scale, grid.offset);
        }
    }
    else
    {
        drawStillPieces (g, grid, {});
        drawCurves (g, plot, shownWet, shownDucked);
    }
}

void SpectrumPlot::drawStillLayer (const PixelGrid& grid)
{
    // Opaque: every pixel of it is the screen or drawn over the screen, and a blit of
    // opaque pixels is a copy rather than a blend.
    const auto pixels = grid.pixelsOf (owner.getLocalBounds());
    stillLayer = juce::Image (juce::Image::RGB, std::max (1, pixels.getRight()), std::max (1, pixels.getBottom()), false);
    juce::Graphics still (stillLayer);
    still.addTransform (juce::AffineTransform::scale (grid.scale).translated (grid.offset));
    drawStillPicture (still);
    stillLayerGrid = grid;
}

void SpectrumPlot::drawStillPieces (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<int> covered) const
{
    // Each part of the owner (the plot with what lies round it, and each other part) is
    // a piece of its own, and so is each piece of what lies between them; what the curve
    // layer covers is left to it, which is drawn after them over any pixel they share.
    juce::RectangleList<int> pieces (plotPart);
    pieces.subtract (covered);
    for (const auto& part : otherParts)
        pieces.add (part);

    juce::RectangleList<int> rest (owner.getLocalBounds());
    rest.subtract (plotPart);
    for (const auto& part : otherParts)
        rest.subtract (part);

    for (const auto* list : { &pieces, &rest })
    {
        for (const auto& piece : *list)
        {
            if (! g.clipRegionIntersects (piece))
                continue;
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (piece);
            drawImagePixels (g, stillLayer, stillLayer.getBounds(), grid.pixelsOf (g.getClipBounds()), grid.scale, grid.offset);
        }
    }
}

CurveLayer::Points SpectrumPlot::pointsOnLayer (const std::vector<float>& heights, const PixelGrid& grid) const
{
    // In the layer's pixels, from where the plot's whole units start in it.
    const auto plotArea = plot.getSmallestIntegerContainer();
    const auto start = plotOnLayer (grid);
    const auto left = plot.getX() - (float) plotArea.getX(), plotTop = (float) plotArea.getY();
    CurveLayer::Points points;
    points.reserve (heights.size());
    auto px = 0.0f;
    for (auto y : heights)
    {
        points.push_back ({ (left + px) * grid.scale + start.x, (y - plotTop) * grid.scale + start.y });
        px += pointSpacing;
    }
    return points;
}

std::vector<juce::PixelARGB> SpectrumPlot::fillRowsFor (const std::vector<float>& ducked, const PixelGrid& grid) const
{
    // The fill's colour in each row, from the framework's own gradient: the same
    // gradient as the renderer's fill, on a column one pixel wide. It runs from the
    // ducked curve's highest point to the floor.
    const auto plotArea = plot.getSmallestIntegerContainer();
    auto curveTop = plotArea.toFloat().getBottom();
    for (auto y : ducked)
        curveTop = std::min (curveTop, y);

    const auto start = plotOnLayer (grid);
    const auto plotTop = (float) plotArea.getY();
    juce::Image column (juce::Image::ARGB, 1, std::max (1, grid.pixelsOf (plotArea).getHeight()), true);
    {
        juce::Graphics cg (column);
        cg.setGradientFill (fillGradient (0.0f, (curveTop - plotTop) * grid.scale + start.y, (plot.getBottom() - plotTop) * grid.scale + start.y));
        cg.fillAll();
    }
    const juce::Image::BitmapData rows (column, juce::Image::BitmapData::readOnly);
    std::vector<juce::PixelARGB> colours ((size_t) column.getHeight());
    for (int y = 0; y < column.getHeight(); ++y)
        colours[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (rows.getPixelPointer (0, y));
    return colours;
}

CurveLayer::Curves SpectrumPlot::layerCurves (const std::vector<float>& wet, const std::vector<float>& ducked,
                                              std::vector<juce::PixelARGB> rows, const PixelGrid& grid) const
{
    const auto scale = grid.scale;
    const auto plotArea = plot.getSmallestIntegerContainer();
    const auto start = plotOnLayer (grid);

    CurveLayer::Curves curves;
    curves.back = pointsOnLayer (wet, grid);
    curves.backLine = { wetLineColour.getPixelARGB(), wetLineWidth * scale };
    curves.front = pointsOnLayer (ducked, grid);
    curves.fillRows = std::move (rows);
    curves.glow = { glowColour.getPixelARGB(), glowWidth * scale };
    curves.line = { duckedLineColour.getPixelARGB(), duckedLineWidth * scale };
    // The fill is closed along the plot's foot, to its right edge, as the renderer's path is.
    curves.fillCorner = juce::Point<float> ((plot.getRight() - (float) plotArea.getX()) * scale + start.x,
                                            (plot.getBottom() - (float) plotArea.getY()) * scale + start.y);
    return curves;
}

void SpectrumPlot::drawCurveLayer (const PixelGrid& grid)
{
    curveLayerArea = grid.pixelsOf (plot.getSmallestIntegerContainer());
    if (curveLayer.getWidth() != curveLayerArea.getWidth() || curveLayer.getHeight() != curveLayerArea.getHeight())
        curveLayer = juce::Image (juce::Image::RGB, std::max (1, curveLayerArea.getWidth()), std::max (1, curveLayerArea.getHeight()), false);

    onLayer = layerCurves (shownWet, shownDucked, fillRowsFor (shownDucked, grid), grid);
    CurveLayer::render (curveLayer, stillLayer, curveLayerArea.getPosition(), onLayer, curveLayer.getBounds());
    curveLayerGrid = grid;
}

bool SpectrumPlot::updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked)
{
    // Only a layer that holds the shown curves over the still layer as it is now can be
    // drawn anew in parts.
    if (! curveLayerGrid.has_value() || ! stillLayerGrid.has_value() || *curveLayerGrid != *stillLayerGrid
        || curveLayer.isNull() || stillLayer.isNull())
        return false;

    const auto grid = *curveLayerGrid;
    auto rows = onLayer.fillRows;
    holdRows (rows, fillRowsFor (ducked, grid));
    auto after = layerCurves (wet, ducked, std::move (rows), grid);
    const auto changed = CurveLayer::changedAreas (onLayer, after, curveLayer.getWidth(), curveLayer.getHeight());
    CurveLayer::render (curveLayer, stillLayer, curveLayerArea.getPosition(), after, changed);

    // The layer's edge pixels may reach past the plot's units, which hold every pixel
    // they touch all the same.
    const auto plotArea = plot.getSmallestIntegerContainer();
    for (const auto& area : areasToRepaint (changed, juce::roundToInt ((float) repaintAreaCost * grid.scale * grid.scale)))
        owner.repaint (grid.unitsHolding (area + curveLayerArea.getPosition()).getIntersection (plotArea));

    onLayer = std::move (after);
    return true;
}

void SpectrumPlot::drawCurves (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<float>& wet,
                               const std::vector<float>& ducked)
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (plotClip (r));

    g.setColour (wetLineColour);
    g.strokePath (makeCurve (wet, r), roundStroke (wetLineWidth));

    const auto curve = makeCurve (ducked, r);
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
