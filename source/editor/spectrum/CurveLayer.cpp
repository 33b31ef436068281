#include "editor/spectrum/CurveLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
using Point = juce::Point<float>;
using Points = std::vector<Point>;

/** The index of the last point at or left of x, or 0 where there is none. */
size_t lastAtOrLeftOf (const Points& points, float x)
{
    const auto it = std::upper_bound (points.begin(), points.end(), x, [] (float v, const Point& p) { return v < p.x; });
    return it == points.begin() ? 0 : (size_t) (it - points.begin()) - 1;
}

/** The points a curve's stretch over [left, right] runs between: those within it and
    one either side, as [first, end). */
std::pair<size_t, size_t> pointsAround (const Points& points, float left, float right)
{
    const auto byX = [] (const Point& p, float x) { return p.x < x; };
    const auto first = (size_t) (std::lower_bound (points.begin(), points.end(), left, byX) - points.begin());
    const auto last = (size_t) (std::lower_bound (points.begin(), points.end(), right, byX) - points.begin());
    return { first > 0 ? first - 1 : 0, std::min (last + 1, points.size()) };
}

juce::PixelRGB* pixelAt (const juce::Image::BitmapData& pixels, int x, int y) noexcept
{
    return reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
}

forcedinline void blendInto (juce::PixelRGB& pixel, const juce::PixelARGB& colour, int level) noexcept
{
    // As the framework's fills do: a whole pixel takes the colour, a part of one the
    // colour at that part.
    if (level >= 255)
        pixel.blend (colour);
    else if (level > 0)
        pixel.blend (colour, (juce::uint32) level);
}

forcedinline int levelOf (float coverage) noexcept
{
    return (int) (juce::jlimit (0.0f, 1.0f, coverage) * 255.0f + 0.5f);
}

/** The lines along one curve, in the order they are drawn, for one pixel column: each
    pixel takes each line by how far its centre lies from the curve. Only the pieces of
    the curve within reach of the column count, and of each only the rows it can reach
    from where it crosses the column's reach. */
class LinesAlong
{
public:
    LinesAlong (const Points& p, std::initializer_list<const CurveLayer::Line*> l, int height)
        : points (p), lines (l), nearest ((size_t) height, std::numeric_limits<float>::max())
    {
        for (const auto* line : lines)
            reach = std::max (reach, 0.5f * line->width + 0.5f);
    }

    /** Starts again at column x, where the columns go left to right from there on. */
    void startAt (int x)
    {
        next = lastAtOrLeftOf (points, (float) x + 0.5f - reach);
    }

