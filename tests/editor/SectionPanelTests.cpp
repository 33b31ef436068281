/*
 * Renders section panels to images and reads pixels back against the palette's body colour and by
 * brightness, then asks a parent which child a click would reach.
 */
#include "EditorTestHelpers.h"

#include "editor/Palette.h"
#include "editor/SectionPanel.h"

#include <gtest/gtest.h>

using namespace editor_testing;

TEST (SectionPanel, TitleStripBodyAndText)
{
    SectionPanel tone ("Tone", false), ducking ("Ducking", true);
    EXPECT_EQ (tone.getTitle(), "TONE");
    // Read before any setBounds, so the switch area does not depend on the panel's size.
    EXPECT_EQ (tone.getSwitchBounds(), juce::Rectangle<int> (0, 0, 110, 24));

    tone.setBounds (0, 0, 200, 120);
    ducking.setBounds (0, 0, 200, 120);
    const auto toneImage = render (tone);
    const auto duckingImage = render (ducking);

    EXPECT_EQ (toneImage.getPixelAt (100, 70), Palette::panelBody);
    EXPECT_GT (brightness (toneImage.getPixelAt (190, 3)), brightness (Palette::panelBody));
    // The strip fades from left to right; row 3 lies above the rows searched for title text.
    EXPECT_GT (brightness (toneImage.getPixelAt (5, 3)), brightness (toneImage.getPixelAt (195, 3)));

    // Titles start 12 px in, or 30 px when the strip carries a switch LED.
    EXPECT_TRUE (hasBrightPixel (toneImage, { 12, 4, 10, 16 }));
    EXPECT_FALSE (hasBrightPixel (toneImage, { 0, 0, 11, 24 }));
    // Columns 0 to 28 hold nothing bright: the panel only leaves room for the LED.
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
    // Added last, the panel lies in front, so it would be the answer if it took clicks.
    parent.addAndMakeVisible (panel);
    behind.setBounds (0, 0, 300, 200);
    panel.setBounds (10, 10, 200, 150);

    // In the panel's own coordinates these are (40, 40), in the body, and (40, 5), in the title
    // strip.
    EXPECT_EQ (parent.getComponentAt (50, 50), &behind);
    EXPECT_EQ (parent.getComponentAt (50, 15), &behind);
}
