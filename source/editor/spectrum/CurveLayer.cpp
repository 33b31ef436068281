#include "editor/spectrum/CurveLayer.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
using Point = juce::Point<float>;
using Points = CurveLayer::Points;
using Floats = juce::dsp::SIMDRegister<float>;

constexpr auto farAway = std::numeric_limits<float>::max();

/** The whole numbers at or below and at or above v, as std::floor and std::ceil give them
    for every v a row or column can take: without SSE4.1's rounding instructions those are
    calls into the library, and a column asks for several per piece of curve. */
forcedinline int floorToInt (float v) noexcept
{
    const auto i = (int) v;
    return (float) i > v ? i - 1 : i;
}

forcedinline int ceilToInt (float v) noexcept
{
    const auto i = (int) v;
    return (float) i < v ? i + 1 : i;
}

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
    // As the framework's fills do: a whole pixel takes the colour (its blend without a
    // level), a part of one the colour at that part (its blend at the level), and a
    // pixel not covered keeps its colour. All three are the framework's arithmetic at
    // an amount of the colour from 0 to 256, the whole colour being 256 rather than 255,
    // so that one sum without branches serves every level: a column's levels change from
    // row to row as no branch predictor can follow.
    const auto amount = (juce::uint32) (juce::jlimit (0, 255, level) + (level >= 255 ? 1 : 0));
    const auto ag = juce::maskPixelComponents (amount * colour.getOddBytes());
    const auto rb = juce::maskPixelComponents (amount * colour.getEvenBytes());
    const auto kept = 0x100 - (ag >> 16);

    const auto g = juce::clampPixelComponents (ag + ((pixel.getGreen() * kept) >> 8));
    const auto evenBytes = juce::clampPixelComponents (rb + juce::maskPixelComponents (pixel.getEvenBytes() * kept));
   #if JUCE_ANDROID
    pixel.setARGB (255, (juce::uint8) evenBytes, (juce::uint8) g, (juce::uint8) (evenBytes >> 16));
   #else
    pixel.setARGB (255, (juce::uint8) (evenBytes >> 16), (juce::uint8) g, (juce::uint8) evenBytes);
   #endif
}

forcedinline int levelOf (float coverage) noexcept
{
    return (int) (juce::jlimit (0.0f, 1.0f, coverage) * 255.0f + 0.5f);
}

/** How far from a curve a line of this width touches pixels: half its width, and the
    anti-aliasing pixel beyond. */
float reachOf (const CurveLayer::Line& line) noexcept
{
    return 0.5f * line.width + 0.5f;
}

//==============================================================================
/** The square roots of a register of values, as std::sqrt gives each (the square root is
    correctly rounded on every processor): the framework's SIMD register has none. */
forcedinline Floats squareRoots (Floats v) noexcept
{
   #if JUCE_USE_SIMD && defined (__SSE2__)
    return Floats { _mm_sqrt_ps (v.value) };
   #elif JUCE_USE_SIMD && defined (__aarch64__)
    return Floats { vsqrtq_f32 (v.value) };
   #else
    for (size_t k = 0; k < Floats::SIMDNumElements; ++k)
        v.set (k, std::sqrt (v.get (k)));
    return v;
   #endif
}

/** The lines along one curve, in the order they are drawn, for one pixel column: each
    pixel takes each line by how far its centre lies from the curve. Only the pieces of
    the curve within reach of the column count, and of each only the rows it can reach
    from where it crosses the column's reach. */