    /** Finds, for column x, each pixel's distance from the curve where a line can reach
        it; returns the end of the rows it can reach. */
    int measure (int x, int top, int height)
    {
        centreX = (float) x + 0.5f;
        const auto left = centreX - reach, right = centreX + reach;

        // Pieces are visited left to right as the columns are.
        while (next + 1 < points.size() && points[next + 1].x <= left)
            ++next;

        from = height;
        to = top;
        const auto visit = [&] (Point a, Point b)
        {
            // Where the piece lies within the reach across, its height range.
            const auto heightAt = [&] (float px)
            {
                return b.x > a.x ? a.y + (b.y - a.y) * (juce::jlimit (a.x, b.x, px) - a.x) / (b.x - a.x) : a.y;
            };
            const auto y1 = heightAt (left), y2 = heightAt (right);
            const auto lowRow = std::max (top, (int) std::floor (std::min (y1, y2) - reach));
            const auto highRow = std::min (height, (int) std::ceil (std::max (y1, y2) + reach));

            // The distance from each pixel's centre to the nearest point of the piece, in
            // locals only, so that the loop runs several rows at a time.
            const auto ax = a.x, ay = a.y, cx = centreX;
            const auto dx = b.x - ax, dy = b.y - ay;
            const auto length2 = dx * dx + dy * dy;
            const auto across = (cx - ax) * dx;
            const auto inverse = length2 > 0.0f ? 1.0f / length2 : 0.0f;
            auto* const d2 = nearest.data();
            auto y = lowRow;

           #if defined (__SSE2__) || defined (_M_X64)
            // Four rows at a time, each with the very operations of the loop below.
            const auto vAx = _mm_set1_ps (ax), vAy = _mm_set1_ps (ay), vCx = _mm_set1_ps (cx);
            const auto vDx = _mm_set1_ps (dx), vDy = _mm_set1_ps (dy);
            const auto vAcross = _mm_set1_ps (across), vInverse = _mm_set1_ps (inverse);
            const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), four = _mm_set1_ps (4.0f);
            auto vPy = _mm_setr_ps ((float) y + 0.5f, (float) y + 1.5f, (float) y + 2.5f, (float) y + 3.5f);
            for (; y + 4 <= highRow; y += 4, vPy = _mm_add_ps (vPy, four))
            {
                auto t = _mm_mul_ps (_mm_add_ps (vAcross, _mm_mul_ps (_mm_sub_ps (vPy, vAy), vDy)), vInverse);
                t = _mm_min_ps (_mm_max_ps (t, zero), one);
                const auto qx = _mm_sub_ps (_mm_add_ps (vAx, _mm_mul_ps (vDx, t)), vCx);
                const auto qy = _mm_sub_ps (_mm_add_ps (vAy, _mm_mul_ps (vDy, t)), vPy);
                const auto d = _mm_add_ps (_mm_mul_ps (qx, qx), _mm_mul_ps (qy, qy));
                _mm_storeu_ps (d2 + y, _mm_min_ps (d, _mm_loadu_ps (d2 + y)));
            }
           #endif

            for (; y < highRow; ++y)
            {
                const auto py = (float) y + 0.5f;
                auto t = (across + (py - ay) * dy) * inverse;
                t = t < 0.0f ? 0.0f : t;
                t = t > 1.0f ? 1.0f : t;
                const auto qx = ax + dx * t - cx, qy = ay + dy * t - py;
                const auto d = qx * qx + qy * qy;
                d2[y] = d < d2[y] ? d : d2[y];
            }
            from = std::min (from, lowRow);
            to = std::max (to, highRow);
        };

        if (points.size() == 1)
            visit (points[0], points[0]);
        for (auto i = next; i + 1 < points.size() && points[i].x < right; ++i)
            visit (points[i], points[i + 1]);

        return to;
    }

    /** Draws the lines over the rows measured last. */
    void paint (const juce::Image::BitmapData& pixels, int x)
    {
        const auto reach2 = reach * reach;
        int y = from;

       #if defined (__SSE2__) || defined (_M_X64)
        // Four rows at a time: the distance and each line's level by the very operations
        // of the loop below (the square root is exact in both), the blends one by one.
        if (lines.size() <= maxLines)
        {
            const auto vReach2 = _mm_set1_ps (reach2), far = _mm_set1_ps (std::numeric_limits<float>::max());
            const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), full = _mm_set1_ps (255.0f), half = _mm_set1_ps (0.5f);
            __m128 halfWidths[maxLines];
            for (size_t i = 0; i < lines.size(); ++i)
                halfWidths[i] = _mm_set1_ps (0.5f * lines[i]->width + 0.5f);
            alignas (16) int levels[maxLines][4];

            for (; y + 4 <= to; y += 4)
            {
                auto* const d2 = nearest.data() + y;
                const auto v = _mm_loadu_ps (d2);
                const auto within = _mm_movemask_ps (_mm_cmplt_ps (v, vReach2));
                if (within != 0)
                {
                    const auto d = _mm_sqrt_ps (v);
                    for (size_t i = 0; i < lines.size(); ++i)
                    {
                        const auto coverage = _mm_min_ps (_mm_max_ps (_mm_sub_ps (halfWidths[i], d), zero), one);
                        _mm_store_si128 (reinterpret_cast<__m128i*> (levels[i]),
                                         _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (coverage, full), half)));
                    }
                    for (int k = 0; k < 4; ++k)
                    {
                        if ((within & (1 << k)) == 0)
                            continue;
                        auto* pixel = pixelAt (pixels, x, y + k);
                        for (size_t i = 0; i < lines.size(); ++i)
                            blendInto (*pixel, lines[i]->colour, levels[i][k]);
                    }
                }
                _mm_storeu_ps (d2, far);
            }
        }
       #endif

        for (; y < to; ++y)
        {
            auto& d2 = nearest[(size_t) y];
            if (d2 < reach2)
            {
                const auto d = std::sqrt (d2);
                auto* pixel = pixelAt (pixels, x, y);
                for (const auto* line : lines)
                    blendInto (*pixel, line->colour, levelOf (0.5f * line->width + 0.5f - d));
            }
            d2 = std::numeric_limits<float>::max();
        }
    }

