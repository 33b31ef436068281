#include "editor/spectrum/LevelMeter.h"

#include "editor/HardwareLookAndFeel.h"
#include "editor/JuceCompat.h"
#include "editor/Palette.h"
#include "editor/TextFit.h"

#include <algorithm>
#include <cmath>

namespace
{
// A meter's column, top to bottom: its title, the well holding the segments (the scale's
// ticks and numbers to its left, the threshold's marker to its right), its reading.
constexpr float titleHeight = 14.0f, readingHeight = 16.0f;
constexpr float barWidth = 16.0f, barMargin = 4.0f, wellCorner = 3.0f;
/** The bar's left edge this far left of the column's middle: the scale's numbers need
    more room than the marker. */
constexpr float barLeftOfMiddle = 1.0f;
constexpr float segmentInset = 3.0f, segmentWidth = 10.0f, segmentGap = 2.0f;

// The scale: a tick every 10 dB, the longer ones numbered.
constexpr int tickEveryDb = 10, numberEveryDb = 20;
constexpr float majorTickLength = 5.0f, minorTickLength = 3.0f, tickClearance = 2.0f, numberClearance = 9.0f;
constexpr float numberHeight = 12.0f;

// The threshold's marker: a bar across the segments and a pointer beside them.
constexpr float markerOverhang = 3.0f, markerThickness = 2.0f;
constexpr float pointerGap = 5.0f, pointerLength = 7.0f, pointerHalfHeight = 4.5f;

constexpr float titleFontHeight = 11.0f, numberFontHeight = 9.0f, readingFontHeight = 11.0f;

/** A level to a tenth of a decibel. A value that rounds to nothing reads "0.0", never
    "-0.0": the ducking meter at rest is the negated 0, and a level a hair under 0 dB
    reads as 0 dB. */
juce::String tenthsOfDb (float db)
{
    const auto tenths = std::round (db * 10.0f);
    return juce::String (tenths == 0.0f ? 0.0f : tenths / 10.0f, 1) + " dB";
}

/** The pixels one LED segment can touch: its glow beyond the cell, and anti-aliasing
    one pixel more. */
juce::Rectangle<int> segmentReach (juce::Rectangle<float> segments, int i)
{
    constexpr auto reach = HardwareLookAndFeel::ledGlowWidth + 1.0f;
    return LevelMeter::segmentBounds (segments, i).expanded (reach).getSmallestIntegerContainer();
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
    HardwareLookAndFeel::drawLedSegment (g, LevelMeter::segmentBounds (segments, i), colour, intensity);
}

juce::uint8 brightnessStep (float intensity)
{
    return (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, intensity));
}
} // namespace

LevelMeter::LevelMeter (Kind k, Threshold t)
    : kind (k),
      threshold (t),
      level (k == Kind::level ? silenceDb : 0.0f),
      hold (level)
{
    jassert (kind == Kind::reduction || (threshold.db != nullptr && threshold.enabled != nullptr));

    // The display takes the clicks and describes the meters to a screen reader.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

LevelMeter::LevelMeter (Kind k)
    : LevelMeter (k, Threshold {})
{
}

void LevelMeter::setArea (juce::Rectangle<float> a)
{
    area = a;
    setBounds (a.getSmallestIntegerContainer());
}

void LevelMeter::advance (float db) noexcept
{
    level = std::max (level - fallDbPerFrame, db);

    // A new peak is held for a while; once the hold runs out the peak follows the level.
    if (level >= hold)
    {
        holdLeft = kind == Kind::level ? holdFrames : 0;
        hold = level;
    }
    else if (holdLeft <= 0)
    {
        hold = level;
    }
    else
    {
        --holdLeft;
    }
}

bool LevelMeter::isAtRest() const noexcept
{
    return kind == Kind::level ? hold <= -rangeDb : level <= 0.0f;
}

juce::String LevelMeter::readingText() const
{
    if (kind == Kind::reduction)
        return tenthsOfDb (-level);
    return hold > -rangeDb ? tenthsOfDb (hold) : juce::String ("-");
}

float LevelMeter::levelDbOfPeak (float peak) noexcept
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), silenceDb) : silenceDb;
}

float LevelMeter::thresholdDb() const noexcept
{
    return kind == Kind::level ? threshold.db->load() : 0.0f;
}

bool LevelMeter::duckingOn() const noexcept
{
    return kind == Kind::level && threshold.enabled->load() > 0.5f;
}

float LevelMeter::segmentIntensity (int i) const noexcept
{
    // Segment 0 is the top one. A level meter's segment i spans the 2.5 dB above
    // -2.5 (i + 1) dB; a reduction meter's the 2.5 dB from 2.5 i dB on.
    if (kind == Kind::level)
        return juce::jlimit (0.0f, 1.0f, (level - -segmentDb * (float) (i + 1)) / segmentDb);
    return juce::jlimit (0.0f, 1.0f, (level - segmentDb * (float) i) / segmentDb);
}

//==============================================================================
LevelMeter::Geometry LevelMeter::geometry (juce::Rectangle<float> a)
{
    Geometry m;
    m.title = a.removeFromTop (titleHeight);
    m.value = a.removeFromBottom (readingHeight);
    m.bar = { a.getX() + a.getWidth() / 2.0f - barLeftOfMiddle, a.getY() + barMargin, barWidth,
              std::max (a.getHeight() - 2.0f * barMargin, 0.0f) };
    m.segments = { m.bar.getX() + segmentInset, m.bar.getY() + segmentInset, segmentWidth,
                   std::max (m.bar.getHeight() - 2.0f * segmentInset, 0.0f) };
    return m;
}

