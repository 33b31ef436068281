#include "CurveLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
using Point = juce::Point<float>;
using Points = std::vector<Point>;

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
        for (int y = from; y < to; ++y)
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
                         const Curves& curves, int top)
{
    juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData under (still, juce::Image::BitmapData::readOnly);
    const auto width = pixels.width, height = pixels.height;
    top = juce::jlimit (0, height, top);

    jassert (layer.getFormat() == juce::Image::RGB && still.getFormat() == juce::Image::RGB);
    jassert (pixels.pixelStride == (int) sizeof (juce::PixelRGB));
    for (int y = top; y < height; ++y)
        std::memcpy (pixels.getLinePointer (y), under.getPixelPointer (stillOrigin.x, stillOrigin.y + y),
                     (size_t) (width * pixels.pixelStride));

    const auto& back = *curves.back;
    const auto& front = *curves.front;
    const auto& fillRows = *curves.fillRows;
    if (back.empty() || front.empty() || width <= 0)
        return;

    // The filled area's edge: the curve, then straight down to the layer's lower right
    // corner where the curve ends short of the right edge.
    auto edge = front;
    if (edge.back().x < (float) width)
        edge.push_back ({ (float) width, (float) height });

    LinesAlong backLine (back, { &curves.backLine }, height);
    LinesAlong frontLines (front, { &curves.glow, &curves.line }, height);

    // Where each column's fill is left whole for one pass along the rows, below what
    // the lines reach.
    std::vector<int> wholeFrom ((size_t) width, height);
    size_t piece = 0;

    for (int x = 0; x < width; ++x)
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

            const auto firstRow = std::max (top, (int) std::floor (low));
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
            wholeFrom[(size_t) x] = deferFrom;
        }

        frontLines.paint (pixels, x);
    }

    // The runs of columns whole in a row change only at the rows where some column
    // becomes whole: they are found anew there, not in every row.
    auto starts = wholeFrom;
    std::sort (starts.begin(), starts.end());
    starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
    std::vector<std::pair<int, int>> runs;
    size_t nextStart = 0;

    for (int y = std::max (top, starts.front()); y < height; ++y)
    {
        if (nextStart < starts.size() && starts[nextStart] <= y)
        {
            while (nextStart < starts.size() && starts[nextStart] <= y)
                ++nextStart;

            runs.clear();
            for (int x = 0; x < width;)
            {
                if (wholeFrom[(size_t) x] > y)
                {
                    ++x;
                    continue;
                }
                auto end = x + 1;
                while (end < width && wholeFrom[(size_t) end] <= y)
                    ++end;
                runs.push_back ({ x, end - x });
                x = end;
            }
        }

        const auto& colour = fillRows[(size_t) y];
        for (const auto& [x, count] : runs)
            blendRow (pixelAt (pixels, x, y), count, colour);
    }
}
