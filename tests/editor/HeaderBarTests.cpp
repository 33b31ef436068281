#include "EditorTestHelpers.h"

#include "editor/HardwareLookAndFeel.h"
#include "editor/HeaderBar.h"
#include "editor/Palette.h"
#include "editor/SectionPanel.h"

#include <gtest/gtest.h>

using namespace editor_testing;

namespace
{
bool hasBrightPixel (const juce::Image& image, juce::Rectangle<int> area, float threshold = 0.6f)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > threshold)
                return true;
    return false;
}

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
    EXPECT_TRUE (near (atMax.getPixelAt (61, 69), Palette::accent, 30)) << atMax.getPixelAt (61, 69).toDisplayString (true);

    // Near the start of the track, at the minimum, nothing blue: no glow, no arc.
    int bluish = 0;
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
        HardwareLookAndFeel::drawLedSegment (g, { 2.0f, 2.0f, 10.0f, 6.0f }, Palette::duckOrange, 0.0f);
        HardwareLookAndFeel::drawLedSegment (g, { 22.0f, 2.0f, 10.0f, 6.0f }, Palette::duckOrange, 1.0f);
    }
    EXPECT_TRUE (near (leds.getPixelAt (7, 7), Palette::duckOrange.withMultipliedBrightness (0.2f), 4));
    EXPECT_TRUE (near (leds.getPixelAt (27, 7), Palette::duckOrange, 20)) << leds.getPixelAt (27, 7).toDisplayString (true);
    EXPECT_EQ (leds.getPixelAt (1, 5), juce::Colour (juce::Colours::black)); // no glow when dark
    EXPECT_NE (leds.getPixelAt (21, 5), juce::Colour (juce::Colours::black));
}

TEST (SectionPanel, TitleStripBodyAndText)
{
    SectionPanel tone ("Tone", false), ducking ("Ducking", true);
    EXPECT_EQ (tone.getTitle(), "TONE");
    EXPECT_EQ (tone.getSwitchBounds(), juce::Rectangle<int> (0, 0, 110, 24));

    tone.setBounds (0, 0, 200, 120);
    ducking.setBounds (0, 0, 200, 120);
    const auto toneImage = render (tone);
    const auto duckingImage = render (ducking);

    EXPECT_EQ (toneImage.getPixelAt (100, 70), Palette::panelBody);
    EXPECT_GT (brightness (toneImage.getPixelAt (190, 3)), brightness (Palette::panelBody));
    EXPECT_GT (brightness (toneImage.getPixelAt (5, 3)), brightness (toneImage.getPixelAt (195, 3)));

    // Titles start 12 px in, or 30 px when the strip carries a switch LED.
    EXPECT_TRUE (hasBrightPixel (toneImage, { 12, 4, 10, 16 }));
    EXPECT_FALSE (hasBrightPixel (toneImage, { 0, 0, 11, 24 }));
    EXPECT_FALSE (hasBrightPixel (duckingImage, { 0, 0, 29, 24 }));
    EXPECT_TRUE (hasBrightPixel (duckingImage, { 30, 4, 10, 16 }));

    // Under 24 px high the panel is all title strip.
    tone.setBounds (0, 0, 200, 20);
    const auto shortImage = render (tone);
    for (int y = 0; y < 20; ++y)
        ASSERT_NE (shortImage.getPixelAt (100, y), Palette::panelBody) << y;
}

TEST (SectionPanel, ClicksGoToTheComponentBehind)
{
    juce::Component parent, behind;
    SectionPanel panel ("Reverb", false);
    parent.setBounds (0, 0, 300, 200);
    parent.setVisible (true);
    parent.addAndMakeVisible (behind);
    parent.addAndMakeVisible (panel);
    behind.setBounds (0, 0, 300, 200);
    panel.setBounds (10, 10, 200, 150);

    EXPECT_EQ (parent.getComponentAt (50, 50), &behind);
    EXPECT_EQ (parent.getComponentAt (50, 15), &behind);
}

