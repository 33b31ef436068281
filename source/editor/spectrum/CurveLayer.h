#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** Draws the spectrum display's moving layer, the two curves over the still plot, straight
    into an opaque image, pixel by pixel. Both curves are functions of x with a point every
    few pixels, which lets each pixel column be worked out on its own: the filled area under
    the ducked curve is full below the curve and, in the pixels the curve crosses, covers
    exactly the part of each pixel under it; a line's pixels are covered by how far their
    centres lie from the curve, against half its width. No outline is built and nothing is
    sorted, which is where the general renderer spends most of a frame on curves this
    jagged.

    Every colour is blended with the framework's own pixel arithmetic, so a pixel that a
    shape covers whole (the inside of the fill) comes out as the framework would make it;
    only the anti-aliased edges are measured differently. All positions are in the layer's
    pixels, with (0, 0) its top-left corner. */
class CurveLayer
{
public:
    using Points = std::vector<juce::Point<float>>;

    /** A line of the given colour (premultiplied) and width along a curve. */
    struct Line
    {
        juce::PixelARGB colour;
        float width = 1.0f;
    };

    /** What the layer shows. Points run left to right. The curves are drawn only while
        both have points and there is a fill colour for every row of the layer; otherwise
        the layer is the still layer alone. */
    struct Curves
    {
        /** The line drawn first, under everything else. */
        Points back;
        Line backLine;

        /** The filled curve: the area under it down to the fill's foot takes
            `fillRows[y]` in row y; then its two lines, the glow and the line. */
        Points front;
        std::vector<juce::PixelARGB> fillRows;
        Line glow, line;

        /** The fill's lower right corner: the area under `front` is closed by a straight
            line from its last point to here, then along this height (the fill's foot)
            to under its first point, and straight up. None for the layer's lower right
            corner. Where the layer's pixels do not meet the plot's edges (a pixel
            density that is not a whole number), the foot crosses the last row, which
            the fill covers only down to it. */
        std::optional<juce::Point<float>> fillCorner;
    };

    /** Draws the part `area` of `layer` (an RGB image): each pixel starts as the same
        pixel of `still` from `stillOrigin` on, then takes the curves. A pixel comes out
        the same whether it is drawn with the whole layer or with any area holding it. */
    static void render (juce::Image& layer, const juce::Image& still, juce::Point<int> stillOrigin,
                        const Curves& curves, juce::Rectangle<int> area);

    /** The same for each of `areas` in turn. */
    static void render (juce::Image& layer, const juce::Image& still, juce::Point<int> stillOrigin,
                        const Curves& curves, const juce::RectangleList<int>& areas);

    /** Where a layer of the given size drawn with `before` can differ from one drawn with
        `after`: the pixels within reach of either where a curve moved, looked at in bands
        `bandWidth` columns wide, and the rows whose fill colour changed. Outside these
        areas the two are the same pixel for pixel, so only these need drawing anew. The
        areas do not overlap, and each lies within one band. */
    static juce::RectangleList<int> changedAreas (const Curves& before, const Curves& after, int width, int height,
                                                  int bandWidth = 32);

    /** Of a linear piece of a curve running from height ya to yb across [0, width], the
        part of the pixel row [row, row + 1] that lies below it, in pixel areas. */
    static float areaBelow (float ya, float yb, float width, int row) noexcept;

    /** A colour (premultiplied) over a run of pixels, with the framework's arithmetic. */
    static void blendRow (juce::PixelRGB* pixels, int count, const juce::PixelARGB& colour) noexcept;

    /** A colour (premultiplied) over one pixel at a level, as the framework's fills blend
        it: at 255 or more the whole colour, below 255 the colour at that level, at 0 or
        less nothing. */
    static void blendPixel (juce::PixelRGB& pixel, const juce::PixelARGB& colour, int level) noexcept;
};
