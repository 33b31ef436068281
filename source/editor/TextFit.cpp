/*
 * Draws text through JUCE and, while a Watch is alive, first records each non-empty piece with its
 * area, the size it needs and whether it fitted. The Watch registers itself in a file-level
 * pointer that the drawing calls test, so without one they only draw.
 */
#include "TextFit.h"

#include "JuceCompat.h"

namespace
{
// Not owned: set by the Watch's constructor and cleared by its destructor.
TextFit::Watch* watch = nullptr;

// Rounding of the areas to whole pixels, and of the glyphs' advances, may differ by a
// fraction of a pixel without cutting anything.
constexpr float tolerancePx = 0.5f;
} // namespace

bool TextFit::fits (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    // In an area 100 wide, text of 100.4 fits and 100.6 does not.
    return emberlune::stringWidth (font, text) <= area.getWidth() + tolerancePx
        && font.getHeight() <= area.getHeight() + tolerancePx;
}

void TextFit::drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Justification justification, bool useEllipsesIfTooBig)
{
    if (watch != nullptr && text.isNotEmpty())
    {
        // The caller must have set the font on g already, since the measurement uses it.
        const auto font = g.getCurrentFont();
        note ({ text, area, emberlune::stringWidth (font, text), font.getHeight(), fits (font, text, area) });
    }

    g.drawText (text, area, justification, useEllipsesIfTooBig);
}

void TextFit::drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                        juce::Justification justification, bool useEllipsesIfTooBig)
{
    // As the framework does for whole-pixel areas.
    drawLine (g, text, area.toFloat(), justification, useEllipsesIfTooBig);
}

void TextFit::drawBlock (juce::Graphics& g, const juce::TextLayout& layout, const juce::String& text, juce::Rectangle<float> area)
{
    // Judged by the layout's own size, as fits() measures a single unwrapped line.
    if (watch != nullptr && text.isNotEmpty())
        note ({ text, area, layout.getWidth(), layout.getHeight(),
                layout.getWidth() <= area.getWidth() + tolerancePx && layout.getHeight() <= area.getHeight() + tolerancePx });

    layout.draw (g, area);
}

void TextFit::note (const Drawn& drawn)
{
    // Tested again because callers may come here directly.
    if (watch != nullptr)
        watch->drawn.push_back (drawn);
}

TextFit::Watch::Watch()
{
    jassert (watch == nullptr);
    watch = this;
}

TextFit::Watch::~Watch()
{
    watch = nullptr;
}

std::vector<TextFit::Drawn> TextFit::Watch::misfits() const
{
    std::vector<Drawn> result;
    for (const auto& d : drawn)
        if (! d.fits)
            result.push_back (d);
    return result;
}
