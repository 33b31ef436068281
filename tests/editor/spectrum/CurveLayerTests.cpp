// The spectrum display's curve layer, drawn pixel by pixel, against the framework's own
// renderer drawing the same curves with the same colours: the fill's inside is the
// framework's to the bit, and the edges differ only as two ways of anti-aliasing do.

#include "EditorTestHelpers.h"

#include "editor/spectrum/CurveLayer.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace
{
using Points = std::vector<juce::Point<float>>;

/** A jagged spectrum-like curve: a point every `step` pixels, wandering and now and then
    jumping far, as a noisy spectrum does at the top of the plot. */
Points jaggedCurve (int width, float step, float low, float high, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> wander (-6.0f, 6.0f), jump (low, high), chance (0.0f, 1.0f);
    Points points;
    auto y = 0.5f * (low + high);
    for (auto x = 0.0f; x <= (float) width; x += step)
    {
        y = chance (rng) < 0.15f ? jump (rng) : juce::jlimit (low, high, y + wander (rng));
        points.push_back ({ x, y });
    }
    return points;
}

/** A still layer with something in it: a vertical gradient and grid lines. */
juce::Image stillLayer (int width, int height)
{
    juce::Image still (juce::Image::RGB, width, height, true);
    juce::Graphics g (still);
    g.setGradientFill (juce::ColourGradient (Palette::screen.brighter (0.3f), 0.0f, 0.0f, Palette::screen, 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (Palette::grid);
    for (int x = 7; x < width; x += 37)
        g.drawVerticalLine (x, 0.0f, (float) height);
    for (int y = 5; y < height; y += 29)
        g.drawHorizontalLine (y, 0.0f, (float) width);
    return still;
}

struct Fixture
{
    int width, height;
    Points back, front;
    /** Where the fill closes, when not at the layer's lower right corner. */
    std::optional<juce::Point<float>> corner;
    juce::Image still;
    std::vector<juce::PixelARGB> fillRows;
    juce::Colour backColour = Palette::traceNeutral.withAlpha (0.85f), glowColour = Palette::accent.withAlpha (0.16f),
                 lineColour = Palette::accent.brighter (0.35f);

    Fixture (int w, int h, float step, std::uint32_t seed)
        : width (w), height (h), still (stillLayer (w, h))
    {
        front = jaggedCurve (w, step, 0.3f * (float) h, 0.9f * (float) h, seed);
        back = front;
        for (auto& p : back)
            p.y -= 12.0f;
    }

    juce::ColourGradient gradient() const
    {
        auto top = (float) height;
        for (const auto& p : front)
            top = std::min (top, p.y);
        const auto foot = corner.has_value() ? corner->y : (float) height;
        return { Palette::accent.withAlpha (0.45f), 0.0f, top, Palette::accent.withAlpha (0.03f), 0.0f, foot, false };
    }

    /** The framework draws it: the line, the filled curve, the glow and the line. */
    juce::Image byTheRenderer() const
    {
        auto image = still.createCopy();
        juce::Graphics g (image);
        const auto path = [] (const Points& points)
        {
            juce::Path p;
            p.startNewSubPath (points.front());
            for (size_t i = 1; i < points.size(); ++i)
                p.lineTo (points[i]);
            return p;
        };
        const auto stroke = [] (float w) { return juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

        g.setColour (backColour);
        g.strokePath (path (back), stroke (1.2f));
        auto fill = path (front);
        const auto foot = corner.value_or (juce::Point<float> ((float) width, (float) height));
        fill.lineTo (foot);
        fill.lineTo (corner.has_value() ? front.front().x : 0.0f, foot.y);
        fill.closeSubPath();
        g.setGradientFill (gradient());
        g.fillPath (fill);
        g.setColour (glowColour);
        g.strokePath (path (front), stroke (5.0f));
        g.setColour (lineColour);
        g.strokePath (path (front), stroke (1.5f));
        return image;
    }

    /** The curves in the fixture's colours and widths. */
    CurveLayer::Curves curvesOf (const Points& backPoints, const Points& frontPoints, const std::vector<juce::PixelARGB>& rows) const
    {
        CurveLayer::Curves curves;
        curves.back = backPoints;
        curves.backLine = { backColour.getPixelARGB(), 1.2f };
        curves.front = frontPoints;
        curves.fillRows = rows;
        curves.glow = { glowColour.getPixelARGB(), 5.0f };
        curves.line = { lineColour.getPixelARGB(), 1.5f };
        return curves;
    }

    juce::Image byTheLayer (int top = 0)
    {
        juce::Image column (juce::Image::ARGB, 1, height, true);
        {
            juce::Graphics g (column);
            g.setGradientFill (gradient());
            g.fillAll();
        }
        fillRows.clear();
        const juce::Image::BitmapData rows (column, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            fillRows.push_back (*reinterpret_cast<const juce::PixelARGB*> (rows.getPixelPointer (0, y)));

        auto curves = curvesOf (back, front, fillRows);
        curves.fillCorner = corner;

        juce::Image layer (juce::Image::RGB, width, height, false);
        CurveLayer::render (layer, still, {}, curves, { 0, top, width, height - top });
        return layer;
    }
};

} // namespace

TEST (CurveLayer, BlendsAsTheFrameworkDoes)
{
    // Every channel value under a table of colours and opacities, against the framework's
    // own blend of a premultiplied colour over an opaque pixel. The row is long enough for
    // the runs of sixteen pixels and the rest after them, and each pixel in it differs,
    // so that a channel taken for its neighbour shows.
    constexpr int count = 16 * 3 + 5;
    for (const auto colour : { Palette::accent.withAlpha (0.45f), Palette::accent.withAlpha (0.03f), juce::Colours::white,
                               juce::Colour (0x80ff0000), juce::Colour (0x01000000), juce::Colour (0xfe123456),
                               juce::Colour (0x00000000), juce::Colour (0xff00ff80) })
    {
        for (int value = 0; value < 256; ++value)
        {
            juce::PixelRGB expected[count], pixels[count];
            for (int i = 0; i < count; ++i)
            {
                const auto v = (value + 37 * i) % 256;
                expected[i].setARGB (255, (juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) ((v * 7) % 256));
                pixels[i] = expected[i];
                expected[i].blend (colour.getPixelARGB());
            }
            CurveLayer::blendRow (pixels, count, colour.getPixelARGB());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (pixels[i].getNativeARGB(), expected[i].getNativeARGB())
                    << colour.toString() << " over " << value << ", pixel " << i;
        }
    }
}

TEST (CurveLayer, BlendsAPixelAtAnyLevelAsTheFrameworkDoes)
{
    // One sum serves every level of a pixel's cover: none, a part, the whole and beyond
    // (levels a coverage can give and some it cannot), against the framework's own blends
    // of a premultiplied colour over an opaque pixel at each.
    for (const auto colour : { Palette::accent.withAlpha (0.16f), Palette::accent.brighter (0.35f), Palette::traceNeutral.withAlpha (0.85f),
                               juce::Colours::white, juce::Colour (0x80ff0000), juce::Colour (0x01000000), juce::Colour (0x00000000),
                               juce::Colour (0xfe123456) })
    {
        const auto c = colour.getPixelARGB();
        for (int value = 0; value < 256; value += 3)
        {
            juce::PixelRGB start;
            start.setARGB (255, (juce::uint8) value, (juce::uint8) (255 - value), (juce::uint8) ((value * 7) % 256));
            for (int level = -2; level <= 260; ++level)
            {
                auto expected = start, got = start;
                if (level >= 255)
                    expected.blend (c);
                else if (level > 0)
                    expected.blend (c, (juce::uint32) level);
                CurveLayer::blendPixel (got, c, level);
                ASSERT_EQ (got.getNativeARGB(), expected.getNativeARGB()) << colour.toString() << " over " << value << " at " << level;
            }
        }
    }
}

TEST (CurveLayer, AreaBelowAStraightPieceOfCurve)
{
    struct Case { float ya, yb, width; int row; float area; };
    const Case cases[] {
        { 10.25f, 10.25f, 1.0f, 10, 0.75f },  // level, a quarter into the row
        { 10.0f, 11.0f, 1.0f, 10, 0.5f },     // corner to corner
        { 9.0f, 9.5f, 1.0f, 10, 1.0f },       // above the row: all of it is below
        { 11.0f, 12.0f, 1.0f, 10, 0.0f },     // below the row: none of it
        { 9.0f, 11.0f, 1.0f, 10, 0.75f },     // steep, entering through the top
        { 10.5f, 10.5f, 0.5f, 10, 0.25f },    // half a column
        { 10.0f, 12.0f, 1.0f, 10, 0.25f },    // steep, leaving through the bottom
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CurveLayer::areaBelow (c.ya, c.yb, c.width, c.row), c.area, 1.0e-5f)
            << c.ya << " to " << c.yb << " over " << c.width << " in row " << c.row;
}

TEST (CurveLayer, LooksAsTheFrameworkDrawsIt)
{
    // Jagged curves at the spacing of the display and of twice its pixel density, at
    // sizes of the plot from the smallest window to the largest.
    struct Case { int width, height; float step; std::uint32_t seed; };
    for (const auto& c : { Case { 540, 210, 2.0f, 1 }, Case { 1436, 700, 2.0f, 2 }, Case { 800, 400, 4.0f, 3 } })
    {
        Fixture f (c.width, c.height, c.step, c.seed);
        const auto expected = f.byTheRenderer();
        const auto drawn = f.byTheLayer();

        std::vector<float> foot ((size_t) c.width, 0.0f);
        for (int x = 0; x < c.width; ++x)
            for (const auto& p : f.front)
                if (std::abs (p.x - (float) x) <= 8.0f)
                    foot[(size_t) x] = std::max (foot[(size_t) x], p.y);

        int differing = 0, clearlyDiffering = 0, worst = 0, insideDiffering = 0;
        double inkDifference = 0.0, ink = 0.0;
        for (int y = 0; y < c.height; ++y)
        {
            for (int x = 0; x < c.width; ++x)
            {
                const auto want = expected.getPixelAt (x, y), got = drawn.getPixelAt (x, y);
                const auto d = editor_testing::channelDifference (want, got);
                const auto s = f.still.getPixelAt (x, y);
                differing += d > 0 ? 1 : 0;
                worst = std::max (worst, d);
                inkDifference += (double) (got.getBrightness() - want.getBrightness());
                ink += (double) (want.getBrightness() - s.getBrightness());

                // Well inside the fill, under the curve and clear of its lines, the
                // framework's pixel exactly; but for the last column, where the fill's
                // right edge meets the image's and the framework leaves the pixel a
                // step short of whole.
                if ((float) y > foot[(size_t) x] + 8.0f && x < c.width - 1 && d > 0 && insideDiffering++ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << want.toString() << " vs " << got.toString();
                clearlyDiffering += d > 8 ? 1 : 0;
            }
        }

        const auto pixels = c.width * c.height;
        EXPECT_EQ (insideDiffering, 0) << c.width << "x" << c.height;
        // The edges are anti-aliased two ways: many pixels differ a little, few by more
        // than a few steps.
        EXPECT_LT (differing, pixels / 10) << c.width << "x" << c.height << ": " << differing << " pixels differ";
        EXPECT_LT (clearlyDiffering, pixels / 100) << c.width << "x" << c.height << ": " << clearlyDiffering << " by more than 8";
        EXPECT_LE (worst, 100) << c.width << "x" << c.height;
        // The curves carry as much light either way, to within a hundredth.
        EXPECT_LT (std::abs (inkDifference), 0.01 * ink) << c.width << "x" << c.height << ": " << inkDifference << " of " << ink;
    }
}

TEST (CurveLayer, RowsAboveTheTopAreLeftAsTheyWere)
{
    Fixture f (300, 200, 2.0f, 4);
    for (auto& p : f.front)
        p.y = std::max (p.y, 120.0f);
    for (auto& p : f.back)
        p.y = std::max (p.y, 110.0f);

    const auto whole = f.byTheLayer (0);
    const auto fromTop = f.byTheLayer (100);
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ (whole.getPixelAt (x, y), fromTop.getPixelAt (x, y)) << x << "," << y;
}

namespace
{
/** The layer drawn with the given curves and fill colours over `areas` of a layer that
    already holds `start` (or whole, from nothing). */
juce::Image drawLayer (const Fixture& f, const Points& back, const Points& front, const std::vector<juce::PixelARGB>& rows,
                       const juce::RectangleList<int>* areas = nullptr, const juce::Image* start = nullptr)
{
    const auto curves = f.curvesOf (back, front, rows);
    auto layer = start != nullptr ? start->createCopy() : juce::Image (juce::Image::RGB, f.width, f.height, true);
    if (areas == nullptr)
        CurveLayer::render (layer, f.still, {}, curves, { f.width, f.height });
    else
        for (const auto& area : *areas)
            CurveLayer::render (layer, f.still, {}, curves, area);
    return layer;
}

juce::int64 areaOf (const juce::RectangleList<int>& list)
{
    juce::int64 total = 0;
    for (const auto& r : list)
        total += (juce::int64) r.getWidth() * r.getHeight();
    return total;
}
} // namespace

TEST (CurveLayer, DrawingOnlyTheChangedAreasGivesTheWholeNewDrawing)
{
    // A layer drawn with one set of curves, then only the areas found changed drawn with
    // the next: pixel for pixel the layer drawn whole with the next. The moves are those
    // of a display: every point jittering, one stretch moving, the fill's colours
    // stepping in a few rows, a curve that ends short of the right edge or starts inside
    // the first column, and a point that leaps from the floor to the top.
    struct Case
    {
        const char* what;
        float jitter;          // every point moves by up to this
        int stretchFrom, stretchTo; float stretchBy; // points in [from, to) move by this
        int rowsFrom, rowsTo;  // fill rows that step by one
        bool shortCurve, lateStart;
        int leap;              // a point that leaps, or -1
    };
    const Case cases[] {
        { "every point jitters", 6.0f, 0, 0, 0.0f, 0, 0, false, false, -1 },
        { "one stretch moves", 0.0f, 100, 130, -25.0f, 0, 0, false, false, -1 },
        { "rows of the fill step", 0.0f, 0, 0, 0.0f, 150, 190, false, false, -1 },
        { "all at once", 3.0f, 40, 90, 30.0f, 120, 260, false, false, -1 },
        { "the curve ends short of the edge", 4.0f, 0, 0, 0.0f, 0, 0, true, false, -1 },
        { "the curve starts inside a column", 4.0f, 0, 0, 0.0f, 0, 0, false, true, -1 },
        { "a point leaps to the top", 0.0f, 0, 0, 0.0f, 0, 0, false, false, 77 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f (500, 300, 2.0f, 11);
        if (c.shortCurve)
            f.front.resize (f.front.size() - 20);
        if (c.lateStart)
            for (auto& p : f.front)
                p.x = 0.4f + p.x * 0.99f;
        f.byTheLayer();
        const auto rowsBefore = f.fillRows;
        const auto before = drawLayer (f, f.back, f.front, rowsBefore);

        std::mt19937 rng (5);
        std::uniform_real_distribution<float> move (-c.jitter, c.jitter);
        auto back = f.back, front = f.front;
        for (size_t i = 0; i < front.size(); ++i)
        {
            auto by = c.jitter > 0.0f ? move (rng) : 0.0f;
            if ((int) i >= c.stretchFrom && (int) i < c.stretchTo)
                by += c.stretchBy;
            front[i].y = juce::jlimit (0.0f, (float) f.height, front[i].y + by);
        }
        for (auto& p : back)
            p.y = juce::jlimit (0.0f, (float) f.height, p.y + (c.jitter > 0.0f ? move (rng) : 0.0f));
        if (c.leap >= 0)
            front[(size_t) c.leap].y = 2.0f;
        auto rowsAfter = rowsBefore;
        for (int y = c.rowsFrom; y < c.rowsTo; ++y)
            rowsAfter[(size_t) y] = juce::Colour (rowsAfter[(size_t) y].getNativeARGB()).withAlpha ((juce::uint8) (rowsAfter[(size_t) y].getAlpha() + 1)).getPixelARGB();

        const auto changed = CurveLayer::changedAreas (f.curvesOf (f.back, f.front, rowsBefore), f.curvesOf (back, front, rowsAfter),
                                                       f.width, f.height);
        const auto expected = drawLayer (f, back, front, rowsAfter);
        const auto updated = drawLayer (f, back, front, rowsAfter, &changed, &before);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ (updated.getPixelAt (x, y), expected.getPixelAt (x, y))
                    << x << "," << y << " was left as it was; " << changed.getNumRectangles() << " areas drawn";

        // A move in one place is drawn anew there, not everywhere.
        if (c.jitter == 0.0f && c.rowsTo == 0 && c.leap < 0)
            EXPECT_LT (areaOf (changed), (juce::int64) f.width * f.height / 4);
    }
}

TEST (CurveLayer, NothingMovedNothingToDrawAndNewLinesDrawEverything)
{
    Fixture f (400, 200, 2.0f, 12);
    f.byTheLayer();
    const auto same = f.curvesOf (f.back, f.front, f.fillRows);
    EXPECT_TRUE (CurveLayer::changedAreas (same, same, f.width, f.height).isEmpty());

    // Another line width or colour changes every pixel a line touches: all of it.
    auto wider = same;
    wider.line.width = 3.0f;
    const auto all = CurveLayer::changedAreas (same, wider, f.width, f.height);
    EXPECT_TRUE (all.containsRectangle ({ f.width, f.height }));
}

TEST (CurveLayer, AColumnTakesEveryPointOfTheCurveWithinIt)
{
    // A curve level in row 5, three quarters of the way down it, but for a zigzag inside
    // column 7 with a point every eighth of a pixel, between a quarter and three quarters
    // down: every piece of it averages half way down, so the column's pixel in row 5 is
    // half under the curve, however many points the column holds. (Taking only some of
    // them would leave part of the column under a level piece instead.)
    constexpr int width = 20, height = 10, column = 7, row = 5;
    CurveLayer::Points curve;
    for (int x = 0; x < column; x += 2)
        curve.push_back ({ (float) x, (float) row + 0.75f });
    for (int k = 0; k <= 8; ++k)
        curve.push_back ({ (float) column + (float) k / 8.0f, (float) row + (k % 2 == 0 ? 0.25f : 0.75f) });
    for (int x = column + 3; x <= width; x += 2)
        curve.push_back ({ (float) x, (float) row + 0.75f });

    // Lines of no colour, which leave every pixel as the fill leaves it.
    const juce::PixelARGB clear (0, 0, 0, 0);
    const auto fill = Palette::accent.withAlpha (0.45f).getPixelARGB();
    CurveLayer::Curves curves;
    curves.back = curve;
    curves.backLine = { clear, 1.0f };
    curves.front = curve;
    curves.fillRows.assign ((size_t) height, fill);
    curves.glow = { clear, 1.0f };
    curves.line = { clear, 1.0f };

    juce::Image still (juce::Image::RGB, width, height, false);
    still.clear (still.getBounds(), Palette::screen);
    juce::Image layer (juce::Image::RGB, width, height, false);
    CurveLayer::render (layer, still, {}, curves, layer.getBounds());

    const auto under = [&] (int level)
    {
        juce::PixelRGB pixel;
        pixel.set (still.getPixelAt (0, 0).getPixelARGB());
        pixel.blend (fill, (juce::uint32) level);
        return juce::Colour (pixel.getNativeARGB());
    };
    EXPECT_EQ (layer.getPixelAt (column, row), under (128)); // half of 255, rounded
    EXPECT_EQ (layer.getPixelAt (column - 3, row), under (64)); // a quarter, beside the zigzag
    EXPECT_EQ (layer.getPixelAt (column, row - 1), still.getPixelAt (column, row - 1));
}

TEST (CurveLayer, DrawnInSmallAreasItIsTheWholeDrawing)
{
    // The layer drawn as a patchwork of areas from one row or column to a few, each
    // starting anywhere: pixel for pixel the layer drawn whole, the rows at every area's
    // edges included. Distances kept between columns and areas must not leak from one
    // area into another.
    Fixture f (300, 160, 2.0f, 21);
    const auto whole = f.byTheLayer();

    juce::RectangleList<int> patches;
    std::mt19937 rng (8);
    std::uniform_int_distribution<int> size (1, 9);
    for (int y = 0; y < f.height;)
    {
        const auto h = std::min (size (rng), f.height - y);
        for (int x = 0; x < f.width;)
        {
            const auto w = std::min (size (rng) * 7, f.width - x);
            patches.addWithoutMerging ({ x, y, w, h });
            x += w;
        }
        y += h;
    }

    const auto curves = f.curvesOf (f.back, f.front, f.fillRows);
    juce::Image layer (juce::Image::RGB, f.width, f.height, true);
    CurveLayer::render (layer, f.still, {}, curves, patches);

    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_EQ (layer.getPixelAt (x, y), whole.getPixelAt (x, y)) << x << "," << y;
}

TEST (CurveLayer, TheFillClosesAtItsCornerAsTheFrameworksPathDoes)
{
    // A plot whose edges do not meet the layer's pixels (a pixel density that is not a
    // whole number): the curve starts and ends within a column and the fill's foot runs
    // within a row, above the layer's last rows, which keep the still layer.
    Fixture f (400, 200, 2.0f, 31);
    for (auto* curve : { &f.front, &f.back })
        for (auto& p : *curve)
            p.x = 0.3f + p.x * 0.995f;
    f.corner = juce::Point<float> (f.front.back().x, 196.4f);
    ASSERT_LT (f.front.back().x, 399.0f);
    ASSERT_GT (f.front.back().x, 398.0f);

    const auto expected = f.byTheRenderer();
    const auto drawn = f.byTheLayer();

    int differing = 0, clearlyDiffering = 0, worst = 0;
    for (int y = 0; y < f.height; ++y)
    {
        for (int x = 0; x < f.width; ++x)
        {
            const auto want = expected.getPixelAt (x, y), got = drawn.getPixelAt (x, y);
            const auto d = editor_testing::channelDifference (want, got);
            differing += d > 0 ? 1 : 0;
            clearlyDiffering += d > 8 ? 1 : 0;
            worst = std::max (worst, d);

            // Below the foot and right of the curve's end (clear of its lines' round end),
            // nothing of the fill.
            if (y > 196 || (x > 398 && (float) y > f.front.back().y + 4.0f))
                ASSERT_EQ (got, f.still.getPixelAt (x, y)) << x << "," << y;
        }
    }

    // The foot's row takes the fill by the part of it above the foot, as the framework's
    // edge covers it, and so do the columns the curve starts and ends within.
    for (int x = 10; x < 390; ++x)
        EXPECT_LE (editor_testing::channelDifference (expected.getPixelAt (x, 196), drawn.getPixelAt (x, 196)), 1) << x;
    EXPECT_NE (drawn.getPixelAt (200, 196), f.still.getPixelAt (200, 196));
    for (auto x : { 0, 398 })
        for (int y = 190; y < 196; ++y)
            EXPECT_LE (editor_testing::channelDifference (expected.getPixelAt (x, y), drawn.getPixelAt (x, y)), 2) << x << "," << y;

    const auto pixels = f.width * f.height;
    EXPECT_LT (differing, pixels / 10) << differing << " pixels differ";
    EXPECT_LT (clearlyDiffering, pixels / 100) << clearlyDiffering << " by more than 8";
    EXPECT_LE (worst, 100);

    // Drawn in areas that cut the foot's row and the edges' columns, the same.
    auto curves = f.curvesOf (f.back, f.front, f.fillRows);
    curves.fillCorner = f.corner;
    juce::RectangleList<int> patches;
    for (int y = 0; y < f.height; y += 7)
        for (int x = 0; x < f.width; x += 33)
            patches.addWithoutMerging (juce::Rectangle<int> (x, y, 33, 7).getIntersection ({ f.width, f.height }));
    juce::Image layer (juce::Image::RGB, f.width, f.height, true);
    CurveLayer::render (layer, f.still, {}, curves, patches);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_EQ (layer.getPixelAt (x, y), drawn.getPixelAt (x, y)) << x << "," << y;
}