private:
    static constexpr size_t maxLines = 2;
    const Points& points;
    std::vector<const CurveLayer::Line*> lines;
    std::vector<float> nearest;
    float reach = 0.0f, centreX = 0.0f;
    size_t next = 0;
    int from = 0, to = 0;
};

/** One channel of a pixel with a premultiplied colour over it, as the framework blends:
    the colour plus what its opacity leaves of the pixel, limited to full. */
inline juce::uint8 blendChannel (juce::uint32 colour, juce::uint8 pixel, juce::uint32 remaining) noexcept
{
    return (juce::uint8) std::min<juce::uint32> (255, colour + ((pixel * remaining) >> 8));
}
} // namespace

float CurveLayer::areaBelow (float ya, float yb, float width, int row) noexcept
{
    // Of the row, measured from its top: the integral of the curve's height clamped to
    // the row, whose antiderivative is 0 above it, u^2 / 2 across it and u - 1/2 below.
    const auto a = ya - (float) row, b = yb - (float) row;
    const auto antiderivative = [] (float u) { return u <= 0.0f ? 0.0f : u <= 1.0f ? 0.5f * u * u : u - 0.5f; };

    float clampedIntegral;
    if (std::abs (b - a) < 1.0e-6f)
        clampedIntegral = width * juce::jlimit (0.0f, 1.0f, 0.5f * (a + b));
    else
        clampedIntegral = width * (antiderivative (b) - antiderivative (a)) / (b - a);

    return width - clampedIntegral;
}

void CurveLayer::blendRow (juce::PixelRGB* pixels, int count, const juce::PixelARGB& colour) noexcept
{
    juce::PixelRGB c;
    c.set (colour);
    const auto* cb = reinterpret_cast<const juce::uint8*> (&c);
    const juce::uint32 c0 = cb[0], c1 = cb[1], c2 = cb[2];
    const auto remaining = (juce::uint32) (0x100 - colour.getAlpha());
    auto* p = reinterpret_cast<juce::uint8*> (pixels);
    int i = 0;

   #if defined (__SSE2__) || defined (_M_X64)
    // Sixteen pixels (48 bytes, three vectors) at a time, each channel with the very
    // arithmetic below: widened to 16 bits, times what remains, shifted, the colour added,
    // and packed back with saturation, which is the limit to full.
    {
        alignas (16) juce::uint16 pattern[24];
        for (int k = 0; k < 24; ++k)
            pattern[k] = (juce::uint16) cb[k % 3];
        const auto* v = reinterpret_cast<const __m128i*> (pattern);
        // Bytes 0-15, 16-31 and 32-47 of each 48, as two halves of 8 each: the channel
        // of byte b is b % 3, so the halves start on channels 0, 2, 1, 0, 2, 1.
        const __m128i colourHalves[6] = { _mm_load_si128 (v), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + 8)),
                                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + 1)),
                                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + 9)),
                                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + 2)),
                                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + 10)) };
        const auto factor = _mm_set1_epi16 ((short) remaining);
        const auto zero = _mm_setzero_si128();

        for (; i + 16 <= count; i += 16, p += 48)
        {
            for (int part = 0; part < 3; ++part)
            {
                auto* q = reinterpret_cast<__m128i*> (p + 16 * part);
                const auto bytes = _mm_loadu_si128 (q);
                const auto low = _mm_add_epi16 (colourHalves[2 * part],
                                                _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (bytes, zero), factor), 8));
                const auto high = _mm_add_epi16 (colourHalves[2 * part + 1],
                                                 _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (bytes, zero), factor), 8));
                _mm_storeu_si128 (q, _mm_packus_epi16 (low, high));
            }
        }
    }
   #endif

    for (; i < count; ++i, p += 3)
    {
        p[0] = blendChannel (c0, p[0], remaining);
        p[1] = blendChannel (c1, p[1], remaining);
        p[2] = blendChannel (c2, p[2], remaining);
    }
}