TEST (HeaderBar, LogoGeometryAndDrawing)
{
    HeaderBar bar;
    bar.setBounds (0, 0, 720, 38);

    ASSERT_FALSE (bar.getLogoPath().isEmpty());
    const auto la = bar.getLogoBounds();
    EXPECT_EQ (la.getX(), 14.0f);
    EXPECT_EQ (la.getY(), 10.0f);
    EXPECT_EQ (la.getHeight(), 18.0f);
    EXPECT_NEAR (la.getWidth(), 76.0f, 3.0f);

    const auto image = render (bar);
    savePng (image, "header-bar");

    // The logo is drawn light inside its bounds; the divider sits 12 px to its right
    // from y 11 to 27; the product name starts 12 px further.
    EXPECT_TRUE (hasBrightPixel (image, la.toNearestInt(), 0.5f));
    // The logo's width is fractional, so the 1 px divider may straddle two columns.
    const auto dx = (int) (la.getRight() + 12.0f);
    auto divider = [&] (int y)
    {
        const auto face = image.getPixelAt (dx - 3, y);
        return std::max (image.getPixelAt (dx, y).getBlue(), image.getPixelAt (dx + 1, y).getBlue()) - face.getBlue();
    };
    EXPECT_GT (divider (11), 8);
    EXPECT_GT (divider (19), 8);
    EXPECT_GT (divider (26), 8);
    EXPECT_LT (divider (9), 3);
    EXPECT_LT (divider (28), 3);
    EXPECT_FALSE (hasBrightPixel (image, { dx + 2, 0, 9, 38 }));
    EXPECT_TRUE (hasBrightPixel (image, { dx + 12, 10, 14, 18 }));

    // A dark bottom edge.
    EXPECT_LT (brightness (image.getPixelAt (400, 37)), brightness (image.getPixelAt (400, 30)));
}

TEST (HeaderBar, HoverCursorAndRepaintsFollowTheLogoHitArea)
{
    HeaderBar bar;
    bar.setBounds (0, 0, 720, 38);
    auto& repaints = countRepaints (bar);
    const auto hit = bar.getLogoBounds().expanded (4.0f);
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor), normal (juce::MouseCursor::NormalCursor);

    bar.mouseMove (mouseAt (bar, 300.0f, 19.0f));
    EXPECT_FALSE (bar.isLogoHovered());
    EXPECT_EQ (repaints.count, 0);

    // The 4 px margin belongs to the hit area; its right and bottom edges do not.
    bar.mouseMove (mouseAt (bar, hit.getX(), hit.getY()));
    EXPECT_TRUE (bar.isLogoHovered());
    EXPECT_TRUE (bar.getMouseCursor() == hand);
    EXPECT_EQ (repaints.count, 1);

    bar.mouseMove (mouseAt (bar, hit.getCentreX(), hit.getCentreY()));
    EXPECT_EQ (repaints.count, 1);

    bar.mouseMove (mouseAt (bar, hit.getRight(), hit.getCentreY()));
    EXPECT_FALSE (bar.isLogoHovered());
    EXPECT_TRUE (bar.getMouseCursor() == normal);
    EXPECT_EQ (repaints.count, 2);

    bar.mouseMove (mouseAt (bar, hit.getCentreX(), hit.getBottom() - 0.01f));
    EXPECT_TRUE (bar.isLogoHovered());
    EXPECT_EQ (repaints.count, 3);

    bar.mouseExit (mouseAt (bar, 500.0f, 50.0f));
    EXPECT_FALSE (bar.isLogoHovered());
    EXPECT_TRUE (bar.getMouseCursor() == normal);
    EXPECT_EQ (repaints.count, 4);

    bar.mouseExit (mouseAt (bar, 500.0f, 50.0f));
    EXPECT_EQ (repaints.count, 4);
}

TEST (HeaderBar, HoveredLogoIsBrighter)
{
    HeaderBar bar;
    bar.setBounds (0, 0, 720, 38);
    const auto la = bar.getLogoBounds().toNearestInt();

    auto total = [&] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = la.getY(); y < la.getBottom(); ++y)
            for (int x = la.getX(); x < la.getRight(); ++x)
                sum += brightness (image.getPixelAt (x, y));
        return sum;
    };

    const auto plainImage = render (bar);
    const auto plain = total (plainImage);
    bar.mouseMove (mouseAt (bar, 20.0f, 19.0f));
    ASSERT_TRUE (bar.isLogoHovered());
    const auto hoveredImage = render (bar);
    savePng (hoveredImage, "header-bar-hovered");
    EXPECT_GT (total (hoveredImage), plain * 1.05);
}

