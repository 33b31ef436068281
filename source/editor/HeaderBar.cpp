/*
 * Paints the bar along the top of the editor and reports clicks on its logo. The logo is parsed
 * once, at construction, into a path; its size and the bar's height then fix where the logo, the
 * divider and the product name go. The mouse callbacks keep a single hover flag, which painting
 * reads to brighten the logo. An empty path stands for a missing logo and moves the name to the
 * left edge.
 */
#include "HeaderBar.h"
#include "TextFit.h"

#include "HardwareLookAndFeel.h"
#include "JuceCompat.h"
#include "Palette.h"

#include <BinaryData.h>

// Text that is not XML, or XML that is not a usable SVG, gives an empty path. Only outlines
// survive, so the SVG's own colours play no part.
juce::Path HeaderBar::loadLogoPath (const char* svgData, int svgSize)
{
    const auto text = juce::String::fromUTF8 (svgData, svgSize);
    const auto xml = juce::XmlDocument::parse (text);

    if (xml == nullptr)
        return {};

    const auto drawable = juce::Drawable::createFromSVG (*xml);

    if (drawable == nullptr)
        return {};

    return drawable->getOutlineAsPath();
}

HeaderBar::HeaderBar()
    : HeaderBar (BinaryData::tarnwicklogo_svg, BinaryData::tarnwicklogo_svgSize)
{
}

HeaderBar::HeaderBar (const char* svgData, int svgSize)
    : logoPath (loadLogoPath (svgData, svgSize))
{
}

juce::Rectangle<float> HeaderBar::getLogoBounds() const
{
    if (logoPath.isEmpty())
        return {};

    const auto pb = logoPath.getBounds();
    // The width follows the path's proportions: a path of 120 by 40 is drawn 54 px wide, ending at
    // x = 68.
    return { 14.0f, (float) getHeight() / 2.0f - 9.0f, 18.0f / pb.getHeight() * pb.getWidth(), 18.0f };
}

juce::Font HeaderBar::titleFont()
{
    return emberlune::makeFont (13.0f, juce::Font::bold).withExtraKerningFactor (0.14f);
}

float HeaderBar::getTitleLeft() const
{
    // The product name starts 24 px after the logo (with the divider between), or 14 px
    // from the edge without one.
    return logoPath.isEmpty() ? 14.0f : getLogoBounds().getRight() + 24.0f;
}

// Measures the name with the font and left edge that paint uses. The baseline of 0 does not
// matter, as only the right edge is read.
float HeaderBar::getTitleRight() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (titleFont(), juce::String ("Emberlune").toUpperCase(), getTitleLeft(), 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getRight();
}

// The target is 4 px larger than the logo on each side.
bool HeaderBar::isInLogoHitArea (juce::Point<float> position) const
{
    if (logoPath.isEmpty())
        return false;

    return getLogoBounds().expanded (4.0f).contains (position);
}

// Acts only when the pointer crosses the logo's edge, not on every move.
void HeaderBar::mouseMove (const juce::MouseEvent& e)
{
    const auto over = isInLogoHitArea (e.position);

    if (over == logoHovered)
        return;

    logoHovered = over;
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// A pointer that leaves the bar straight from the logo sends no further move, so the highlight has
// to be cleared here.
void HeaderBar::mouseExit (const juce::MouseEvent&)
{
    if (! logoHovered)
        return;

    logoHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void HeaderBar::mouseUp (const juce::MouseEvent& e)
{
    // Only where the button is released counts.
    if (onLogoClick != nullptr && isInLogoHitArea (e.position))
        onLogoClick();
}

void HeaderBar::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();

    HardwareLookAndFeel::fillPanelFace (g, b);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (b.getX(), b.getBottom() - 1.0f, b.getWidth(), 1.0f);

    auto tx = 14.0f;

    if (! logoPath.isEmpty())
    {
        const auto la = getLogoBounds();
        const auto t = logoPath.getTransformToScaleToFit (la, true, juce::Justification::centred);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The same shape 1 px lower, painted first, is the logo's shadow.
        g.fillPath (logoPath, t.translated (0.0f, 1.0f));

        const auto lift = logoHovered ? 0.5f : 0.0f;
        g.setGradientFill (juce::ColourGradient (Palette::logoLight.brighter (lift), la.getX(), la.getY(),
                                                 Palette::logoShade.brighter (lift), la.getX(), la.getBottom(), false));
        g.fillPath (logoPath, t);

        // The two steps of 12 px must add up to the 24 px in getTitleLeft, or getTitleRight no
        // longer matches what is painted.
        const auto dx = la.getRight() + 12.0f;
        g.setColour (Palette::outline);
        g.fillRect (dx, b.getY() + b.getHeight() / 2.0f - 8.0f, 1.0f, 16.0f);

        tx = dx + 12.0f;
    }

    g.setColour (Palette::textPrimary.withAlpha (0.9f));
    g.setFont (titleFont());
    TextFit::drawLine (g, juce::String ("Emberlune").toUpperCase(),
                juce::Rectangle<float> (tx, b.getY(), std::max (0.0f, b.getRight() - tx), b.getHeight()),
                juce::Justification::centredLeft, true);
}