void CurveLayer::render (juce::Image& layer, const juce::Image& still, juce::Point<int> stillOrigin,
                         const Curves& curves, juce::Rectangle<int> area)
{
    juce::RectangleList<int> areas;
    areas.addWithoutMerging (area);
    render (layer, still, stillOrigin, curves, areas);
}

void CurveLayer::render (juce::Image& layer, const juce::Image& still, juce::Point<int> stillOrigin,
                         const Curves& curves, const juce::RectangleList<int>& areas)
{
    juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData under (still, juce::Image::BitmapData::readOnly);
    const auto layerWidth = pixels.width, layerHeight = pixels.height;

    jassert (layer.getFormat() == juce::Image::RGB && still.getFormat() == juce::Image::RGB);
    jassert (pixels.pixelStride == (int) sizeof (juce::PixelRGB));

    const auto& back = *curves.back;
    const auto& front = *curves.front;
    const auto& fillRows = *curves.fillRows;
    const auto drawsCurves = ! back.empty() && ! front.empty();

    // The filled area's edge: the curve, then straight down to the layer's lower right
    // corner where the curve ends short of the right edge.
    auto edge = front;
    if (drawsCurves && edge.back().x < (float) layerWidth)
        edge.push_back ({ (float) layerWidth, (float) layerHeight });

    LinesAlong backLine (back, { &curves.backLine }, layerHeight);
    LinesAlong frontLines (front, { &curves.glow, &curves.line }, layerHeight);
    std::vector<int> wholeFrom, starts;
    std::vector<std::pair<int, int>> runs;

    for (auto area : areas)
    {
        area = area.getIntersection ({ layerWidth, layerHeight });
        if (area.isEmpty())
            continue;

        // Everything below works in the area alone: its columns, and its rows as `top`
        // to `height`. Each pixel comes out as it would in a drawing of the whole layer,
        // since every pixel is worked out from the curves alone.
        const auto x0 = area.getX(), x1 = area.getRight();
        const auto top = area.getY(), height = area.getBottom();

        for (int y = top; y < height; ++y)
            std::memcpy (pixels.getPixelPointer (x0, y), under.getPixelPointer (stillOrigin.x + x0, stillOrigin.y + y),
                         (size_t) (area.getWidth() * pixels.pixelStride));

        if (! drawsCurves)
            continue;

        backLine.startAt (x0);
        frontLines.startAt (x0);

        // Where each column's fill is left whole for one pass along the rows, below what
        // the lines reach.
        wholeFrom.assign ((size_t) area.getWidth(), height);
        auto piece = lastAtOrLeftOf (edge, (float) x0);
        for (int x = x0; x < x1; ++x)
        {
            const auto backEnd = backLine.measure (x, top, height);
            backLine.paint (pixels, x);
            const auto frontEnd = frontLines.measure (x, top, height);

            // The fill: the column's share of each pixel the edge crosses, summed over the
            // straight pieces of the edge within the column; below, every pixel is whole.
            const auto left = std::max ((float) x, edge.front().x), right = (float) x + 1.0f;
            if (right > left)
            {
                while (piece + 1 < edge.size() && edge[piece + 1].x <= left)
                    ++piece;

                const auto heightAt = [&] (float px)
                {
                    auto i = piece;
                    while (i + 1 < edge.size() && edge[i + 1].x < px)
                        ++i;
                    if (i + 1 >= edge.size())
                        return edge.back().y;
                    const auto& a = edge[i];
                    const auto& b = edge[i + 1];
                    return b.x > a.x ? a.y + (b.y - a.y) * (px - a.x) / (b.x - a.x) : b.y;
                };

                std::array<float, 8> breaks {}, heights {};
                size_t count = 0;
                breaks[count++] = left;
                for (auto i = piece + 1; i < edge.size() && edge[i].x < right && count + 1 < breaks.size(); ++i)
                    if (edge[i].x > left)
                        breaks[count++] = edge[i].x;
                breaks[count++] = right;

                auto low = std::numeric_limits<float>::max(), high = -low;
                for (size_t i = 0; i < count; ++i)
                {
                    heights[i] = heightAt (breaks[i]);
                    low = std::min (low, heights[i]);
                    high = std::max (high, heights[i]);
                }

                const auto firstRow = std::clamp ((int) std::floor (low), top, height);
                const auto whole = std::clamp ((int) std::ceil (high), firstRow, height);
                for (int y = firstRow; y < whole; ++y)
                {
                    auto covered = 0.0f;
                    for (size_t i = 0; i + 1 < count; ++i)
                        covered += areaBelow (heights[i], heights[i + 1], breaks[i + 1] - breaks[i], y);
                    blendInto (*pixelAt (pixels, x, y), fillRows[(size_t) y], levelOf (covered));
                }

                // Whole pixels the lines reach take the fill now, before the lines; a column
                // the edge starts within is covered only over its part.
                const auto part = right - left;
                const auto deferFrom = part < 1.0f ? height : std::clamp (std::max (backEnd, frontEnd), whole, height);
                const auto level = part < 1.0f ? levelOf (part) : 255;
                for (int y = whole; y < deferFrom; ++y)
                    blendInto (*pixelAt (pixels, x, y), fillRows[(size_t) y], level);
                wholeFrom[(size_t) (x - x0)] = deferFrom;
            }

            frontLines.paint (pixels, x);
        }

        // The runs of columns whole in a row change only at the rows where some column
        // becomes whole: they are found anew there, not in every row.
        starts = wholeFrom;
        std::sort (starts.begin(), starts.end());
        starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
        size_t nextStart = 0;
        const auto columns = area.getWidth();

        for (int y = std::max (top, starts.front()); y < height; ++y)
        {
            if (nextStart < starts.size() && starts[nextStart] <= y)
            {
                while (nextStart < starts.size() && starts[nextStart] <= y)
                    ++nextStart;

                runs.clear();
                for (int i = 0; i < columns;)
                {
                    if (wholeFrom[(size_t) i] > y)
                    {
                        ++i;
                        continue;
                    }
                    auto end = i + 1;
                    while (end < columns && wholeFrom[(size_t) end] <= y)
                        ++end;
                    runs.push_back ({ x0 + i, end - i });
                    i = end;
                }
            }

            const auto& colour = fillRows[(size_t) y];
            for (const auto& [x, count] : runs)
                blendRow (pixelAt (pixels, x, y), count, colour);
        }
    }
}

