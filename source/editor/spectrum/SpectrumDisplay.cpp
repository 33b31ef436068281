#include "editor/spectrum/SpectrumDisplay.h"
#include "editor/TextFit.h"
#include "editor/WindowVisibility.h"

#include "editor/spectrum/CurveLayer.h"
#include "editor/HardwareLookAndFeel.h"
#include "editor/JuceCompat.h"
#include "editor/Palette.h"

#include "processor/ParamIDs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float silentPower = 2.5118864e-10f; // (10^-4.8)^2: -96 dB
constexpr float fallbackSampleRate = 48000.0f;
constexpr int numSegments = 24;

// How the curves look, whichever way they are drawn: "Reverb without ducking" a thin grey
// line; "Reverb as heard (ducked)" filled with a gradient from the curve's top down,
// under a soft glow and a bright line.
const juce::Colour wetLineColour = Palette::traceNeutral.withAlpha (0.85f);
const juce::Colour glowColour = Palette::accent.withAlpha (0.16f);
const juce::Colour duckedLineColour = Palette::accent.brighter (0.35f);
constexpr float wetLineWidth = 1.2f, glowWidth = 5.0f, duckedLineWidth = 1.5f;

juce::ColourGradient fillGradient (float x, float curveTop, float bottom)
{
    return { Palette::accent.withAlpha (0.45f), x, curveTop, Palette::accent.withAlpha (0.03f), x, bottom, false };
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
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

void SpectrumDisplay::tick()
{
    ++frames;
    auto& fifo = processor.analysisFifo;
    auto arrived = false;

    for (;;)
    {
        const auto n = std::min (fifo.fifo.getNumReady(), fftSize);
        int total = 0;
        {
            const auto scope = fifo.fifo.read (n);
            std::copy_n (fifo.wetSamples.data() + scope.startIndex1, scope.blockSize1, wetScratch.data());
            std::copy_n (fifo.duckedSamples.data() + scope.startIndex1, scope.blockSize1, duckedScratch.data());
            std::copy_n (fifo.wetSamples.data() + scope.startIndex2, scope.blockSize2, wetScratch.data() + scope.blockSize1);
            std::copy_n (fifo.duckedSamples.data() + scope.startIndex2, scope.blockSize2, duckedScratch.data() + scope.blockSize1);
            total = scope.blockSize1 + scope.blockSize2;
        }

        if (total == 0)
            break;

        pushSamples (wetChannel, wetScratch.data(), total);
        pushSamples (duckedChannel, duckedScratch.data(), total);
        arrived = true;
    }

    auto target = 0.0f;

    if (arrived)
    {
        analyse (wetChannel);
        analyse (duckedChannel);
        target = processor.duckingDb.load();
    }
    else
    {
        for (auto* ch : { &wetChannel, &duckedChannel })
            for (auto& v : ch->power)
                v *= 0.75f;
    }

    duckMeterDb = std::max (duckMeterDb - meterFallDb, target);

    const auto peak = processor.inputPeak.exchange (0.0f);
    const auto levelDb = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
    inputLevelDb = std::max (inputLevelDb - meterFallDb, levelDb);

    if (inputLevelDb >= inputHoldDb)
    {
        holdTicks = holdTickCount;
        inputHoldDb = inputLevelDb;
    }
    else if (holdTicks <= 0)
    {
        inputHoldDb = inputLevelDb;
    }
    else
    {
        --holdTicks;
    }

    const auto threshold = thresholdParam->load();
    const auto enabled = enabledParam->load() > 0.5f;
    const auto keyed = processor.keyInUse.load();
    const auto changed = ! (threshold == lastThreshold) || enabled != lastEnabled || keyed != keyCaption;
    lastThreshold = threshold;
    lastEnabled = enabled;
    keyCaption = keyed;

    auto silent = duckMeterDb <= 0.0f && inputHoldDb <= -60.0f;
    if (silent)
        silent = *std::max_element (wetChannel.power.begin(), wetChannel.power.end()) < silentPower;

    // Once idle, one more paint shows the settled state whole; after that nothing
    // repaints until audio, a meter, the threshold, the switch or the key's use changes
    // again. Until then, only what moved.
    if (changed || ! silent || ! wasSilent)
        repaintWhatMoved (silent && ! wasSilent);

    wasSilent = silent;
}

void SpectrumDisplay::pushSamples (AnalysisChannel& ch, const float* samples, int n)
{
    auto& h = ch.history;

    if (n < fftSize)
    {
        std::move (h.begin() + n, h.end(), h.begin());
        std::copy_n (samples, n, h.end() - n);
    }
    else
    {
        std::copy_n (samples + (n - fftSize), fftSize, h.begin());
    }
}

void SpectrumDisplay::analyse (AnalysisChannel& ch)
{
    // A history of exact zeros (a host playing silence once the tail has gone) transforms
    // to zeros, so the smoothing comes to 0.75 of each value, exactly what the decay
    // without samples gives: no transform needed for it.
    if (std::all_of (ch.history.begin(), ch.history.end(), [] (float v) { return v == 0.0f; }))
    {
        for (auto& v : ch.power)
            v *= 0.75f;
        return;
    }

    std::copy (ch.history.begin(), ch.history.end(), windowed.begin());
    window.multiplyWithWindowingTable (windowed.data(), (size_t) fftSize);
    spectrum.perform (windowed.data(), binPower.data());

    // Each bin's power as the square of its amplitude over the number of bins, smoothed.
    constexpr auto binsSquared = (float) numBins * (float) numBins;
    for (int i = 0; i < numBins; ++i)
        ch.power[(size_t) i] = 0.75f * ch.power[(size_t) i] + 0.25f * (binPower[(size_t) i] / binsSquared);
}

float SpectrumDisplay::bandLevelDb (Stream stream, float lowHz, float highHz) const
{
    return bandLevelDb (channel (stream), lowHz, highHz, processor.getSampleRate());
}

const std::vector<float>& SpectrumDisplay::getPower (Stream stream) const noexcept
{
    return channel (stream).power;
}

float SpectrumDisplay::bandLevelDb (const AnalysisChannel& ch, float lowHz, float highHz, double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? (float) sampleRate : fallbackSampleRate;
    const auto binHz = rate / (float) fftSize;
    const auto lo = lowHz / binHz;
    const auto hi = highHz / binHz;
    const auto& power = ch.power;

    float p;

    // Bin 0 holds the DC offset and never enters a curve.
    if (hi - lo >= 1.0f)
    {
        const auto first = juce::jlimit (1, numBins - 1, (int) std::ceil (lo));
        auto last = (int) hi;
        last = last < first ? first : std::min (last, numBins - 1);

        auto sum = 0.0f;
        for (int i = first; i <= last; ++i)
            sum += power[(size_t) i];
        p = sum / (float) (last - first + 1);
    }
    else
    {
        // Narrower than a bin: interpolate between the neighbouring bins.
        const auto c = juce::jlimit (1.0f, (float) (numBins - 2), (lo + hi) / 2.0f);
        const auto i = (int) c;
        p = power[(size_t) i] + (power[(size_t) i + 1] - power[(size_t) i]) * (c - (float) i);
    }

    const auto a = std::sqrt (p);
    return a > 0.0f ? std::max (20.0f * std::log10 (a), minDb) : minDb;
}

//==============================================================================
float SpectrumDisplay::xForFrequency (float hz, juce::Rectangle<float> r)
{
    return r.getX() + r.getWidth() * std::log (hz / 20.0f) / std::log (1000.0f);
}

float SpectrumDisplay::frequencyForX (float x, juce::Rectangle<float> r)
{
    return 20.0f * std::pow (1000.0f, (x - r.getX()) / r.getWidth());
}

float SpectrumDisplay::yForDb (float db, juce::Rectangle<float> r)
{
    return r.getY() + r.getHeight() - (juce::jlimit (minDb, 0.0f, db) - minDb) * r.getHeight() / -minDb;
}

SpectrumDisplay::Layout SpectrumDisplay::computeLayout (juce::Rectangle<float> bounds)
{
    Layout l;
    auto area = bounds.reduced (8.0f, 6.0f);
    l.legendRow = area.removeFromTop (18.0f);
    area.removeFromTop (4.0f);
    l.duckingArea = area.removeFromRight (56.0f);
    l.inputArea = area.removeFromRight (56.0f);
    area.removeFromRight (6.0f);
    l.scaleArea = area.removeFromLeft (30.0f);
    l.labelStrip = area.removeFromBottom (16.0f);
    l.plot = area;
    return l;
}

SpectrumDisplay::MeterGeometry SpectrumDisplay::meterGeometry (juce::Rectangle<float> a)
{
    MeterGeometry m;
    m.title = a.removeFromTop (14.0f);
    m.value = a.removeFromBottom (16.0f);
    m.bar = { a.getX() + a.getWidth() / 2.0f - 1.0f, a.getY() + 4.0f, 16.0f, std::max (a.getHeight() - 8.0f, 0.0f) };
    m.segments = { m.bar.getX() + 3.0f, m.bar.getY() + 3.0f, 10.0f, std::max (m.bar.getHeight() - 6.0f, 0.0f) };
    return m;
}

juce::Rectangle<float> SpectrumDisplay::segmentBounds (juce::Rectangle<float> s, int i)
{
    const auto pitch = (s.getHeight() + 2.0f) / (float) numSegments;
    return { s.getX(), s.getY() + (float) i * pitch, s.getWidth(), pitch - 2.0f };
}

namespace
{
/** A level to a tenth of a decibel. A value that rounds to nothing reads "0.0", never
    "-0.0": the ducking meter at rest is the negated 0, and a level a hair under 0 dB
    reads as 0 dB. */
juce::String tenthsOfDb (float db)
{
    const auto tenths = std::round (db * 10.0f);
    return juce::String (tenths == 0.0f ? 0.0f : tenths / 10.0f, 1) + " dB";
}
} // namespace

juce::String SpectrumDisplay::inputValueText() const
{
    return inputHoldDb > -60.0f ? tenthsOfDb (inputHoldDb) : juce::String ("-");
}

juce::String SpectrumDisplay::duckingValueText() const
{
    return tenthsOfDb (-duckMeterDb);
}

//==============================================================================
void SpectrumDisplay::resized()
{
    layout = computeLayout (getLocalBounds().toFloat());
    background = {};
    layerScale = 0.0f;
    shownWet.clear();
    shownDucked.clear();

    // A point every other pixel column: finer than the eye follows a spectrum. Each
    // stands for the band two pixels wide around it, whose edges depend on the size
    // alone. A plot with no room (a display not laid out yet) has no curve.
    pointBands.clear();
    const auto& r = layout.plot;
    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        for (auto px = r.getX(); px <= r.getRight(); px += 2.0f)
            pointBands.push_back ({ frequencyForX (px - 1.0f, r), frequencyForX (px + 1.0f, r) });
}

std::vector<float> SpectrumDisplay::curveHeights (const AnalysisChannel& ch, juce::Rectangle<float> r) const
{
    std::vector<float> heights;
    heights.reserve (pointBands.size());
    const auto rate = processor.getSampleRate();

    for (const auto& [lowHz, highHz] : pointBands)
        heights.push_back (yForDb (bandLevelDb (ch, lowHz, highHz, rate), r));

    return heights;
}

juce::Path SpectrumDisplay::makeCurve (const std::vector<float>& heights, juce::Rectangle<float> r)
{
    juce::Path curve;
    auto px = r.getX();

    for (size_t i = 0; i < heights.size(); ++i, px += 2.0f)
    {
        if (i == 0)
            curve.startNewSubPath (px, heights[i]);
        else
            curve.lineTo (px, heights[i]);
    }

    return curve;
}

void SpectrumDisplay::paint (juce::Graphics& g)
{
    // The still layer is drawn at the window's pixel density, and blitted 1:1.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (background.isNull() || ! (scale == backgroundScale) || keyCaption != backgroundKeyCaption)
    {
        // Opaque: every pixel of it is the screen or drawn over the screen, and a blit of
        // opaque pixels is a copy rather than a blend.
        background = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) getWidth() * scale)),
                                  std::max (1, juce::roundToInt ((float) getHeight() * scale)), false);
        juce::Graphics still (background);
        still.addTransform (juce::AffineTransform::scale (scale));
        drawBackground (still);
        backgroundScale = scale;
        backgroundKeyCaption = keyCaption;
        layerScale = 0.0f;
    }

    // What the screen shows of the curves is what the last tick found had moved; a
    // display painted before its first tick, or just resized, shows the spectra as
    // they are.
    if (shownWet.size() != pointBands.size() || shownDucked.size() != pointBands.size())
    {
        shownWet = curveHeights (wetChannel, layout.plot);
        shownDucked = curveHeights (duckedChannel, layout.plot);
        layerScale = 0.0f;
    }

    // At a whole-numbered pixel density the curves are drawn into an image of the plot's
    // size, where each frame draws anew only what moved, and copied like the still layer;
    // at any other the renderer draws them.
    const auto plot = layout.plot.getSmallestIntegerContainer();
    if (scale == std::round (scale) && ! plot.isEmpty() && ! shownWet.empty())
    {
        // A new scale draws the still layer anew, and with it this one.
        if (! (layerScale == scale) || curveLayerImage.isNull())
            drawCurveLayer (scale);

        drawStillLayer (g, scale, plot);
        drawImagePiece (g, curveLayerImage, plot, plot, scale);
    }
    else
    {
        drawStillLayer (g, scale, {});
        drawCurves (g, layout.plot);
    }

    drawInputMeter (g, layout.inputArea);
    drawDuckingMeter (g, layout.duckingArea);
}

