/*
 * Shows a modal-looking card over a shaded background with the product's name, version,
 * third-party licences and maker link, and closes it again on a click or Escape. The text comes
 * from a few small functions that feed both the painted card and the description given to screen
 * readers, so the two stay in step. Layout happens in resized(), which measures the licence text
 * and leaves the card's bounds, the close box and the laid-out text for paint() and mouseUp() to
 * use. Painting therefore relies on the last resize and does no measuring of the licence text for
 * the card's size.
 */
#include "AboutPanel.h"
#include "TextFit.h"

#include "HeaderBar.h"
#include "JuceCompat.h"
#include "Palette.h"

#include <BinaryData.h>

#ifndef EMBERLUNE_BUILD_DATE
 #define EMBERLUNE_BUILD_DATE "2026-11-19"
#endif

#ifndef EMBERLUNE_VERSION
 #error "The build sets EMBERLUNE_VERSION from the project's version"
#endif

namespace
{
const juce::String productName ("Emberlune");
const juce::String buildDate (EMBERLUNE_BUILD_DATE);

// The bullets are raw UTF-8 bytes, so these literals go through fromUTF8; juce::String's plain
// constructor expects ASCII. The closing blank line separates the list from the sentence
// licenceText() appends.
juce::String componentList()
{
    return juce::String::fromUTF8 ("\xe2\x80\xa2  VST 3 SDK, (c) 2021, Steinberg Media Technologies GmbH, All Rights Reserved (")
         + emberlune::vst3SdkLicenceName() + ")\n"
         + juce::String::fromUTF8 ("\xe2\x80\xa2  HarfBuzz (Old MIT licence)\n"
                                   "\xe2\x80\xa2  libpng (PNG Reference Library licence)\n"
                                   "\xe2\x80\xa2  zlib, (C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
                                   "\xe2\x80\xa2  SheenBidi, and Apple's AudioUnitSDK on macOS (Apache License 2.0)\n"
                                   "This software is based in part on the work of the Independent JPEG Group.\n"
                                   "\n"
                                   "VST is a registered trademark of Steinberg Media Technologies GmbH. Audio Units is a trademark of Apple Inc.\n"
                                   "\n");
}
} // namespace

AboutPanel::AboutPanel()
    : logoPath (HeaderBar::loadLogoPath (BinaryData::tarnwicklogo_svg, BinaryData::tarnwicklogo_svgSize))
{
    link.setButtonText (makerDomain());
    link.setURL (juce::URL (makerUrl));
    link.setFont (emberlune::makeFont (13.0f), false, juce::Justification::centredRight);
    link.setColour (juce::HyperlinkButton::textColourId, Palette::accent);
    link.setTooltip (makerUrl);

    addAndMakeVisible (link);
    // Without this the panel could not take the focus, and keyPressed() would not get Tab or
    // Escape while the card itself is selected.
    setWantsKeyboardFocus (true);

    // A screen reader reads the card's text, which is only painted, from here.
    setTitle ("About " + productName);
    setDescription (productName + "\n" + versionLine() + "\n" + licenceText() + "\n" + makerLine());
    setVisible (false);
}

AboutPanel::~AboutPanel() = default;

juce::String AboutPanel::makerDomain()
{
    return juce::String (makerUrl).fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
}

juce::String AboutPanel::versionLine()
{
    return "Version " + juce::String (EMBERLUNE_VERSION) + juce::String::fromUTF8 ("   \xc2\xb7   Built ") + buildDate;
}

juce::String AboutPanel::makerLine()
{
    return juce::String::fromUTF8 ("\xc2\xa9 ") + buildDate.substring (0, 4) + " " + makerName;
}

juce::String AboutPanel::licenceText()
{
    return productName + " is built with " + juce::SystemStats::getJUCEVersion()
         + " (juce.com) and contains this third-party software:\n"
         + componentList()
         + productName + " is free software under the GNU GPL, version 3 or later, "
                         "provided as is, without warranty of any kind.";
}