class LinesAlong
{
public:
    LinesAlong (const Points& p, std::initializer_list<const CurveLayer::Line*> l, int height)
        : points (p), lines (l), stride ((size_t) ((height + 2 * lanes - 1) / lanes * lanes)),
          storage (stride * (1 + lines.size()) + lanes, farAway)
    {
        // Room for whole registers of rows from the aligned one at or above any row, and
        // past the last row: the distances, then each line's level.
        nearest = Floats::getNextSIMDAlignedPtr (storage.data());
        for (size_t k = 0; k < lines.size(); ++k)
            levels.push_back (nearest + (k + 1) * stride);
        for (const auto* line : lines)
            reach = std::max (reach, reachOf (*line));

        // Each piece's figures, worked out once rather than at every column within its
        // reach. A curve of one point is a piece from it to itself.
        const auto count = points.size() <= 1 ? points.size() : points.size() - 1;
        pieces.reserve (count);
        for (size_t i = 0; i < count; ++i)
        {
            const auto a = points[i], b = points[std::min (i + 1, points.size() - 1)];
            Piece piece;
            piece.ax = a.x;
            piece.ay = a.y;
            piece.bx = b.x;
            piece.dx = b.x - a.x;
            piece.dy = b.y - a.y;
            const auto length2 = piece.dx * piece.dx + piece.dy * piece.dy;
            piece.inverse = length2 > 0.0f ? 1.0f / length2 : 0.0f;
            // The heights a piece takes across a column's reach: along it, or for a
            // piece with no width, all of them.
            piece.slope = b.x > a.x ? piece.dy / piece.dx : 0.0f;
            piece.low = std::min (a.y, b.y);
            piece.high = std::max (a.y, b.y);
            pieces.push_back (piece);
        }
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
        const auto visit = [&] (const Piece& piece)
        {
            // Where the piece lies within the reach across, its height range. Rounding
            // can move these by far less than the half row between a row's edge and its
            // centre, so no row within reach is left out.
            auto low = piece.low, high = piece.high;
            if (piece.bx > piece.ax)
            {
                const auto y1 = piece.ay + piece.slope * (juce::jlimit (piece.ax, piece.bx, left) - piece.ax);
                const auto y2 = piece.ay + piece.slope * (juce::jlimit (piece.ax, piece.bx, right) - piece.ax);
                low = std::min (y1, y2);
                high = std::max (y1, y2);
            }
            const auto lowRow = std::max (top, floorToInt (low - reach));
            const auto highRow = std::min (height, ceilToInt (high + reach));
            nearestToPiece (piece, lowRow, highRow);
            from = std::min (from, lowRow);
            to = std::max (to, highRow);
        };

        if (points.size() == 1)
            visit (pieces[0]);
        for (auto i = next; i + 1 < points.size() && points[i].x < right; ++i)
            visit (pieces[i]);

        return to;
    }

    /** Draws the lines over the rows measured last: first each row's level of each line,
        a register of rows at a time, then the blends, one pixel at a time (the pixels of
        a column lie a row apart). */
    void paint (const juce::Image::BitmapData& pixels, int x)
    {
        if (from >= to)
            return;

        const auto zero = Floats::expand (0.0f), one = Floats::expand (1.0f), far = Floats::expand (farAway);
        const auto full = Floats::expand (255.0f), half = Floats::expand (0.5f);
        for (auto y = from - from % lanes; y < to; y += lanes)
        {
            const auto d = squareRoots (Floats::fromRawArray (nearest + y));
            for (size_t k = 0; k < lines.size(); ++k)
            {
                // As levelOf: the part of the pixel covered, limited to [0, 1], in steps.
                const auto covered = Floats::min (Floats::max (Floats::expand (reachOf (*lines[k])) - d, zero), one);
                (covered * full + half).copyToRawArray (levels[k] + y);
            }
            far.copyToRawArray (nearest + y);
        }

        if (lines.size() == 1)
            blendLines<1> (pixels, x);
        else
            blendLines<2> (pixels, x);
    }

private:
    static constexpr int lanes = (int) Floats::SIMDNumElements;

    /** The blends of the rows measured last, each pixel worked in a local: a store of its
        bytes could otherwise be taken to change the colours and levels, which would be
        read again for every pixel. */
    template <size_t count>
    void blendLines (const juce::Image::BitmapData& pixels, int x) const noexcept
    {
        std::array<juce::PixelARGB, count> colours;
        std::array<const float*, count> levelsOf;
        for (size_t k = 0; k < count; ++k)
        {
            colours[k] = lines[k]->colour;
            levelsOf[k] = levels[k];
        }

        const auto lineStride = pixels.lineStride;
        auto* row = reinterpret_cast<juce::uint8*> (pixelAt (pixels, x, from));
        for (int y = from; y < to; ++y, row += lineStride)
        {
            auto pixel = *reinterpret_cast<const juce::PixelRGB*> (row);
            for (size_t k = 0; k < count; ++k)
                blendInto (pixel, colours[k], (int) levelsOf[k][y]);
            *reinterpret_cast<juce::PixelRGB*> (row) = pixel;
        }
    }

    struct Piece
    {
        float ax, ay, bx, dx, dy, inverse, slope, low, high;
    };

