/*
 * Drives a header bar directly, with made-up mouse events and rendered images, to pin down where
 * the logo, divider and product name are drawn and how the logo answers the mouse. The expected
 * positions derive from the logo bounds the bar reports, so they follow the logo's width. Hovering
 * changes the cursor and the logo's brightness and asks for a repaint only when the state flips,
 * while a click is judged by its own position. A bar whose logo data cannot be used has no hit
 * area and shows the name alone.
 */
#include "EditorTestHelpers.h"

#include "editor/HeaderBar.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace editor_testing;

TEST (HeaderBar, LogoGeometryAndDrawing)
{
    HeaderBar bar;
    bar.setBounds (0, 0, 720, 38);

    ASSERT_FALSE (bar.getLogoPath().isEmpty());
    // An 18 px logo at y 10 leaves 10 px above and below it in the 38 px bar.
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
    // Gives how much bluer the divider is than the bar's face three columns to its left. Both are
    // read in the same row, so a face that is shaded from top to bottom does not affect the
    // result.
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
    // With a logo 76 px wide, its right edge is at 90 and dx is 102: columns 104 to 112 must be
    // empty, and the name must show within 114 to 127.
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
    // The logo starts at (14, 10), so the hit area starts at (10, 6) and ends at y 32. The repaint
    // counts below add up over the whole test.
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

    // Moving about inside the area leaves the hover state as it was, so no repaint is added.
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

    // A second exit finds the logo no longer hovered and must not repaint again.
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

    // The plain picture has to come first, since the same bar stays hovered after the mouse move
    // below.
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
    // No move comes before this click, so it must count without the logo being hovered first.
    bar.mouseUp (mouseAt (bar, 30.0f, 19.0f));
    EXPECT_EQ (clicks, 1);
    bar.mouseUp (mouseAt (bar, 300.0f, 19.0f));
    // In line with the logo horizontally, but y 2 is above the hit area's top at y 6.
    bar.mouseUp (mouseAt (bar, 30.0f, 2.0f));
    EXPECT_EQ (clicks, 1);
}

TEST (HeaderBar, WithoutAUsableLogoShowsOnlyTheName)
{
    // The first text fails to parse as XML; the second parses, but its root element is not svg.
    for (const char* svg : { "not xml at all", "<notsvg/>" })
    {
        HeaderBar bar (svg, (int) std::strlen (svg));
        bar.setBounds (0, 0, 400, 38);
        EXPECT_TRUE (bar.getLogoPath().isEmpty());
        EXPECT_TRUE (bar.getLogoBounds().isEmpty());

        auto& repaints = countRepaints (bar);
        int clicks = 0;
        bar.onLogoClick = [&clicks] { ++clicks; };
        // This point would fall on the logo if there were one, so it shows that empty bounds leave
        // no hit area behind.
        bar.mouseMove (mouseAt (bar, 20.0f, 19.0f));
        bar.mouseUp (mouseAt (bar, 20.0f, 19.0f));
        EXPECT_FALSE (bar.isLogoHovered());
        EXPECT_EQ (repaints.count, 0);
        EXPECT_EQ (clicks, 0);

        // Passing null deletes the cached image the bar holds, so the render runs without one. The
        // repaint count is read before this.
        bar.setCachedComponentImage (nullptr);
        const auto image = render (bar);
        // The name moves to x 14, where the logo would have started, and nothing bright may show
        // to the left of it.
        EXPECT_TRUE (hasBrightPixel (image, { 14, 10, 12, 18 }));
        EXPECT_FALSE (hasBrightPixel (image, { 0, 0, 13, 38 }));
    }
}