// Wraps the licence text to the given width. resized() takes the card's height from the result, so
// the font and line spacing set here also decide how tall the card wants to be.
juce::TextLayout AboutPanel::licenceLayout (float width)
{
    juce::AttributedString body;
    body.setJustification (juce::Justification::left);
    body.setWordWrap (juce::AttributedString::byWord);
    body.setLineSpacing (3.0f);
    body.append (licenceText(), emberlune::makeFont (12.0f), Palette::textSecondary);

    juce::TextLayout layout;
    layout.createLayout (body, width);
    return layout;
}

void AboutPanel::show()
{
    setVisible (true);
    toFront (true); // takes the keyboard focus, so Escape reaches us
}

void AboutPanel::resized()
{
    // The order matters: the card's width fixes where the text wraps, the wrapped text gives the
    // height, and only then can the card be centred. A panel 300 px wide gets a 284 px card and
    // 244 px of text.
    const auto w = getWidth(), h = getHeight();
    // Below 16 px there is no room for a card at all; it must not turn inside out.
    const auto cardW = std::max (0, std::min (w - 16, 440));
    // As tall as the licence text needs in the face this machine draws it with (faces
    // differ by a line or two), between the title band and the footer with 14 px
    // either side, and never smaller than the card has always been.
    licence = licenceLayout ((float) std::max (cardW - 40, 0));
    const auto textH = (int) std::ceil (licence.getHeight());
    const auto cardH = std::max (0, std::min (h - 16, std::max (372, bandHeight + 14 + textH + 14 + footerHeight)));
    cardBounds = getLocalBounds().withSizeKeepingCentre (cardW, cardH);
    closeBounds = { cardBounds.getX() + cardW - 40, cardBounds.getY(), 40, 40 };

    const auto innerW = std::max (cardW - 40, 0);
    const auto linkW = std::min (innerW, 120);
    const auto linkH = std::min (std::max (cardH, 0), 40);
    // Sits in the bottom right corner, 20 px in from the card's edge: on a 440 px card the link
    // starts at 300 and ends at 420.
    link.setBounds (cardBounds.getX() + 20 + innerW - linkW, cardBounds.getY() + std::max (cardH, 0) - linkH, linkW, linkH);
}

void AboutPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // Only a release on the card outside its close box keeps the panel open; the shade and the
    // close box both dismiss it. The release point counts, so a drag from the card out to the
    // shade closes it too.
    if (cardBounds.contains (p) && ! closeBounds.contains (p))
        return;

    setVisible (false);
}