    /** Lowers each row's distance in [lowRow, highRow) to that of its pixel centre in the
        column from the piece, where that is nearer. Whole registers of rows at a time,
        from the aligned row at or above lowRow; in the registers that reach past either
        end, the rows outside keep what they held, so that no row another piece, column or
        area measures is touched. */
    void nearestToPiece (const Piece& piece, int lowRow, int highRow) noexcept
    {
        // The distance from each pixel's centre to the nearest point of the piece, with
        // the point's place along the piece limited to the piece. In locals only, so that
        // the loop keeps them in registers.
        const auto across = (centreX - piece.ax) * piece.dx;

        const auto vAx = Floats::expand (piece.ax), vAy = Floats::expand (piece.ay), vCx = Floats::expand (centreX);
        const auto vDx = Floats::expand (piece.dx), vDy = Floats::expand (piece.dy);
        const auto vAcross = Floats::expand (across), vInverse = Floats::expand (piece.inverse);
        const auto zero = Floats::expand (0.0f), one = Floats::expand (1.0f), far = Floats::expand (farAway);
        const auto first = Floats::expand ((float) lowRow), end = Floats::expand ((float) highRow);

        for (auto y = lowRow - lowRow % lanes; y < highRow; y += lanes)
        {
            const auto py = Floats::expand ((float) y) + rowCentres;
            const auto t = Floats::min (Floats::max ((vAcross + (py - vAy) * vDy) * vInverse, zero), one);
            const auto qx = (vAx + vDx * t) - vCx;
            const auto qy = (vAy + vDy * t) - py;
            auto d = qx * qx + qy * qy;

            // A row's centre lies within [lowRow, highRow) exactly when the row does.
            if (y < lowRow || y + lanes > highRow)
                d = Floats::max (d, far & ~(Floats::greaterThan (py, first) & Floats::lessThan (py, end)));

            Floats::min (d, Floats::fromRawArray (nearest + y)).copyToRawArray (nearest + y);
        }
    }

    /** The centres of a register's rows from its first: 0.5, 1.5, 2.5, ... */
    static Floats makeRowCentres() noexcept
    {
        auto centres = Floats::expand (0.0f);
        for (size_t k = 0; k < Floats::SIMDNumElements; ++k)
            centres.set (k, (float) k + 0.5f);
        return centres;
    }

    const Points& points;
    std::vector<const CurveLayer::Line*> lines;
    std::vector<Piece> pieces;
    const Floats rowCentres = makeRowCentres();
    const size_t stride;
    std::vector<float> storage;
    float* nearest = nullptr; // each row's squared distance from the curve, `farAway` where unmeasured
    std::vector<float*> levels; // each line's level in each row measured, as levelOf gives it before its rounding down
    float reach = 0.0f, centreX = 0.0f;
    size_t next = 0;
    int from = 0, to = 0;
};

//==============================================================================
/** The edge of the filled area: the curve, then straight down to the fill's lower right
    corner where the curve ends short of it; and its foot. Works out, column by column left
    to right, how much of each pixel the edge crosses lies under it. */
class FillEdge
{
public:
    FillEdge (const Points& curve, juce::Point<float> corner)
        : points (curve), footRow ((int) std::floor (corner.y)), footPart (corner.y - std::floor (corner.y))
    {
        jassert (! points.empty());
        if (! points.empty() && points.back().x < corner.x)
            points.push_back (corner);
    }

    /** The row the foot crosses, and how much of it lies above the foot: rows above it are
        the fill's whole, rows below it none of its; a foot on a row's edge crosses none
        (its part is 0). */
    int getFootRow() const noexcept    { return footRow; }
    float getFootPart() const noexcept { return footPart; }

    /** Starts again at column x, where the columns go left to right from there on. */
    void startAt (int x)
    {
        piece = lastAtOrLeftOf (points, (float) x);
    }

