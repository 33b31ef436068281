/*
 * Drives the panel directly, without a window: bounds, mouse and key events go straight into it,
 * and results are read back from its rectangles, its visibility, its text functions or pixels
 * painted into an image. Each test builds its own panel, so no state passes between them. The
 * click and pixel tests rely on the geometry that the layout test pins for 720 x 600, so a change
 * to the card's size or place affects their coordinates as well.
 */
#include "EditorTestHelpers.h"

#include "editor/AboutPanel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

using namespace editor_testing;

TEST (AboutPanel, LayoutFollowsThePanelSize)
{
    // The card is as tall as the licence text needs in the tests' face (DejaVu Sans):
    // taller where the narrower card wraps it into more lines.
    struct Case { int w, h; juce::Rectangle<int> card, close, link; };
    // The card is centred: (720 - 440) / 2 = 140 and (600 - 388) / 2 = 106. At 300 wide it shrinks
    // to leave 8 px on either side, 300 - 16 = 284. The close box sits in the card's top-right
    // corner, 580 - 40 = 540, and the link ends 20 px short of the right edge, flush with the
    // bottom: 106 + 388 - 40 = 454.
    const Case cases[] {
        { 720, 600, { 140, 106, 440, 388 }, { 540, 106, 40, 40 }, { 440, 454, 120, 40 } },
        { 300, 600, { 8, 61, 284, 478 }, { 252, 61, 40, 40 }, { 152, 499, 120, 40 } },
    };

    for (const auto& c : cases)
    {
        AboutPanel panel;
        panel.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (panel.getCardBounds(), c.card) << c.w;
        EXPECT_EQ (panel.getCloseBounds(), c.close) << c.w;
        EXPECT_EQ (panel.getLink().getBounds(), c.link) << c.w;
    }

    // Sizes too small for the card: 8 px off both sides of a width of 10 would give -6, so the
    // rectangles have to stop at zero.
    for (auto [w, h] : { std::pair { 10, 10 }, std::pair { 0, 0 }, std::pair { 30, 50 } })
    {
        AboutPanel panel;
        panel.setBounds (0, 0, w, h);
        for (auto r : { panel.getCardBounds(), panel.getCloseBounds(), panel.getLink().getBounds() })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << w << "x" << h << ": " << r.toString();
        render (panel); // paints without trouble
    }
}

TEST (AboutPanel, HidesOnBackdropCloseBoxAndEscape)
{
    AboutPanel panel;
    panel.setBounds (0, 0, 720, 600);
    EXPECT_FALSE (panel.isVisible());

    struct Click { float x, y; bool hides; };
    // At this size the card covers x 140 to 580 and y 106 to 494, the close box x 540 to 580 and y
    // 106 to 146. Left and top edges count as inside, right and bottom edges as outside.
    const Click clicks[] {
        { 50.0f, 50.0f, true },     // backdrop
        { 300.0f, 300.0f, false },  // card body
        { 541.0f, 154.0f, false },  // card, just under the close box
        { 560.0f, 134.0f, true },   // close box
        { 540.0f, 114.0f, true },   // its top-left corner belongs to it
        { 580.0f, 200.0f, true },   // the card's right edge is outside it
    };

    for (const auto& c : clicks)
    {
        // Shown afresh for each click, as the one before may have hidden it.
        panel.setVisible (true);
        panel.mouseUp (mouseAt (panel, c.x, c.y));
        EXPECT_EQ (! panel.isVisible(), c.hides) << c.x << "," << c.y;
    }

    panel.setVisible (true);
    // Escape counts only without modifiers; a refused key returns false, which leaves it for other
    // components to handle.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
}

TEST (AboutPanel, Texts)
{
    const auto text = AboutPanel::licenceText();
    const auto lines = juce::StringArray::fromLines (text);
    const juce::String bullet = juce::String::fromUTF8 ("\xe2\x80\xa2  ");

    // Stops here on a wrong count, since the line numbers below would no longer match their texts.
    ASSERT_EQ (lines.size(), 11) << text;
    EXPECT_EQ (lines[0], "Emberlune is built with " + juce::SystemStats::getJUCEVersion()
                             + " (juce.com) and contains this third-party software:");
    EXPECT_TRUE (lines[1].startsWith (bullet + "VST 3 SDK, (c) 2021, Steinberg Media Technologies GmbH"));
    EXPECT_TRUE (lines[1].endsWith ("licence)"));
    EXPECT_EQ (lines[2], bullet + "HarfBuzz (Old MIT licence)");
    EXPECT_EQ (lines[3], bullet + "libpng (PNG Reference Library licence)");
    EXPECT_EQ (lines[4], bullet + "zlib, (C) 1995-2022 Jean-loup Gailly and Mark Adler");
    EXPECT_EQ (lines[5], bullet + "SheenBidi, and Apple's AudioUnitSDK on macOS (Apache License 2.0)");
    EXPECT_EQ (lines[6], "This software is based in part on the work of the Independent JPEG Group.");
    EXPECT_EQ (lines[7], "");
    EXPECT_EQ (lines[8], "VST is a registered trademark of Steinberg Media Technologies GmbH. Audio Units is a trademark of Apple Inc.");
    EXPECT_EQ (lines[9], "");
    EXPECT_TRUE (lines[10].startsWith ("Emberlune is "));
    EXPECT_TRUE (lines[10].contains ("without warranty"));

    // The version comes from the build's macro, which must be a string literal to join its
    // neighbours. The spaces after the escaped bytes also end the hex escapes, which would
    // otherwise take in any hex digits that follow.
    EXPECT_EQ (AboutPanel::versionLine(), juce::String::fromUTF8 ("Version " EMBERLUNE_VERSION "   \xc2\xb7   Built 2026-11-19"));
    EXPECT_EQ (AboutPanel::makerLine(), juce::String::fromUTF8 ("\xc2\xa9 2026 Tarnwick"));
    EXPECT_TRUE (juce::String (AboutPanel::makerUrl).startsWith ("https://"));
    EXPECT_EQ (AboutPanel::makerDomain(), "tarnwick.audio");
    EXPECT_EQ (AboutPanel().getLink().getButtonText(), "tarnwick.audio");
}

TEST (AboutPanel, Render)
{
    AboutPanel panel;
    panel.setBounds (0, 0, 720, 600);
    panel.setVisible (true);

    juce::Image image (juce::Image::ARGB, 720, 600, true);
    {
        // The inner scope closes the Graphics before the image is saved and its pixels are read.
        juce::Graphics g (image);
        g.fillAll (Palette::background.brighter (0.4f)); // stands for the editor behind
        panel.paintEntireComponent (g, true);
    }
    savePng (image, "about-panel");

    // The shade darkens what lies behind; the card is the background colour; the band
    // carries the light logo.
    EXPECT_LT (brightness (image.getPixelAt (20, 20)), brightness (Palette::background.brighter (0.4f)));
    // A spot inside the card, clear of text, so the colour can be compared exactly.
    EXPECT_EQ (image.getPixelAt (300, 320), Palette::background);
    bool lightLogo = false;
    // Searches a strip near the card's top left and stops at the first bright pixel, so the check
    // doesn't hang on the logo's exact outline.
    for (int y = 130; y < 152 && ! lightLogo; ++y)
        for (int x = 160; x < 250 && ! lightLogo; ++x)
            lightLogo = brightness (image.getPixelAt (x, y)) > 0.7f;
    EXPECT_TRUE (lightLogo);
}