namespace
{
/** Widens [low, high] to the heights a curve can take over [left, right]: those of the
    points it runs between there. */
void widenToHeights (const Points& points, float left, float right, float& low, float& high)
{
    const auto [first, end] = pointsAround (points, left, right);
    for (auto i = first; i < end; ++i)
    {
        low = std::min (low, points[i].y);
        high = std::max (high, points[i].y);
    }
}

bool samePoints (const Points& a, const Points& b, float left, float right)
{
    const auto [a0, a1] = pointsAround (a, left, right);
    const auto [b0, b1] = pointsAround (b, left, right);
    return a1 - a0 == b1 - b0 && std::equal (a.begin() + (long) a0, a.begin() + (long) a1, b.begin() + (long) b0);
}

bool sameLine (const CurveLayer::Line& a, const CurveLayer::Line& b)
{
    return a.colour.getNativeARGB() == b.colour.getNativeARGB() && a.width == b.width;
}
} // namespace

juce::RectangleList<int> CurveLayer::changedAreas (const Curves& before, const Curves& after, int width, int height,
                                                   int bandWidth)
{
    juce::RectangleList<int> changed;
    const juce::Rectangle<int> whole (width, height);
    const std::initializer_list<const Curves*> curveSets { &before, &after };
    for (const auto* c : curveSets)
        if (c->back == nullptr || c->front == nullptr || c->fillRows == nullptr || c->back->empty() || c->front->empty()
            || (int) c->fillRows->size() < height)
            return juce::RectangleList<int> (whole);

    // How far from a curve its drawing reaches: each line by half its width and the
    // anti-aliasing pixel, the fill's edge by the pixel it crosses.
    auto reach = 1.0f;
    for (const auto* c : curveSets)
        for (const auto* line : { &c->backLine, &c->glow, &c->line })
            reach = std::max (reach, 0.5f * line->width + 0.5f);
    if (! (sameLine (before.backLine, after.backLine) && sameLine (before.glow, after.glow) && sameLine (before.line, after.line)))
        return juce::RectangleList<int> (whole);

    // Where the fill's edge runs down to the corner, from the end of the curve on, and
    // where it starts.
    const auto fillsToCorner = std::min (before.front->back().x, after.front->back().x);
    const auto fillStarts = std::max (before.front->front().x, after.front->front().x);

    // Column bands: in each, what lies above both curves' reach is the still layer in
    // both drawings, and what lies below it is the fill's row colour in both; between,
    // the pixels may differ wherever a curve moved within the band's reach: about the
    // line of the one drawn first, and about the filled one and its lines; and in the
    // rows whose fill colour changed, from the fill's highest point in the band down.
    const auto& rowsBefore = *before.fillRows;
    const auto& rowsAfter = *after.fillRows;
    std::vector<std::pair<int, int>> changedRows; // runs of rows, [first, end)
    for (int y = 0; y < height; ++y)
    {
        if (rowsBefore[(size_t) y].getNativeARGB() == rowsAfter[(size_t) y].getNativeARGB())
            continue;
        if (! changedRows.empty() && changedRows.back().second == y)
            changedRows.back().second = y + 1;
        else
            changedRows.push_back ({ y, y + 1 });
    }

    const auto rowOf = [height] (float y) { return juce::jlimit (0, height, (int) std::floor (y)); };
    std::vector<std::pair<int, int>> spans;
    for (int x0 = 0; x0 < width; x0 += bandWidth)
    {
        const auto x1 = std::min (width, x0 + bandWidth);
        const auto left = (float) x0 - reach, right = (float) x1 + reach;
        spans.clear();

        const auto addSpan = [&] (const Points* Curves::* which, bool toFloor)
        {
            if (samePoints (*(before.*which), *(after.*which), left, right))
                return;
            auto low = std::numeric_limits<float>::max(), high = -low;
            for (const auto* c : curveSets)
                widenToHeights (*(c->*which), left, right, low, high);
            const auto y0 = rowOf (low - reach - 1.0f);
            const auto y1 = toFloor ? height : juce::jlimit (y0, height, (int) std::ceil (high + reach) + 1);
            if (y1 > y0)
                spans.push_back ({ y0, y1 });
        };
        addSpan (&Curves::back, false);
        // Where the fill's edge runs down to the corner past the curve's end, or the
        // curve starts within a column, the band is taken down to the floor.
        addSpan (&Curves::front, right >= fillsToCorner || left <= fillStarts + 1.0f);

        auto fillLow = std::numeric_limits<float>::max(), fillHigh = -fillLow;
        for (const auto* c : curveSets)
            widenToHeights (*c->front, (float) x0, (float) x1, fillLow, fillHigh);
        const auto fillTop = rowOf (fillLow);
        for (const auto& [y0, y1] : changedRows)
            if (y1 > fillTop)
                spans.push_back ({ std::max (y0, fillTop), y1 });

        // Spans that overlap or lie close go as one: a column costs the drawing about as
        // much as this many of its pixels.
        constexpr int columnCost = 64;
        std::sort (spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();)
        {
            auto [y0, y1] = spans[i++];
            while (i < spans.size() && spans[i].first <= y1 + columnCost)
                y1 = std::max (y1, spans[i++].second);
            changed.addWithoutMerging ({ x0, y0, x1 - x0, y1 - y0 });
        }
    }

    return changed;
}