juce::Rectangle<float> LevelMeter::segmentBounds (juce::Rectangle<float> s, int i)
{
    const auto pitch = (s.getHeight() + segmentGap) / (float) numSegments;
    return { s.getX(), s.getY() + (float) i * pitch, s.getWidth(), pitch - segmentGap };
}

void LevelMeter::drawFrame (juce::Graphics& g, juce::Rectangle<float> a, const juce::String& title)
{
    const auto m = geometry (a);

    g.setFont (emberlune::makeFont (titleFontHeight));
    g.setColour (Palette::textSecondary);
    TextFit::drawLine (g, title, m.title, juce::Justification::centred, true);

    HardwareLookAndFeel::drawWell (g, m.bar, wellCorner);

    const auto left = m.title.getX();
    g.setFont (emberlune::makeFont (numberFontHeight));

    for (int d = 0; d <= (int) rangeDb; d += tickEveryDb)
    {
        const auto ty = m.segments.getY() + (float) d * m.segments.getHeight() / rangeDb;
        const auto major = d % numberEveryDb == 0;

        g.setColour (Palette::outline);
        const auto length = major ? majorTickLength : minorTickLength;
        g.fillRect (m.bar.getX() - (tickClearance + length), ty - 0.5f, length, 1.0f);

        if (major)
        {
            g.setColour (Palette::textSecondary);
            TextFit::drawLine (g, juce::String (-d),
                               juce::Rectangle<float> (left, ty - numberHeight / 2.0f, m.bar.getX() - numberClearance - left, numberHeight),
                               juce::Justification::centredRight, true);
        }
    }
}

//==============================================================================
LevelMeter::Look LevelMeter::currentLook() const
{
    Look look;
    for (int i = 0; i < numSegments; ++i)
        look.segments.push_back (brightnessStep (segmentIntensity (i)));
    look.threshold = thresholdDb();
    look.enabled = duckingOn();
    look.reading = readingText();
    return look;
}

juce::Rectangle<int> LevelMeter::local (juce::Rectangle<int> inParent) const noexcept
{
    return inParent - getPosition();
}

void LevelMeter::repaintWhatChanged()
{
    auto now = currentLook();
    const auto column = area.getSmallestIntegerContainer();

    if (now.segments.size() != shown.segments.size() || ! (now.threshold == shown.threshold) || now.enabled != shown.enabled)
    {
        // The marker moved or changed colour, and with it the segments' colours.
        repaint (local (column));
    }
    else
    {
        const auto m = geometry (area);
        for (size_t i = 0; i < now.segments.size(); ++i)
            if (now.segments[i] != shown.segments[i])
                repaint (local (segmentReach (m.segments, (int) i).getIntersection (column)));
        if (now.reading != shown.reading)
            repaint (local (m.value.getSmallestIntegerContainer().getIntersection (column)));
    }

    shown = std::move (now);
}

void LevelMeter::takeAsShown()
{
    shown = currentLook();
}

void LevelMeter::paint (juce::Graphics& g)
{
    // Drawn in the parent's coordinates, in which the frame under it went into the still
    // layer, so that every shape falls on the very sub-pixel positions it would have
    // there: coordinates taken from an origin of the meter's own would come out rounded
    // otherwise now and then. Moving there and back is exact wherever whole pixels of
    // the layout are whole multiples of the pixel density's steps (1, 1.25, 1.5, 1.75, 2...).
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
    const auto m = geometry (area);

    // The reading stands clear of the frame, so it is drawn over the still layer as it moves.
    g.setFont (emberlune::makeFont (readingFontHeight));
    g.setColour (Palette::textPrimary);
    TextFit::drawLine (g, readingText(), m.value, juce::Justification::centred, true);

    const auto& s = m.segments;
    const auto thresholdNow = thresholdDb();
    const auto on = duckingOn();

    for (int i = 0; i < numSegments; ++i)
    {
        auto colour = Palette::duckOrange;
        if (kind == Kind::level)
        {
            // Segments whose middle lies above the threshold are where the ducker acts.
            const auto lower = -segmentDb * (float) (i + 1);
            colour = on && thresholdNow < lower + segmentDb / 2.0f ? Palette::duckOrange : Palette::meterNeutral;
        }
        drawSegment (g, s, i, colour, segmentIntensity (i));
    }

    if (kind != Kind::level)
        return;

    const auto t = juce::jlimit (0.0f, 1.0f, -thresholdNow / rangeDb);
    const auto my = s.getY() + s.getHeight() * t;
    g.setColour (on ? Palette::textPrimary : Palette::outline);
    g.fillRect (s.getX() - markerOverhang, my - markerThickness / 2.0f, s.getWidth() + 2.0f * markerOverhang, markerThickness);

    juce::Path pointer;
    const auto tip = s.getRight() + pointerGap, back = s.getRight() + (pointerGap + pointerLength);
    pointer.addTriangle (tip, my, back, my - pointerHalfHeight, back, my + pointerHalfHeight);
    g.fillPath (pointer);
}
