/*
 * Checks how the look and feel paints a rotary knob, a toggle button's LED, a well and LED
 * segments by reading single pixels of rendered images. The two helpers each put one control of a
 * fixed size under the look and feel and return its picture, so the pixel coordinates in the tests
 * hold only for those sizes. The static drawing functions need no control and paint straight onto
 * an image. Most expected colours come from the palette and are compared within a tolerance.
 */
#include "EditorTestHelpers.h"

#include "editor/HardwareLookAndFeel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

using namespace editor_testing;

namespace
{
// The range goes in before the value, because a slider clamps its value to the range in force.
// Without a text box the knob has the whole 80 by 80 area, which puts its centre at (40, 40).
juce::Image renderKnob (HardwareLookAndFeel& lnf, double value)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lnf);
    knob.setRange (0.0, 1.0);
    knob.setValue (value, juce::dontSendNotification);
    knob.setBounds (0, 0, 80, 80);
    auto image = render (knob);
    knob.setLookAndFeel (nullptr);
    return image;
}

// 110 by 24 is also the size of the ducking switch in the editor's layout, so the LED sits at the
// same offset here as there.
juce::Image renderLed (HardwareLookAndFeel& lnf, bool on)
{
    juce::ToggleButton button ("Ducking");
    button.setLookAndFeel (&lnf);
    button.setToggleState (on, juce::dontSendNotification);
    button.setBounds (0, 0, 110, 24);
    auto image = render (button);
    button.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (HardwareLookAndFeel, KnobValueArc)
{
    HardwareLookAndFeel lnf;

    // The arc's radius is 36.5 around (40, 40): its top is at y 3.5, its end (2.8 pi)
    // near (61.5, 69.5).
    const auto atMin = renderKnob (lnf, 0.0);
    const auto atMax = renderKnob (lnf, 1.0);

    EXPECT_TRUE (near (atMin.getPixelAt (40, 3), Palette::knobTrack, 12)) << atMin.getPixelAt (40, 3).toDisplayString (true);
    EXPECT_TRUE (near (atMax.getPixelAt (40, 3), Palette::accent, 12)) << atMax.getPixelAt (40, 3).toDisplayString (true);
    // Angles run clockwise from the top: x is 40 + 36.5 sin (2.8 pi) = 61.5 and y is 40 - 36.5 cos
    // (2.8 pi) = 69.5, a point inside pixel (61, 69).
    EXPECT_TRUE (near (atMax.getPixelAt (61, 69), Palette::accent, 30)) << atMax.getPixelAt (61, 69).toDisplayString (true);

    // Near the start of the track, at the minimum, nothing blue: no glow, no arc.
    int bluish = 0;
    // The whole picture is scanned. Faint pixels, at most half opaque, are passed over, and so are
    // those close to the brightened accent.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const auto p = atMin.getPixelAt (x, y);
            if (p.getBlue() > p.getRed() + 60 && p.getAlpha() > 128 && ! near (p, Palette::accent.brighter (0.3f), 60))
                ++bluish;
        }
    EXPECT_EQ (bluish, 0);

    savePng (atMin, "knob-min");
    savePng (atMax, "knob-max");
}

TEST (HardwareLookAndFeel, DuckingLedOffAndOn)
{
    HardwareLookAndFeel lnf;
    const auto off = renderLed (lnf, false).getPixelAt (15, 12);
    const auto on = renderLed (lnf, true).getPixelAt (15, 12);

    EXPECT_TRUE (near (off, Palette::duckOrange.withMultipliedBrightness (0.25f), 6)) << off.toDisplayString (true);
    EXPECT_GT (on.getRed(), 220) << on.toDisplayString (true);
    EXPECT_GT (brightness (on), 3.0f * brightness (off));

    // The halo glows beyond the LED only when it is on.
    const auto haloOff = renderLed (lnf, false).getPixelAt (15, 3);
    const auto haloOn = renderLed (lnf, true).getPixelAt (15, 3);
    EXPECT_GT (haloOn.getRed(), haloOff.getRed() + 20);
}

TEST (HardwareLookAndFeel, WellRimsAndLedSegments)
{
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so that all drawing has
        // reached the image.
        juce::Graphics g (image);
        g.fillAll (Palette::panelFace);
        HardwareLookAndFeel::drawWell (g, { 0.0f, 0.0f, 60.0f, 30.0f }, 4.0f);
    }

    EXPECT_TRUE (near (image.getPixelAt (30, 0), Palette::wellRimTop, 4)) << image.getPixelAt (30, 0).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (30, 29), Palette::wellRimBottom, 6)) << image.getPixelAt (30, 29).toDisplayString (true);
    EXPECT_LT (brightness (image.getPixelAt (30, 15)), 0.06f);
    EXPECT_GT (brightness (image.getPixelAt (30, 29)), brightness (image.getPixelAt (30, 0)) + 0.2f);

    juce::Image leds (juce::Image::ARGB, 40, 10, true);
    {
        juce::Graphics g (leds);
        g.fillAll (juce::Colours::black);
        // This segment covers x 2 to 12 and the next x 22 to 32, so columns 1 and 21 lie just
        // outside their left edges, where only a glow can change the black.
        HardwareLookAndFeel::drawLedSegment (g, { 2.0f, 2.0f, 10.0f, 6.0f }, Palette::duckOrange, 0.0f);
        HardwareLookAndFeel::drawLedSegment (g, { 22.0f, 2.0f, 10.0f, 6.0f }, Palette::duckOrange, 1.0f);
    }
    EXPECT_TRUE (near (leds.getPixelAt (7, 7), Palette::duckOrange.withMultipliedBrightness (0.2f), 4));
    EXPECT_TRUE (near (leds.getPixelAt (27, 7), Palette::duckOrange, 20)) << leds.getPixelAt (27, 7).toDisplayString (true);
    EXPECT_EQ (leds.getPixelAt (1, 5), juce::Colour (juce::Colours::black)); // no glow when dark
    EXPECT_NE (leds.getPixelAt (21, 5), juce::Colour (juce::Colours::black));
}
