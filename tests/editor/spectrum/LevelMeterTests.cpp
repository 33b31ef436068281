// The spectrum display's LED meter on its own: its level from frame to frame, its reading,
// its layout, its segments as painted, and what it asks to have repainted.

#include "EditorTestHelpers.h"

#include "editor/Palette.h"
#include "editor/spectrum/LevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace editor_testing;
using Kind = LevelMeter::Kind;

namespace
{
/** The ducking threshold as the processor's parameters hold it. */
struct Threshold
{
    std::atomic<float> db { -30.0f }, enabled { 1.0f };
    LevelMeter::Threshold source() const { return { &db, &enabled }; }
};

/** The opening size's meter columns. */
const juce::Rectangle<float> inputArea { 584.0f, 28.0f, 56.0f, 226.0f }, duckingArea { 640.0f, 28.0f, 56.0f, 226.0f };
} // namespace

TEST (LevelMeter, RisesAtOnceFallsAndHolds)
{
    // Ducking: rises at once, falls 1.5 dB a frame, holds nothing.
    LevelMeter ducking (Kind::reduction);
    EXPECT_EQ (ducking.getLevelDb(), 0.0f);
    ducking.advance (10.0f);
    EXPECT_EQ (ducking.getLevelDb(), 10.0f);
    for (int frame = 1; frame <= 3; ++frame)
    {
        ducking.advance (0.0f);
        EXPECT_FLOAT_EQ (ducking.getLevelDb(), 10.0f - 1.5f * (float) frame);
        EXPECT_EQ (ducking.getHoldDb(), ducking.getLevelDb());
    }
    ducking.advance (20.0f);
    EXPECT_EQ (ducking.getLevelDb(), 20.0f);

    // Input: rises at once, its peak held 45 frames, then following the level down.
    Threshold threshold;
    LevelMeter input (Kind::level, threshold.source());
    EXPECT_EQ (input.getLevelDb(), LevelMeter::silenceDb);
    const auto peakDb = LevelMeter::levelDbOfPeak (0.5f);
    input.advance (peakDb);
    EXPECT_EQ (input.getLevelDb(), peakDb);
    EXPECT_EQ (input.getHoldDb(), peakDb);

    for (int frame = 1; frame <= 45; ++frame)
    {
        input.advance (LevelMeter::silenceDb);
        EXPECT_FLOAT_EQ (input.getLevelDb(), peakDb - 1.5f * (float) frame);
        EXPECT_FLOAT_EQ (input.getHoldDb(), peakDb) << frame;
    }

    input.advance (LevelMeter::silenceDb);
    EXPECT_FLOAT_EQ (input.getHoldDb(), peakDb - 1.5f * 46.0f);
    input.advance (LevelMeter::silenceDb);
    EXPECT_FLOAT_EQ (input.getHoldDb(), input.getLevelDb());

    // A new peak over the falling one is held afresh.
    input.advance (-20.0f);
    for (int frame = 0; frame < 10; ++frame)
        input.advance (LevelMeter::silenceDb);
    EXPECT_EQ (input.getHoldDb(), -20.0f);
}

TEST (LevelMeter, ReadingsAndRest)
{
    // Each meter brought to a level by one frame, and what it then reads.
    struct Case { Kind kind; float db; const char* reading; bool atRest; };
    const Case cases[] {
        { Kind::reduction, 0.0f, "0.0 dB", true },
        { Kind::reduction, 0.04f, "0.0 dB", false }, // too small to show: no minus sign
        { Kind::reduction, 10.0f, "-10.0 dB", false },
        { Kind::reduction, 60.0f, "-60.0 dB", false },
        { Kind::level, LevelMeter::levelDbOfPeak (0.5f), "-6.0 dB", false },
        { Kind::level, -0.01f, "0.0 dB", false },    // a hair under full scale
        { Kind::level, -59.96f, "-60.0 dB", false },
        { Kind::level, -60.0f, "-", true },           // the foot of the scale
        { Kind::level, LevelMeter::silenceDb, "-", true },
    };
    Threshold threshold;
    for (const auto& c : cases)
    {
        LevelMeter meter (c.kind, threshold.source());
        meter.advance (c.db);
        EXPECT_EQ (meter.readingText(), c.reading) << c.db;
        EXPECT_EQ (meter.isAtRest(), c.atRest) << c.db;
    }
}

TEST (LevelMeter, LevelOfAPeak)
{
    struct Case { float peak, db; };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f }, Case { 0.001f, -60.0f },
                           Case { 1.0e-6f, LevelMeter::silenceDb }, Case { 0.0f, LevelMeter::silenceDb } })
        EXPECT_NEAR (LevelMeter::levelDbOfPeak (c.peak), c.db, 1.0e-3f) << c.peak;
}

TEST (LevelMeter, GeometryOfTheOpeningSize)
{
    const auto m = LevelMeter::geometry (duckingArea);
    EXPECT_EQ (m.title, juce::Rectangle<float> (640, 28, 56, 14));
    EXPECT_EQ (m.value, juce::Rectangle<float> (640, 238, 56, 16));
    EXPECT_EQ (m.bar, juce::Rectangle<float> (667, 46, 16, 188));
    EXPECT_EQ (m.segments, juce::Rectangle<float> (670, 49, 10, 182));
    const auto first = LevelMeter::segmentBounds (m.segments, 0);
    const auto second = LevelMeter::segmentBounds (m.segments, 1);
    EXPECT_NEAR (first.getHeight(), 5.67f, 0.01f);
    EXPECT_NEAR (second.getY() - first.getY(), 7.67f, 0.01f);
    EXPECT_NEAR (LevelMeter::segmentBounds (m.segments, LevelMeter::numSegments - 1).getBottom(), m.segments.getBottom(), 0.01f);

    // A column too short for its parts has an empty bar, nothing negative.
    const auto squashed = LevelMeter::geometry ({ 0.0f, 0.0f, 56.0f, 20.0f });
    EXPECT_GE (squashed.bar.getHeight(), 0.0f);
    EXPECT_GE (squashed.segments.getHeight(), 0.0f);
}

