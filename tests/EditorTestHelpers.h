#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace editor_testing
{
/** Counts the repaints a component asks for, and gathers the areas, without needing a
    window. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    int count = 0;
    juce::RectangleList<int> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; areas.add (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { ++count; areas.add (area); return false; }
    void releaseResources() override {}
};

inline RepaintCounter& countRepaints (juce::Component& c)
{
    auto* counter = new RepaintCounter (c);
    c.setVisible (true);
    c.setCachedComponentImage (counter); // the component owns it
    counter->count = 0;                  // showing the component was a repaint of its own
    counter->areas.clear();
    return *counter;
}

inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, { x, y }, now, 1, false);
}

/** Paints a component (and its children) into an image, as the window would. */
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Paints a component (and its children) into an image at a pixel density, as a window
    scaled by the desktop paints it: `scale` physical pixels to the component's one. */
inline juce::Image renderAtScale (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) c.getWidth() * scale)),
                       std::max (1, juce::roundToInt ((float) c.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

/** Writes a render under the build tree so that a person can look at it. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::File (EMBERLUNE_RENDER_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

/** The largest difference between two colours in any of their channels, in 8-bit steps. */
inline int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

inline float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

/** Whether any pixel in the area is brighter than the threshold. */
inline bool hasBrightPixel (const juce::Image& image, juce::Rectangle<int> area, float threshold = 0.6f)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > threshold)
                return true;
    return false;
}
} // namespace editor_testing