    /** Fills column x within rows [top, height): the column's share of each pixel the
        edge crosses, then whole pixels down to `linesEnd`, where the lines drawn after the
        fill end (the lines must go over the fill), or to the foot. Returns the row from
        which the column is still to be filled whole down to the foot (and the foot's row
        by its part), or `height` for a column with nothing left to fill. */
    int fillColumn (const juce::Image::BitmapData& pixels, int x, int top, int height, int linesEnd,
                    const std::vector<juce::PixelARGB>& fillRows)
    {
        const auto left = std::max ((float) x, points.front().x), right = std::min ((float) x + 1.0f, points.back().x);
        if (! (right > left))
            return height;

        while (piece + 1 < points.size() && points[piece + 1].x <= left)
            ++piece;

        // The column's stretch of the edge as straight pieces: where it starts, at each
        // point within the column, and where it ends, however many points that is.
        breaks.clear();
        breaks.push_back (left);
        for (auto i = piece + 1; i < points.size() && points[i].x < right; ++i)
            if (points[i].x > left)
                breaks.push_back (points[i].x);
        breaks.push_back (right);

        heights.resize (breaks.size());
        auto low = std::numeric_limits<float>::max(), high = -low;
        for (size_t i = 0; i < breaks.size(); ++i)
        {
            heights[i] = heightAt (breaks[i]);
            low = std::min (low, heights[i]);
            high = std::max (high, heights[i]);
        }

        // The pixels the edge crosses take their share, less what lies below the foot in
        // its row (the curve never runs below the foot); below, every pixel is whole down
        // to the foot.
        const auto part = right - left;
        const auto rowsEnd = std::clamp (footPart > 0.0f ? footRow + 1 : footRow, top, height);
        const auto firstRow = std::clamp (floorToInt (low), top, rowsEnd);
        const auto whole = std::clamp (ceilToInt (high), firstRow, rowsEnd);
        for (int y = firstRow; y < whole; ++y)
        {
            auto covered = 0.0f;
            for (size_t i = 0; i + 1 < breaks.size(); ++i)
                covered += CurveLayer::areaBelow (heights[i], heights[i + 1], breaks[i + 1] - breaks[i], y);
            if (y == footRow)
                covered -= (1.0f - footPart) * part;
            blendInto (*pixelAt (pixels, x, y), fillRows[(size_t) y], levelOf (covered));
        }

        // Whole pixels the lines reach take the fill now, before the lines; a column the
        // edge starts within is covered only over its part.
        const auto wholeEnd = std::clamp (footRow, whole, height);
        const auto footRowLeft = footPart > 0.0f && footRow >= whole && footRow < height;
        const auto deferFrom = part < 1.0f ? wholeEnd : std::clamp (linesEnd, whole, wholeEnd);
        const auto level = part < 1.0f ? levelOf (part) : 255;
        for (int y = whole; y < deferFrom; ++y)
            blendInto (*pixelAt (pixels, x, y), fillRows[(size_t) y], level);

        if (deferFrom < wholeEnd)
            return deferFrom;
        if (footRowLeft)
            blendInto (*pixelAt (pixels, x, footRow), fillRows[(size_t) footRow], levelOf (part * footPart));
        return height;
    }

private:
    /** The edge's height at px, at or right of the current piece's start. */
    float heightAt (float px) const
    {
        auto i = piece;
        while (i + 1 < points.size() && points[i + 1].x < px)
            ++i;
        if (i + 1 >= points.size())
            return points[i].y; // past the last point, the edge stays at its height
        const auto& a = points[i];
        const auto& b = points[i + 1];
        return b.x > a.x ? a.y + (b.y - a.y) * (px - a.x) / (b.x - a.x) : b.y;
    }

    Points points;
    int footRow;
    float footPart;
    size_t piece = 0;
    std::vector<float> breaks, heights; // kept from column to column, so that they grow once
};

/** Copies the still layer's pixels under `area` into the layer. */
void copyStill (const juce::Image::BitmapData& pixels, const juce::Image::BitmapData& under, juce::Point<int> stillOrigin,
                juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (pixels.getPixelPointer (area.getX(), y), under.getPixelPointer (stillOrigin.x + area.getX(), stillOrigin.y + y),
                     (size_t) (area.getWidth() * pixels.pixelStride));
}

/** Fills, row by row, the pixels of each column of `area` from the row `wholeFrom` gives
    for it down, whole, to the fill's foot, and the row the foot crosses by its part. The
    runs of columns whole in a row change only at the rows where some column becomes
    whole: they are found anew there, not in every row. */
void fillWholeRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area, const std::vector<int>& wholeFrom,
                    const FillEdge& edge, const std::vector<juce::PixelARGB>& fillRows, std::vector<int>& starts,
                    std::vector<std::pair<int, int>>& runs)
{
    starts = wholeFrom;
    std::sort (starts.begin(), starts.end());
    starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
    if (starts.empty())
        return;

    const auto x0 = area.getX(), columns = area.getWidth();
    const auto footRow = edge.getFootRow();
    size_t nextStart = 0;
    runs.clear();

    if (edge.getFootPart() > 0.0f && footRow >= area.getY() && footRow < area.getBottom())
    {
        const auto level = levelOf (edge.getFootPart());
        for (int i = 0; i < columns; ++i)
            if (wholeFrom[(size_t) i] <= footRow)
                blendInto (*pixelAt (pixels, x0 + i, footRow), fillRows[(size_t) footRow], level);
    }

    for (int y = std::max (area.getY(), starts[0]); y < std::min (area.getBottom(), footRow); ++y)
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
            CurveLayer::blendRow (pixelAt (pixels, x, y), count, colour);
    }
}
} // namespace

//==============================================================================
float CurveLayer::areaBelow (float ya, float yb, float width, int row) noexcept
{
    // Of the row, measured from its top: the integral of the curve's height clamped to
    // the row, whose antiderivative is 0 above it, u^2 / 2 across it and u - 1/2 below.
    const auto a = ya - (float) row, b = yb - (float) row;
    const auto antiderivative = [] (float u) { return u <= 0.0f ? 0.0f : u <= 1.0f ? 0.5f * u * u : u - 0.5f; };

    // Below this difference of heights the piece counts as level: the quotient below
    // would be all rounding.
    constexpr auto level = 1.0e-6f;

    float clampedIntegral;
    if (std::abs (b - a) < level)
        clampedIntegral = width * juce::jlimit (0.0f, 1.0f, 0.5f * (a + b));
    else
        clampedIntegral = width * (antiderivative (b) - antiderivative (a)) / (b - a);

    return width - clampedIntegral;
}

void CurveLayer::blendRow (juce::PixelRGB* pixels, int count, const juce::PixelARGB& colour) noexcept
{
    // Each channel as the framework blends a premultiplied colour over an opaque pixel: the
    // colour plus what its opacity leaves of the pixel ((pixel * (256 - alpha)) >> 8),
    // limited to full. The row is worked as bytes, in runs of 16 pixels (48 bytes, each
    // byte against its channel of the colour), in 16-bit arithmetic, which holds every
    // value here exactly (255 * 256 at most): plain loops that the compiler works a
    // vector of bytes at a time, with the same results on every processor. (The
    // framework's SIMD register has no shift and no widening of bytes, which this needs.)
    constexpr int runPixels = 16, runBytes = runPixels * 3;

    juce::PixelRGB c;
    c.set (colour);
    const auto* channels = reinterpret_cast<const juce::uint8*> (&c);
    std::array<std::int16_t, runBytes> colourBytes;
    for (size_t k = 0; k < colourBytes.size(); k += 3)
        for (size_t channel = 0; channel < 3; ++channel)
            colourBytes[k + channel] = channels[channel];

    const auto remaining = (std::int16_t) (0x100 - colour.getAlpha());
    const auto blend = [remaining] (juce::uint8 pixel, std::int16_t channel)
    {
        const auto kept = (std::int16_t) ((std::uint16_t) (pixel * remaining) >> 8);
        return (juce::uint8) std::min<std::int16_t> ((std::int16_t) (channel + kept), 255);
    };

    auto* p = reinterpret_cast<juce::uint8*> (pixels);
    const auto bytes = 3 * count;
    auto start = 0;
    for (; start + runBytes <= bytes; start += runBytes)
        for (int i = 0; i < runBytes; ++i)
            p[start + i] = blend (p[start + i], colourBytes[(size_t) i]);
    for (int i = 0; start + i < bytes; ++i)
        p[start + i] = blend (p[start + i], colourBytes[(size_t) i]);
}