TEST (HeaderBar, LogoClicksOnlyInsideTheHitArea)
{
    HeaderBar bar;
    bar.setBounds (0, 0, 720, 38);

    // No callback: nothing happens.
    bar.mouseUp (mouseAt (bar, 30.0f, 19.0f));

    int clicks = 0;
    bar.onLogoClick = [&clicks] { ++clicks; };
    bar.mouseUp (mouseAt (bar, 30.0f, 19.0f));
    EXPECT_EQ (clicks, 1);
    bar.mouseUp (mouseAt (bar, 300.0f, 19.0f));
    bar.mouseUp (mouseAt (bar, 30.0f, 2.0f));
    EXPECT_EQ (clicks, 1);
}

TEST (HeaderBar, WithoutAUsableLogoShowsOnlyTheName)
{
    for (const char* svg : { "not xml at all", "<notsvg/>" })
    {
        HeaderBar bar (svg, (int) std::strlen (svg));
        bar.setBounds (0, 0, 400, 38);
        EXPECT_TRUE (bar.getLogoPath().isEmpty());
        EXPECT_TRUE (bar.getLogoBounds().isEmpty());

        auto& repaints = countRepaints (bar);
        int clicks = 0;
        bar.onLogoClick = [&clicks] { ++clicks; };
        bar.mouseMove (mouseAt (bar, 20.0f, 19.0f));
        bar.mouseUp (mouseAt (bar, 20.0f, 19.0f));
        EXPECT_FALSE (bar.isLogoHovered());
        EXPECT_EQ (repaints.count, 0);
        EXPECT_EQ (clicks, 0);

        bar.setCachedComponentImage (nullptr);
        const auto image = render (bar);
        EXPECT_TRUE (hasBrightPixel (image, { 14, 10, 12, 18 }));
        EXPECT_FALSE (hasBrightPixel (image, { 0, 0, 13, 38 }));
    }
}

TEST (EditorRenders, FourPanelsWithControls)
{
    HardwareLookAndFeel lnf;
    juce::Component canvas;
    canvas.setBounds (0, 0, 720, 200);

    juce::OwnedArray<SectionPanel> panels;
    juce::OwnedArray<juce::Slider> knobs;
    const char* titles[] { "Reverb", "Modulation", "Tone", "Ducking" };
    for (int i = 0; i < 4; ++i)
    {
        auto* panel = panels.add (new SectionPanel (titles[i], i == 3));
        canvas.addAndMakeVisible (panel);
        panel->setBounds (8 + i * 178, 8, 170, 184);

        for (int k = 0; k < 2; ++k)
        {
            auto* knob = knobs.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow));
            knob->setRange (0.0, 100.0, 1.0);
            knob->setValue (k == 0 ? 25.0 * (i + 1) : 0.0, juce::dontSendNotification);
            knob->setTextValueSuffix (" %");
            canvas.addAndMakeVisible (knob);
            knob->setBounds (panel->getX() + 8 + k * 80, panel->getY() + 60, 74, 96);
        }
    }

    juce::ToggleButton duckSwitch ("Ducking");
    duckSwitch.setToggleState (true, juce::dontSendNotification);
    canvas.addAndMakeVisible (duckSwitch);
    duckSwitch.setBounds (panels[3]->getSwitchBounds() + panels[3]->getPosition());

    juce::ComboBox presets;
    presets.addItem ("Vocal Plate", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    canvas.addAndMakeVisible (presets);
    presets.setBounds (196, 40, 150, 22);

    // As in the editor: the look and feel goes on once every child exists, so that the
    // value boxes are made by it.
    canvas.setLookAndFeel (&lnf);
    const auto image = render (canvas);
    savePng (image, "panels");

    // The lit LED of the ducking switch sits on the Ducking panel's title strip.
    const auto led = image.getPixelAt (panels[3]->getX() + 15, panels[3]->getY() + 12);
    EXPECT_GT (led.getRed(), 200) << led.toDisplayString (true);

    canvas.setLookAndFeel (nullptr);
}