void SpectrumDisplay::drawImagePiece (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> imageArea,
                                      juce::Rectangle<int> piece, float scale)
{
    // The renderer clips an image to the whole of the area being painted, line by line,
    // however little of it shows; so an image goes on screen in pieces, each the part of
    // it under the area to be painted there, which is a plain copy. Where the part would
    // not fall on whole pixels, the image goes whole.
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

void SpectrumDisplay::drawStillLayer (juce::Graphics& g, float scale, juce::Rectangle<int> covered) const
{
    // Each part of the display (the plot, each meter and what lies round them) is a
    // piece of its own; what the curve layer covers is left to it.
    const auto& l = layout;
    const juce::Rectangle<int> parts[] {
        l.plot.withTop (l.legendRow.getBottom()).withBottom (l.labelStrip.getBottom()).getSmallestIntegerContainer(),
        l.inputArea.getSmallestIntegerContainer(),
        l.duckingArea.getSmallestIntegerContainer()
    };

    juce::RectangleList<int> pieces (parts[0]);
    pieces.subtract (covered);
    pieces.add (parts[1]);
    pieces.add (parts[2]);

    juce::RectangleList<int> rest (getLocalBounds());
    for (const auto& part : parts)
        rest.subtract (part);

    for (const auto& piece : pieces)
        drawImagePiece (g, background, getLocalBounds(), piece, scale);
    for (const auto& piece : rest)
        drawImagePiece (g, background, getLocalBounds(), piece, scale);
}

void SpectrumDisplay::pointsOnLayer (const std::vector<float>& heights, float scale, std::vector<juce::Point<float>>& points) const
{
    // In the layer's pixels, (0, 0) at the plot's top left: a point every other column.
    const auto plotTop = (float) layout.plot.getSmallestIntegerContainer().getY();
    points.clear();
    auto px = 0.0f;
    for (auto y : heights)
    {
        points.push_back ({ px * scale, (y - plotTop) * scale });
        px += 2.0f;
    }
}

std::vector<juce::PixelARGB> SpectrumDisplay::fillRowsFor (const std::vector<float>& ducked, float scale) const
{
    // The fill's colour in each row, from the framework's own gradient: the same
    // gradient as the renderer's fill, on a column one pixel wide. It runs from the
    // ducked curve's highest point to the floor.
    const auto plot = layout.plot.getSmallestIntegerContainer();
    auto curveTop = plot.toFloat().getBottom();
    for (auto y : ducked)
        curveTop = std::min (curveTop, y);

    juce::Image column (juce::Image::ARGB, 1, std::max (1, plot.getHeight() * (int) scale), true);
    {
        juce::Graphics cg (column);
        cg.setGradientFill (fillGradient (0.0f, (curveTop - (float) plot.getY()) * scale, (float) plot.getHeight() * scale));
        cg.fillAll();
    }
    const juce::Image::BitmapData rows (column, juce::Image::BitmapData::readOnly);
    std::vector<juce::PixelARGB> colours ((size_t) column.getHeight());
    for (int y = 0; y < column.getHeight(); ++y)
        colours[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (rows.getPixelPointer (0, y));
    return colours;
}

CurveLayer::Curves SpectrumDisplay::layerCurves (const std::vector<juce::Point<float>>& wet, const std::vector<juce::Point<float>>& ducked,
                                                 const std::vector<juce::PixelARGB>& rows, float scale)
{
    CurveLayer::Curves curves;
    curves.back = wet;
    curves.backLine = { wetLineColour.getPixelARGB(), wetLineWidth * scale };
    curves.front = ducked;
    curves.fillRows = rows;
    curves.glow = { glowColour.getPixelARGB(), glowWidth * scale };
    curves.line = { duckedLineColour.getPixelARGB(), duckedLineWidth * scale };
    return curves;
}

void SpectrumDisplay::drawCurveLayer (float scale)
{
    const auto plot = layout.plot.getSmallestIntegerContainer();
    const auto s = (int) scale;
    if (curveLayerImage.getWidth() != plot.getWidth() * s || curveLayerImage.getHeight() != plot.getHeight() * s)
        curveLayerImage = juce::Image (juce::Image::RGB, std::max (1, plot.getWidth() * s), std::max (1, plot.getHeight() * s), false);

    pointsOnLayer (shownWet, scale, wetPoints);
    pointsOnLayer (shownDucked, scale, duckedPoints);
    fillRows = fillRowsFor (shownDucked, scale);
    CurveLayer::render (curveLayerImage, background, plot.getPosition() * s, layerCurves (wetPoints, duckedPoints, fillRows, scale),
                        curveLayerImage.getBounds());
    layerScale = scale;
}

namespace
{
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

bool SpectrumDisplay::updateCurveLayer (const std::vector<float>& wet, const std::vector<float>& ducked)
{
    const auto plot = layout.plot.getSmallestIntegerContainer();
    if (! (layerScale > 0.0f) || ! (layerScale == backgroundScale) || curveLayerImage.isNull() || background.isNull())
        return false;

    const auto s = (int) layerScale;
    std::vector<juce::Point<float>> newWet, newDucked;
    pointsOnLayer (wet, layerScale, newWet);
    pointsOnLayer (ducked, layerScale, newDucked);
    auto rows = fillRows;
    holdRows (rows, fillRowsFor (ducked, layerScale));

    const auto after = layerCurves (newWet, newDucked, rows, layerScale);
    const auto changed = CurveLayer::changedAreas (layerCurves (wetPoints, duckedPoints, fillRows, layerScale), after,
                                                   curveLayerImage.getWidth(), curveLayerImage.getHeight());
    CurveLayer::render (curveLayerImage, background, plot.getPosition() * s, after, changed);

    // Each area the window repaints costs it about as much as this many pixels, besides
    // its pixels.
    constexpr int areaCost = 4096;
    for (const auto& area : areasToRepaint (changed, areaCost * s * s))
        repaint (juce::Rectangle<int>::leftTopRightBottom (plot.getX() + area.getX() / s, plot.getY() + area.getY() / s,
                                                           plot.getX() + (area.getRight() + s - 1) / s,
                                                           plot.getY() + (area.getBottom() + s - 1) / s));

    wetPoints = std::move (newWet);
    duckedPoints = std::move (newDucked);
    fillRows = std::move (rows);
    return true;
}

void SpectrumDisplay::forgetCurveLayer()
{
    layerScale = 0.0f;
}

void SpectrumDisplay::drawBackground (juce::Graphics& g) const
{
    const auto b = getLocalBounds().toFloat();
    g.fillAll (Palette::screen);
    HardwareLookAndFeel::drawInsetEdges (g, b);

    const auto& r = layout.plot;
    HardwareLookAndFeel::drawWell (g, { r.getX() - 1.0f, r.getY() - 1.0f,
                                        std::max (r.getWidth() + 2.0f, 0.0f), std::max (r.getHeight() + 2.0f, 0.0f) }, 0.0f);
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                                  juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight())));

        for (float decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        {
            for (int k = 1; k <= 9; ++k)
            {
                const auto f = (float) k * decade;
                if (f <= 20.0f || f >= 20000.0f)
                    continue;

                g.setColour (k == 1 ? Palette::grid : Palette::grid.withAlpha (0.4f));
                g.drawVerticalLine (juce::roundToInt (xForFrequency (f, r)), r.getY(), r.getBottom());
            }
        }

        for (int d = -12; d >= -84; d -= 12)
        {
            g.setColour (d % 24 == 0 ? Palette::grid : Palette::grid.withAlpha (0.4f));
            g.drawHorizontalLine (juce::roundToInt (yForDb ((float) d, r)), r.getX(), r.getRight());
        }
    }

    drawMeterFrame (g, layout.inputArea, getInputCaption());
    drawMeterFrame (g, layout.duckingArea, "Ducking");

    g.setFont (emberlune::makeFont (11.0f));
    g.setColour (Palette::textSecondary);

    for (int d : { 0, -24, -48, -72, -96 })
    {
        auto cy = yForDb ((float) d, r);
        cy = cy < r.getY() + 6.0f ? r.getY() + 6.0f : std::min (cy, r.getBottom() - 6.0f);
        TextFit::drawLine (g, juce::String (d), juce::Rectangle<float> (layout.scaleArea.getX(), cy - 7.0f, layout.scaleArea.getWidth() - 5.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    const std::pair<float, const char*> frequencyLabels[] { { 100.0f, "100 Hz" }, { 1000.0f, "1 kHz" }, { 10000.0f, "10 kHz" } };
    for (const auto& [hz, text] : frequencyLabels)
    {
        const auto cx = xForFrequency (hz, r);
        TextFit::drawLine (g, text, juce::Rectangle<float> (cx - 30.0f, r.getBottom() + 2.0f, 60.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    g.setFont (emberlune::makeFont (12.0f));
    auto legend = layout.legendRow;
    drawLegendItem (g, legend, Palette::traceNeutral, "Reverb without ducking");
    drawLegendItem (g, legend, Palette::accent, "Reverb as heard (ducked)");
}

void SpectrumDisplay::drawCurves (juce::Graphics& g, juce::Rectangle<float> r) const
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                              juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight())));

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

void SpectrumDisplay::drawMeterFrame (juce::Graphics& g, juce::Rectangle<float> a, const juce::String& title)
{
    const auto m = meterGeometry (a);

    g.setFont (emberlune::makeFont (11.0f));
    g.setColour (Palette::textSecondary);
    TextFit::drawLine (g, title, m.title, juce::Justification::centred, true);

    HardwareLookAndFeel::drawWell (g, m.bar, 3.0f);

    const auto left = m.title.getX();
    g.setFont (emberlune::makeFont (9.0f));

    for (int d = 0; d <= 60; d += 10)
    {
        const auto ty = m.segments.getY() + (float) d * m.segments.getHeight() / 60.0f;
        const auto major = d % 20 == 0;

        g.setColour (Palette::outline);
        if (major)
            g.fillRect (m.bar.getX() - 7.0f, ty - 0.5f, 5.0f, 1.0f);
        else
            g.fillRect (m.bar.getX() - 5.0f, ty - 0.5f, 3.0f, 1.0f);

        if (major)
        {
            g.setColour (Palette::textSecondary);
            TextFit::drawLine (g, juce::String (-d), juce::Rectangle<float> (left, ty - 6.0f, m.bar.getX() - 9.0f - left, 12.0f),
                        juce::Justification::centredRight, true);
        }
    }
}

namespace
{
/** A meter's reading, under its bar; it stands clear of the frame, so it is drawn over
    the still layer as it moves. */
void drawReading (juce::Graphics& g, juce::Rectangle<float> valueArea, const juce::String& text)
{
    g.setFont (emberlune::makeFont (11.0f));
    g.setColour (Palette::textPrimary);
    TextFit::drawLine (g, text, valueArea, juce::Justification::centred, true);
}

/** The pixels one LED segment can touch: its glow reaches 1.5 px beyond the cell, and
    anti-aliasing one pixel more. */
juce::Rectangle<int> segmentReach (juce::Rectangle<float> segments, int i)
{
    return SpectrumDisplay::segmentBounds (segments, i).expanded (2.5f).getSmallestIntegerContainer();
}

/** One LED segment, if the area being painted reaches it, clipped to what it can touch:
    the renderer then meets one rectangle, not the whole list of areas a window hands
    over, for its shapes. */
void drawSegment (juce::Graphics& g, juce::Rectangle<float> segments, int i, juce::Colour colour, float intensity)
{
    const auto reach = segmentReach (segments, i);
    if (! g.clipRegionIntersects (reach))
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (reach);
    HardwareLookAndFeel::drawLedSegment (g, SpectrumDisplay::segmentBounds (segments, i), colour, intensity);
}

juce::uint8 brightnessStep (float intensity)
{
    return (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, intensity));
}

float inputSegmentIntensity (float levelDb, int i)
{
    return juce::jlimit (0.0f, 1.0f, (levelDb - -2.5f * (float) (i + 1)) / 2.5f);
}

float duckingSegmentIntensity (float duckDb, int i)
{
    return juce::jlimit (0.0f, 1.0f, (duckDb - 2.5f * (float) i) / 2.5f);
}
} // namespace

void SpectrumDisplay::drawInputMeter (juce::Graphics& g, juce::Rectangle<float> a) const
{
    const auto m = meterGeometry (a);
    drawReading (g, m.value, inputValueText());

    const auto& s = m.segments;
    const auto threshold = thresholdParam->load();
    const auto enabled = enabledParam->load() > 0.5f;

    for (int i = 0; i < numSegments; ++i)
    {
        const auto lower = -2.5f * (float) (i + 1);
        // Segments whose middle lies above the threshold are where the ducker acts.
        const auto colour = enabled && threshold < lower + 1.25f ? Palette::duckOrange : Palette::meterNeutral;
        drawSegment (g, s, i, colour, inputSegmentIntensity (inputLevelDb, i));
    }

    const auto t = juce::jlimit (0.0f, 1.0f, -threshold / 60.0f);
    const auto my = s.getY() + s.getHeight() * t;
    g.setColour (enabled ? Palette::textPrimary : Palette::outline);
    g.fillRect (s.getX() - 3.0f, my - 1.0f, s.getWidth() + 6.0f, 2.0f);

    juce::Path marker;
    marker.addTriangle (s.getRight() + 5.0f, my, s.getRight() + 12.0f, my - 4.5f, s.getRight() + 12.0f, my + 4.5f);
    g.fillPath (marker);
}

void SpectrumDisplay::drawDuckingMeter (juce::Graphics& g, juce::Rectangle<float> a) const
{
    const auto m = meterGeometry (a);
    drawReading (g, m.value, duckingValueText());

    for (int i = 0; i < numSegments; ++i)
        drawSegment (g, m.segments, i, Palette::duckOrange, duckingSegmentIntensity (duckMeterDb, i));
}

SpectrumDisplay::MeterLook SpectrumDisplay::inputMeterLook() const
{
    MeterLook look;
    for (int i = 0; i < numSegments; ++i)
        look.segments.push_back (brightnessStep (inputSegmentIntensity (inputLevelDb, i)));
    look.threshold = thresholdParam->load();
    look.enabled = enabledParam->load() > 0.5f;
    look.reading = inputValueText();
    return look;
}

SpectrumDisplay::MeterLook SpectrumDisplay::duckingMeterLook() const
{
    MeterLook look;
    for (int i = 0; i < numSegments; ++i)
        look.segments.push_back (brightnessStep (duckingSegmentIntensity (duckMeterDb, i)));
    look.reading = duckingValueText();
    return look;
}

void SpectrumDisplay::repaintWhatMoved (bool everything)
{
    const auto& plot = layout.plot;
    auto wet = curveHeights (wetChannel, plot);
    auto ducked = curveHeights (duckedChannel, plot);
    auto input = inputMeterLook();
    auto ducking = duckingMeterLook();

    const auto movedBy = [] (const std::vector<float>& now, const std::vector<float>& shown)
    {
        if (now.size() != shown.size())
            return std::numeric_limits<float>::max();

        auto most = 0.0f;
        for (size_t i = 0; i < now.size(); ++i)
            most = std::max (most, std::abs (now[i] - shown[i]));
        return most;
    };

    // The curve layer is drawn again whole only for curves that are shown anew and were
    // not drawn into it here.
    auto curvesShownAnew = true;

    if (everything || keyCaption != backgroundKeyCaption)
    {
        repaint();
    }
    else
    {
        // A curve that moved by less than a pixel everywhere stays as it is shown. One
        // that moved draws anew, and repaints, the parts of the curve layer that changed;
        // without a layer (before the first paint, or at a pixel density the renderer
        // draws the curves at), the plot from the highest point of the curves shown and
        // to be shown, with room for the glow's width, down to the floor.
        if (movedBy (wet, shownWet) >= 1.0f || movedBy (ducked, shownDucked) >= 1.0f)
        {
            if (updateCurveLayer (wet, ducked))
            {
                curvesShownAnew = false;
            }
            else
            {
                auto top = plot.getBottom();
                for (const auto* heights : { &wet, &ducked, &shownWet, &shownDucked })
                    for (auto y : *heights)
                        top = std::min (top, y);

                repaint (plot.withTop (std::max (plot.getY(), top - 4.0f)).getSmallestIntegerContainer());
            }
        }
        else
        {
            wet = std::move (shownWet);
            ducked = std::move (shownDucked);
            curvesShownAnew = false;
        }

        // A meter repaints the segments whose brightness changed and the reading if it
        // changed; the whole meter only when its marker moved or changed colour.
        const auto repaintMeter = [this] (juce::Rectangle<float> area, const MeterLook& now, const MeterLook& shown)
        {
            const auto column = area.getSmallestIntegerContainer();
            if (now.segments.size() != shown.segments.size() || ! (now.threshold == shown.threshold)
                || now.enabled != shown.enabled)
            {
                repaint (column);
                return;
            }

            const auto m = meterGeometry (area);
            for (size_t i = 0; i < now.segments.size(); ++i)
                if (now.segments[i] != shown.segments[i])
                    repaint (segmentReach (m.segments, (int) i).getIntersection (column));
            if (now.reading != shown.reading)
                repaint (m.value.getSmallestIntegerContainer().getIntersection (column));
        };
        repaintMeter (layout.inputArea, input, shownInput);
        repaintMeter (layout.duckingArea, ducking, shownDucking);
    }

    if (curvesShownAnew)
        layerScale = 0.0f;
    shownWet = std::move (wet);
    shownDucked = std::move (ducked);
    shownInput = std::move (input);
    shownDucking = std::move (ducking);
}

void SpectrumDisplay::drawLegendItem (juce::Graphics& g, juce::Rectangle<float>& row, juce::Colour colour, const juce::String& text)
{
    g.setColour (colour);
    const auto swatch = row.removeFromLeft (14.0f);
    g.fillRect (swatch.getX() + (swatch.getWidth() - 14.0f) / 2.0f, row.getY() + (row.getHeight() - 3.0f) / 2.0f, 14.0f, 3.0f);

    row.removeFromLeft (6.0f);
    g.setColour (Palette::textPrimary);
    TextFit::drawLine (g, text, row.removeFromLeft (150.0f), juce::Justification::centredLeft, true);
}
