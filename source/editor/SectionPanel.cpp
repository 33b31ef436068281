/*
 * Draws a section's background: a title strip across the top, then an inset body filling what is
 * left.
 */
#include "SectionPanel.h"
#include "TextFit.h"

#include "HardwareLookAndFeel.h"
#include "JuceCompat.h"
#include "Palette.h"

SectionPanel::SectionPanel (const juce::String& titleText, bool withLed)
    : title (titleText.toUpperCase()), hasLed (withLed)
{
    // Neither the panel nor its children take clicks; they pass to whatever lies behind.
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> SectionPanel::getSwitchBounds() const
{
    return { 0, 0, 110, titleHeight };
}

void SectionPanel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // A panel shorter than its title strip gets a body of no height rather than a negative one.
    const auto th = std::min (b.getHeight(), (float) titleHeight);

    HardwareLookAndFeel::fillPanelFace (g, { b.getX(), b.getY(), b.getWidth(), th });

    // A panel with a switch LED keeps its title clear of it.
    const auto tx = b.getX() + (hasLed ? 30.0f : 12.0f);
    g.setColour (Palette::textPrimary.withAlpha (0.9f));
    g.setFont (emberlune::makeFont (12.0f, juce::Font::bold).withExtraKerningFactor (0.08f));
    // The width stops at zero: a panel 20 wide with an LED would otherwise give 20 - 30 = -10.
    TextFit::drawLine (g, title, juce::Rectangle<float> (tx, b.getY(), std::max (0.0f, b.getRight() - tx), th),
                juce::Justification::centredLeft, true);

    const juce::Rectangle<float> body { b.getX(), b.getY() + th, b.getWidth(), b.getHeight() - th };
    g.setColour (Palette::panelBody);
    g.fillRect (body);
    HardwareLookAndFeel::drawInsetEdges (g, body);
}
