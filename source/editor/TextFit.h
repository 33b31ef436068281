#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Text drawn into an area as juce::Graphics::drawText and juce::TextLayout draw it, with
    a check that it fits. The editor's face is the platform's default sans-serif, which
    differs from machine to machine (Linux takes whichever the fonts installed offer), so
    a word that fits with one face may be cut short or run into its neighbour with
    another. Nothing is checked unless a Watch exists (the tests make one); then every
    piece of text drawn is kept in it, with whether it fitted. Message thread only. */
class TextFit
{
public:
    struct Drawn
    {
        juce::String text;
        juce::Rectangle<float> area;
        /** What the text needs: one line's width and height, or a wrapped block's height
            at the area's width. */
        float width = 0.0f, height = 0.0f;
        bool fits = true;
    };

    /** One line, as Graphics::drawText draws it. */
    static void drawLine (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification, bool useEllipsesIfTooBig = true);
    static void drawLine (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area,
                          juce::Justification, bool useEllipsesIfTooBig = true);

    /** A block laid out at the area's width and drawn into it. */
    static void drawBlock (juce::Graphics&, const juce::TextLayout&, const juce::String& text, juce::Rectangle<float> area);

    /** Whether one line of the text in the font fits the area: as wide as its width, and
        as tall as its height (half a pixel's rounding either way is allowed). */
    static bool fits (const juce::Font&, const juce::String& text, juce::Rectangle<float> area);

    /** Keeps what is drawn while it exists; one at a time. */
    class Watch
    {
    public:
        Watch();
        ~Watch();

        std::vector<Drawn> drawn;

        std::vector<Drawn> misfits() const;

        JUCE_DECLARE_NON_COPYABLE (Watch)
    };

    /** Notes text drawn by other means (a label's own painting, say). */
    static void note (const Drawn&);
};