std::unique_ptr<juce::AccessibilityHandler> AboutPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Tab moves between the card and its link only: the controls under the shade are
    // out of reach while the panel shows.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        if (link.hasKeyboardFocus (false))
            grabKeyboardFocus();
        else
            link.grabKeyboardFocus();

        // Reporting the key as handled stops JUCE from moving the focus on to another component by
        // itself.
        return true;
    }

    // Escape with Shift, Ctrl or Alt held is passed on as unhandled.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        setVisible (false);
        return true;
    }

    return false;
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (shadeColour));

    const auto cx = (float) cardBounds.getX(), cy = (float) cardBounds.getY();
    const auto cw = (float) cardBounds.getWidth(), ch = (float) cardBounds.getHeight();

    juce::Path card;
    card.addRoundedRectangle (cx, cy, cw, ch, 6.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 24, { 0, 8 }).drawForPath (g, card);

    g.setColour (Palette::background);
    g.fillPath (card);

    const auto bandH = std::min (ch, (float) bandHeight);
    {
        // The band is a plain rectangle, so it is clipped to the card's rounded corners; the saved
        // state lifts the clip again before the outline is drawn.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (card);
        g.setGradientFill (juce::ColourGradient (Palette::panelFace.brighter (0.1f), cx, cy,
                                                 Palette::panelFace.darker (0.22f), cx + cw, cy + 50.0f, false));
        g.fillRect (juce::Rectangle<int> (cardBounds.getX(), cardBounds.getY(), cardBounds.getWidth(), (int) bandH));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (cx, cy + bandH - 1.0f, cw, 1.0f);
    }

    g.setColour (Palette::outline);
    g.strokePath (card, juce::PathStrokeType (1.0f));

    const auto textX = cx + 20.0f;
    const auto textW = std::max (cw - 40.0f, 0.0f);
    // Height left in the band below its 16 px top margin, handed out in order: logo row up to 30,
    // title up to 24, version up to 18. A 60 px band has 44 px: 30 for the logo, 14 for the title,
    // none for the version.
    const auto room = std::max (bandH - 16.0f, 0.0f);

    if (! logoPath.isEmpty())
    {
        const auto lb = logoPath.getBounds();
        // Fixes the logo at 20 px high and derives the width from its proportions: a 100 by 50
        // path becomes 40 by 20.
        const juce::Rectangle<float> target (cx + 20.0f, cy + 16.0f, lb.getWidth() * 20.0f / lb.getHeight(), 20.0f);
        const auto t = logoPath.getTransformToScaleToFit (target, true, juce::Justification::centred);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // A dark copy one pixel lower, drawn first so that the logo covers all but its lower edge.
        g.fillPath (logoPath, t.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Palette::logoLight, cx + 20.0f, cy + 16.0f,
                                                 Palette::logoShade, cx + 20.0f, cy + 36.0f, false));
        g.fillPath (logoPath, t);
    }

    const auto logoRow = std::min (room, 30.0f);
    const auto titleY = cy + 16.0f + logoRow;
    const auto rest = room - logoRow;
    const auto titleH = std::min (rest, 24.0f);

    g.setColour (Palette::textPrimary);
    g.setFont (emberlune::makeFont (19.0f, juce::Font::bold).withExtraKerningFactor (0.14f));
    TextFit::drawLine (g, productName.toUpperCase(), juce::Rectangle<float> (textX, titleY, textW, titleH).toNearestInt(),
                juce::Justification::centredLeft, true);

    g.setColour (Palette::textSecondary);
    g.setFont (emberlune::makeFont (12.0f));
    const auto versionY = titleY + titleH;
    const auto versionH = std::min (rest - titleH, 18.0f);
    TextFit::drawLine (g, versionLine(), juce::Rectangle<float> (textX, versionY, textW, std::max (versionH, 0.0f)).toNearestInt(),
                juce::Justification::centredLeft, true);

    const auto close = closeBounds.toFloat();
    // The cross spans 9 px in the middle of the larger click area, and takes its colour from the
    // version line above.
    const auto mx = close.getX() + close.getWidth() / 2.0f, my = close.getY() + close.getHeight() / 2.0f;
    juce::Path cross;
    cross.startNewSubPath (mx - 4.5f, my - 4.5f);
    cross.lineTo (mx + 4.5f, my + 4.5f);
    cross.startNewSubPath (mx + 4.5f, my - 4.5f);
    cross.lineTo (mx - 4.5f, my + 4.5f);
    g.strokePath (cross, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The footer takes its share of what the band leaves first, so on a short card the licence
    // text shrinks before the footer does.
    const auto bodyH = ch - bandH;
    const auto footerH = std::min (bodyH, (float) footerHeight);
    const auto footerY = cy + bandH + bodyH - footerH;
    g.setColour (Palette::outline.withAlpha (0.6f));
    g.fillRect (cx, footerY, cw, 1.0f);

    // The maker line shares the footer row with the link at its right.
    g.setColour (Palette::textSecondary);
    g.setFont (emberlune::makeFont (12.0f));
    TextFit::drawLine (g, makerLine(), juce::Rectangle<float> (textX, footerY, textW, footerH), juce::Justification::centredLeft, true);

    // The box matches the measurements in resized(): same width, 14 px above and below. When the
    // card got its full height, the text fits exactly; otherwise this box is shorter than the
    // layout.
    TextFit::drawBlock (g, licence, licenceText(), { textX, cy + bandH + 14.0f, textW, std::max (bodyH - footerH - 28.0f, 0.0f) });
}