TEST (LevelMeter, SegmentsLightInTheirColours)
{
    // The meter alone, painted: a lit segment's middle takes its colour, an unlit one's
    // stays dark; above the threshold the input meter's segments are the ducker's orange
    // while the ducking is on, and the threshold's marker is bright, dim when it is off.
    struct Case { Kind kind; float db; float thresholdDb; bool enabled; int segment; juce::Colour colour; };
    const Case cases[] {
        { Kind::level, 0.0f, -30.0f, true, 5, Palette::duckOrange },    // -15 to -12.5 dB: above the threshold
        { Kind::level, 0.0f, -30.0f, true, 18, Palette::meterNeutral }, // -47.5 to -45 dB: below it
        { Kind::level, 0.0f, -30.0f, false, 5, Palette::meterNeutral },
        { Kind::level, 0.0f, -10.0f, true, 5, Palette::meterNeutral },
        { Kind::reduction, 60.0f, 0.0f, false, 23, Palette::duckOrange },
        { Kind::reduction, 60.0f, 0.0f, false, 0, Palette::duckOrange },
    };

    for (const auto& c : cases)
    {
        Threshold threshold;
        threshold.db = c.thresholdDb;
        threshold.enabled = c.enabled ? 1.0f : 0.0f;
        LevelMeter meter (c.kind, threshold.source());
        const auto area = c.kind == Kind::level ? inputArea : duckingArea;
        meter.setArea (area);
        meter.advance (c.db);

        const auto image = render (meter);
        const auto s = LevelMeter::geometry (area).segments - area.getPosition();
        const auto centre = LevelMeter::segmentBounds (s, c.segment).getCentre().toInt();
        EXPECT_TRUE (near (image.getPixelAt (centre.x, centre.y), c.colour, 30))
            << c.db << " dB, segment " << c.segment << ": " << image.getPixelAt (centre.x, centre.y).toString();

        if (c.kind == Kind::level)
        {
            const auto markerY = juce::roundToInt (s.getY() + s.getHeight() * -c.thresholdDb / LevelMeter::rangeDb - 0.5f);
            EXPECT_TRUE (near (image.getPixelAt ((int) s.getX() - 2, markerY), c.enabled ? Palette::textPrimary : Palette::outline, 20))
                << "the marker at " << c.thresholdDb << " dB";
        }
    }

    // Unlit, a segment stays dark.
    LevelMeter quiet (Kind::reduction);
    quiet.setArea (duckingArea);
    const auto image = render (quiet);
    const auto s = LevelMeter::geometry (duckingArea).segments - duckingArea.getPosition();
    const auto centre = LevelMeter::segmentBounds (s, 0).getCentre().toInt();
    EXPECT_LT (brightness (image.getPixelAt (centre.x, centre.y)), 0.5f * brightness (Palette::duckOrange));
}

TEST (LevelMeter, RepaintsOnlyWhatChanged)
{
    juce::Component display;
    display.setBounds (0, 0, 704, 260);
    Threshold threshold;
    LevelMeter meter (Kind::level, threshold.source());
    display.addAndMakeVisible (meter);
    meter.setArea (inputArea);
    auto& repaints = countRepaints (display);
    const auto column = inputArea.getSmallestIntegerContainer();
    const auto segments = LevelMeter::geometry (inputArea).segments;
    const auto segmentCentre = [&] (int i) { return LevelMeter::segmentBounds (segments, i).getCentre().toInt(); };

    // Never shown: all of it.
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 1);
    EXPECT_TRUE (repaints.areas.containsRectangle (column));

    // Nothing moved: nothing.
    repaints.count = 0;
    repaints.areas.clear();
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 0);

    // A level of -55 dB lights the lowest two segments and changes the reading: those
    // three, within the column, and not the segments above.
    meter.advance (-55.0f);
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 3);
    for (const auto& area : repaints.areas)
        EXPECT_TRUE (column.contains (area)) << area.toString();
    EXPECT_TRUE (repaints.areas.containsPoint (segmentCentre (23)));
    EXPECT_TRUE (repaints.areas.containsPoint (segmentCentre (22)));
    EXPECT_FALSE (repaints.areas.containsPoint (segmentCentre (20)));
    EXPECT_TRUE (repaints.areas.containsPoint (LevelMeter::geometry (inputArea).value.getCentre().toInt()));

    // Held: nothing moves.
    repaints.count = 0;
    repaints.areas.clear();
    meter.advance (-55.0f);
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 0);

    // The threshold moved: the whole column, once.
    threshold.db = -20.0f;
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 1);
    EXPECT_TRUE (repaints.areas.containsRectangle (column));

    // Shown whole by its owner: nothing left to repaint.
    repaints.count = 0;
    meter.advance (-10.0f);
    meter.takeAsShown();
    meter.repaintWhatChanged();
    EXPECT_EQ (repaints.count, 0);
}