void CurveLayer::blendPixel (juce::PixelRGB& pixel, const juce::PixelARGB& colour, int level) noexcept
{
    blendInto (pixel, colour, level);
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

    // Without both curves, or without a fill colour for every row, the layer is the
    // still layer alone.
    const auto drawsCurves = ! curves.back.empty() && ! curves.front.empty() && (int) curves.fillRows.size() >= layerHeight;
    jassert (drawsCurves || curves.back.empty() || curves.front.empty());

    if (! drawsCurves)
    {
        for (auto area : areas)
            copyStill (pixels, under, stillOrigin, area.getIntersection ({ layerWidth, layerHeight }));
        return;
    }

    FillEdge edge (curves.front, curves.fillCorner.value_or (juce::Point<float> ((float) layerWidth, (float) layerHeight)));
    LinesAlong backLine (curves.back, { &curves.backLine }, layerHeight);
    LinesAlong frontLines (curves.front, { &curves.glow, &curves.line }, layerHeight);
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
        copyStill (pixels, under, stillOrigin, area);
        const auto x0 = area.getX(), top = area.getY(), height = area.getBottom();
        backLine.startAt (x0);
        frontLines.startAt (x0);
        edge.startAt (x0);

        // Column by column: the back line, the fill as far as the front lines reach, and
        // the front lines; each column's fill below that is left whole for one pass along
        // the rows.
        wholeFrom.assign ((size_t) area.getWidth(), height);
        for (int x = x0; x < area.getRight(); ++x)
        {
            const auto backEnd = backLine.measure (x, top, height);
            backLine.paint (pixels, x);
            const auto frontEnd = frontLines.measure (x, top, height);
            wholeFrom[(size_t) (x - x0)] = edge.fillColumn (pixels, x, top, height, std::max (backEnd, frontEnd), curves.fillRows);
            frontLines.paint (pixels, x);
        }

        fillWholeRows (pixels, area, wholeFrom, edge, curves.fillRows, starts, runs);
    }
}

//==============================================================================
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

/** The runs of rows, [first, end), whose fill colour differs between the two. */
std::vector<std::pair<int, int>> changedRows (const std::vector<juce::PixelARGB>& before, const std::vector<juce::PixelARGB>& after,
                                              int height)
{
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < height; ++y)
    {
        if (before[(size_t) y].getNativeARGB() == after[(size_t) y].getNativeARGB())
            continue;
        if (! rows.empty() && rows.back().second == y)
            rows.back().second = y + 1;
        else
            rows.push_back ({ y, y + 1 });
    }
    return rows;
}
} // namespace

juce::RectangleList<int> CurveLayer::changedAreas (const Curves& before, const Curves& after, int width, int height,
                                                   int bandWidth)
{
    juce::RectangleList<int> changed;
    const juce::Rectangle<int> whole (width, height);
    const std::initializer_list<const Curves*> curveSets { &before, &after };
    for (const auto* c : curveSets)
        if (c->back.empty() || c->front.empty() || (int) c->fillRows.size() < height)
            return juce::RectangleList<int> (whole);

    // How far from a curve its drawing reaches: each line by half its width and the
    // anti-aliasing pixel, the fill's edge by the pixel it crosses.
    auto reach = 1.0f;
    for (const auto* c : curveSets)
        for (const auto* line : { &c->backLine, &c->glow, &c->line })
            reach = std::max (reach, reachOf (*line));
    if (! (sameLine (before.backLine, after.backLine) && sameLine (before.glow, after.glow) && sameLine (before.line, after.line)
           && before.fillCorner == after.fillCorner))
        return juce::RectangleList<int> (whole);

    // Where the fill's edge runs down to the corner, from the end of the curve on, and
    // where it starts (both curves have points: see above).
    const auto fillsToCorner = std::min (before.front.back().x, after.front.back().x);
    const auto fillStarts = std::max (before.front.front().x, after.front.front().x);

    // Column bands: in each, what lies above both curves' reach is the still layer in
    // both drawings, and what lies below it is the fill's row colour in both; between,
    // the pixels may differ wherever a curve moved within the band's reach: about the
    // line of the one drawn first, and about the filled one and its lines; and in the
    // rows whose fill colour changed, from the fill's highest point in the band down.
    const auto rowsChanged = changedRows (before.fillRows, after.fillRows, height);

    const auto rowOf = [height] (float y) { return juce::jlimit (0, height, (int) std::floor (y)); };
    std::vector<std::pair<int, int>> spans;
    for (int x0 = 0; x0 < width; x0 += bandWidth)
    {
        const auto x1 = std::min (width, x0 + bandWidth);
        const auto left = (float) x0 - reach, right = (float) x1 + reach;
        spans.clear();

        const auto addSpan = [&] (Points Curves::* which, bool toFloor)
        {
            if (samePoints (before.*which, after.*which, left, right))
                return;
            auto low = std::numeric_limits<float>::max(), high = -low;
            for (const auto* c : curveSets)
                widenToHeights (c->*which, left, right, low, high);
            // A row more either side than the reach, for the pixel a height falls in.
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
            widenToHeights (c->front, (float) x0, (float) x1, fillLow, fillHigh);
        const auto fillTop = rowOf (fillLow);
        for (const auto& [y0, y1] : rowsChanged)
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
