/*
 * Paints the plug-in's switches, combo boxes and knobs from gradients, ellipses and stroked paths
 * in the Palette colours. JUCE calls the draw overrides while a control paints, and each builds
 * its picture from back to front, using the static helpers further down for wells, knob bodies and
 * focus rings. The helpers keep nothing between calls, but they do change the graphics context's
 * current fill. The one lasting state is a flag in each control's own property set: controls write
 * it as they gain the focus or are used, and the draw functions read it back through
 * isFocusRingVisible.
 */
#include "HardwareLookAndFeel.h"

#include "KeyRouter.h"
#include "TextFit.h"

#include "JuceCompat.h"
#include "Palette.h"

#include <cmath>

namespace
{
// Round joints and caps, so that an open arc or an arrow ends in a soft tip. The caps reach half
// the thickness beyond the path's end points.
juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Leaves the gradient as the context's current fill, so it must come directly before the shape it
// is meant for. Beyond either point the end colour simply continues.
void setLinearGradient (juce::Graphics& g, juce::Colour c1, float x1, float y1, juce::Colour c2, float x2, float y2)
{
    g.setGradientFill (juce::ColourGradient (c1, x1, y1, c2, x2, y2, false));
}

// The key of the flag kept on each control. A control that was never marked has no such property,
// which reads as false, so it shows no ring.
const juce::Identifier focusRingProperty ("emberluneFocusRing");

// The ring around the control that has the keyboard focus: the accent colour, thin, with
// a faint halo so that it reads against both the dark wells and the brushed faces.
constexpr float focusRingThickness = 1.5f;
// Both strokes are centred on the same path, so the halo shows (4 - 1.5) / 2 = 1.25 px on either
// side of the line.
constexpr float focusHaloThickness = 4.0f;
constexpr float focusHaloAlpha = 0.22f;
} // namespace

HardwareLookAndFeel::HardwareLookAndFeel()
{
    // The value box has neither background nor outline, so the number sits directly on whatever is
    // painted behind the knob.
    setColour (juce::Slider::textBoxTextColourId, Palette::textSecondary);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::backgroundColourId, Palette::popupBackground);
    setColour (juce::PopupMenu::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.darker (0.4f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::popupBackground);
    setColour (juce::TooltipWindow::textColourId, Palette::textPrimary);
    setColour (juce::TooltipWindow::outlineColourId, Palette::outline);
}

HardwareLookAndFeel::~HardwareLookAndFeel() = default;

void HardwareLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool)
{
    // The LED is a 10 px circle centred 15 px from the left edge and halfway down: in a button 24
    // px high it spans 10 to 20 across and 7 to 17 down.
    const auto bounds = button.getLocalBounds().toFloat();
    const auto lx = bounds.getX() + 15.0f - 5.0f;
    const auto ly = bounds.getY() + bounds.getHeight() / 2.0f - 5.0f;
    const auto orange = Palette::duckOrange;
    const auto hovered = shouldDrawButtonAsHighlighted;

    // A corner size above half the side makes the housing a circle.
    drawWell (g, { lx - 2.5f, ly - 2.5f, 15.0f, 15.0f }, 10.0f);

    if (! button.getToggleState())
    {
        // Switched off, the LED stays visible as a dark shade of its own colour, and hovering
        // doubles that brightness.
        g.setColour (orange.withMultipliedBrightness (hovered ? 0.5f : 0.25f));
    }
    else
    {
        // The halo reaches 4 px beyond the LED on each side. It goes down first, so that the LED
        // covers its middle.
        g.setColour (orange.withAlpha (hovered ? 0.4f : 0.25f));
        g.fillEllipse (lx - 4.0f, ly - 4.0f, 18.0f, 18.0f);

        const auto c = hovered ? orange.brighter (0.22f) : orange;
        // A radial gradient whose bright centre lies 2.5 px above the LED's middle, which makes
        // the lens look lit from above. It reaches the plain colour 7.5 px further down.
        g.setGradientFill (juce::ColourGradient (c.brighter (0.7f), lx + 5.0f, ly + 2.5f, c, lx + 5.0f, ly + 10.0f, true));
    }

    // Filled with whatever the branch above set last: the dim colour or the radial gradient.
    g.fillEllipse (lx, ly, 10.0f, 10.0f);

    // A switch with a word has it beside the LED.
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (hovered || button.getToggleState() ? Palette::textPrimary : Palette::textSecondary);
        g.setFont (emberlune::makeFont (11.5f, juce::Font::bold));
        // The word starts 26 px from the left edge. In a button narrower than that the width would
        // turn negative, so it stops at 0.
        TextFit::drawLine (g, button.getButtonText(), juce::Rectangle<float> (lx + 16.0f, bounds.getY(), std::max (0.0f, bounds.getRight() - lx - 16.0f),
                                                                    bounds.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    // Around the housing, which is 15 px across.
    if (isFocusRingVisible (button))
    {
        juce::Path ring;
        ring.addEllipse (lx - 5.5f, ly - 5.5f, 21.0f, 21.0f);
        drawFocusRing (g, ring);
    }
}

// The button rectangle JUCE passes is ignored: the arrow is placed from the right edge of the
// whole box.
void HardwareLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int, int, int, int, juce::ComboBox& box)
{
    // The argument includes child components. The box's text is a child label, and without this
    // the highlight would go out while the mouse is over the text.
    const auto hovered = box.isMouseOver (true);
    const auto w = (float) width, h = (float) height;

    drawWell (g, { 0.0f, 0.0f, w, h }, 4.0f);

    if (hovered)
    {
        g.setColour (Palette::accent.withAlpha (0.55f));
        // Inset by half a pixel, so that the 1 px line covers whole pixels and stays inside the
        // box.
        g.drawRoundedRectangle ({ 0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) }, 4.0f, 1.0f);
    }

    // The arrow is 9 px wide and 5 px high, its tip 15 px from the right edge: in a box 120 px
    // wide it runs from 100.5 to 109.5.
    const auto ax = w - 15.0f - 4.5f;
    const auto ay = h / 2.0f - 2.5f;
    juce::Path arrow;
    arrow.startNewSubPath (ax, ay);
    arrow.lineTo (ax + 4.5f, ay + 5.0f);
    arrow.lineTo (ax + 9.0f, ay);
    g.setColour (hovered ? Palette::textPrimary : Palette::textSecondary);
    g.strokePath (arrow, roundStroke (1.6f));

    if (isFocusRingVisible (box))
    {
        juce::Path ring;
        // Inset by half the ring's 1.5 px thickness, which keeps the accent line within the box.
        ring.addRoundedRectangle (0.75f, 0.75f, std::max (0.0f, w - 1.5f), std::max (0.0f, h - 1.5f), 4.0f);
        drawFocusRing (g, ring);
    }
}

juce::Font HardwareLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return emberlune::makeFont (13.0f);
}

// Layers the knob from the back: grey track, value arc, body, pointer. The circle is fitted to the
// shorter side and centred in the area given, so an area that is not square leaves space at two
// sides.
void HardwareLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    const auto hovered = slider.isMouseOverOrDragging();

    // Leaves 2 px free on each side. The glow below needs exactly that: its 7 px stroke reaches
    // 3.5 px past an arc drawn at radius - 1.5.
    const auto w = (float) std::max (0, width - 4);
    const auto h = (float) std::max (0, height - 4);
    const auto cx = (float) x + 2.0f + w / 2.0f;
    const auto cy = (float) y + 2.0f + h / 2.0f;
    const auto radius = std::min (w, h) / 2.0f;
    // Maps the position linearly onto the sweep: from 4.0 to 8.0 radians, a position of 0.25 gives
    // 5.0.
    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // Half the 3 px stroke is taken off, so that the arc's outer edge lands on the radius.
    const auto arcRadius = radius - 1.5f;

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::knobTrack);
    g.strokePath (track, roundStroke (3.0f));

    // At the minimum only the grey track shows.
    if (toAngle > rotaryStartAngle + 0.001f)
    {
        const auto arcColour = hovered ? Palette::accent.brighter (0.5f) : Palette::accent;
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        // A wide, faint stroke under the solid one gives the arc its glow.
        g.setColour (arcColour.withAlpha (0.16f));
        g.strokePath (arc, roundStroke (7.0f));
        g.setColour (arcColour);
        g.strokePath (arc, roundStroke (3.0f));
    }

    // The body's radius: inside the 3 px arc with a 4 px gap. A knob 60 px square has a radius of
    // 28 and so a body radius of 21.
    const auto k = radius - 3.0f - 4.0f;
    drawKnobBody (g, { cx - k, cy - k, 2.0f * k, 2.0f * k }, hovered);

    // JUCE measures these angles clockwise from twelve o'clock while y grows downwards, hence sine
    // for x and minus cosine for y. At angle 0 the pointer stands straight up, from 45% to 80% of
    // the body's radius.
    const auto s = std::sin (toAngle), c = std::cos (toAngle);
    juce::Path pointer;
    pointer.startNewSubPath (cx + s * 0.45f * k, cy - c * 0.45f * k);
    pointer.lineTo (cx + s * 0.8f * k, cy - c * 0.8f * k);
    g.setColour (Palette::accent.brighter (hovered ? 0.8f : 0.3f));
    g.strokePath (pointer, roundStroke (3.0f));

    // Round the knob and its value box together: a circle this close to the value arc
    // would read as part of the value.
    if (isFocusRingVisible (slider))
    {
        juce::Path ring;
        ring.addRoundedRectangle (slider.getLocalBounds().toFloat().reduced (focusRingThickness / 2.0f), 6.0f);
        drawFocusRing (g, ring);
    }
}

// Only the font differs from the standard box. The base class creates the label and the slider
// that asked for it takes ownership, so it must not be kept or deleted here.
juce::Label* HardwareLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (emberlune::makeFont (11.0f));
    return label;
}

// Both conditions must hold, so a flag still set on a control without the keys draws nothing.
bool HardwareLookAndFeel::isFocusRingVisible (const juce::Component& control)
{
    return KeyRouter::hasKeys (control) && (bool) control.getProperties()[focusRingProperty];
}

// Repaints only on a real change, so callers may set the flag on every press or key without cost.
void HardwareLookAndFeel::setFocusRingVisible (juce::Component& control, bool shouldBeVisible)
{
    if ((bool) control.getProperties()[focusRingProperty] == shouldBeVisible)
        return;

    control.getProperties().set (focusRingProperty, shouldBeVisible);
    control.repaint();
}

// Any cause but a click counts, including focus moved by code. A click also clears a flag left
// from earlier keyboard use.
void HardwareLookAndFeel::noteFocusGained (juce::Component& control, juce::Component::FocusChangeType cause)
{
    // A click shows where the mouse is anyway; a ring there would only linger.
    setFocusRingVisible (control, cause != juce::Component::focusChangedByMouseClick);
}

// The halo goes first so that the accent line stays crisp on top. The path is the centre line, and
// the halo reaches 2 px outside it.
void HardwareLookAndFeel::drawFocusRing (juce::Graphics& g, const juce::Path& ring)
{
    g.setColour (Palette::accent.withAlpha (focusHaloAlpha));
    g.strokePath (ring, juce::PathStrokeType (focusHaloThickness));
    g.setColour (Palette::accent);
    g.strokePath (ring, juce::PathStrokeType (focusRingThickness));
}

// The rim is the full shape in one gradient, and the fill then covers all but its outermost pixel.
// The inner corner is 1 px tighter to stay parallel to the outer one, and stops at 0 for square
// wells.
void HardwareLookAndFeel::drawWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    setLinearGradient (g, Palette::wellRimTop, area.getX(), area.getY(), Palette::wellRimBottom, area.getX(), area.getBottom());
    g.fillRoundedRectangle (area, cornerSize);

    const auto inner = area.reduced (1.0f);
    setLinearGradient (g, Palette::wellFillTop, inner.getX(), inner.getY(), Palette::wellFillBottom, inner.getX(), inner.getBottom());
    g.fillRoundedRectangle (inner, std::max (0.0f, cornerSize - 1.0f));
}

void HardwareLookAndFeel::fillPanelFace (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The gradient's end lies lower than its start by 12% of the width, so the shading leans
    // slightly: across 500 px it drops 60.
    setLinearGradient (g, Palette::panelFace.brighter (0.1f), area.getX(), area.getY(),
                       Palette::panelFace.darker (0.22f), area.getX() + area.getWidth(), area.getY() + 0.12f * area.getWidth());
    g.fillRect (area);
}

// Dark edges at the top and left against light ones at the bottom and right make the area look
// sunken under light from above. The middle is left untouched, so this can be painted over
// finished content.
void HardwareLookAndFeel::drawInsetEdges (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    setLinearGradient (g, juce::Colours::black.withAlpha (0.28f), x, y, juce::Colours::transparentBlack, x, y + 5.0f);
    g.fillRect (x, y, w, 5.0f);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x, y, w, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (x, y, 1.0f, h);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (x, y + h - 1.0f, w, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRect (x + w - 1.0f, y, 1.0f, h);
}

// The dark cell is painted at any intensity and the lit one blended over it, so a half-lit LED
// lies between the two. The intensity is used directly as an alpha and has to stay within 0 to 1.
void HardwareLookAndFeel::drawLedSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float intensity)
{
    g.setColour (colour.withMultipliedBrightness (0.2f));
    g.fillRoundedRectangle (area, 1.0f);

    if (intensity <= 0.0f)
        return;

    g.setColour (colour.withAlpha (intensity * 0.2f));
    // The glow spills outside the cell, so cells need at least this much room around them to show
    // it whole.
    g.fillRoundedRectangle (area.expanded (ledGlowWidth), 2.0f);

    setLinearGradient (g, colour.brighter (0.4f).withAlpha (intensity), area.getX(), area.getY(),
                       colour.withAlpha (intensity), area.getX(), area.getBottom());
    g.fillRoundedRectangle (area, 1.0f);
}

void HardwareLookAndFeel::drawKnobBody (juce::Graphics& g, juce::Rectangle<float> area, bool hovered)
{
    const auto lift = hovered ? 0.22f : 0.0f;

    juce::Path body;
    body.addEllipse (area);
    // The shadow falls 4 px below the knob and has to be drawn first, since the body hides its
    // inner part.
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 7, { 0, 4 }).drawForPath (g, body);

    setLinearGradient (g, Palette::knobBodyTop.brighter (lift), area.getCentreX(), area.getY(),
                       Palette::knobBodyBottom.brighter (lift), area.getCentreX(), area.getBottom());
    g.fillEllipse (area);

    // Lit from the upper left.
    const auto inner = area.reduced (0.08f * area.getWidth());
    // A radial gradient centred 30% across and 20% down the cap, darkening towards the lower
    // right. The cap is inset by 8% of the width: a 100 px body has an 84 px cap.
    g.setGradientFill (juce::ColourGradient (Palette::knobCapLight.brighter (lift),
                                             inner.getX() + 0.3f * inner.getWidth(), inner.getY() + 0.2f * inner.getHeight(),
                                             Palette::knobCapDark.brighter (lift * 0.5f),
                                             inner.getRight(), inner.getBottom(), true));
    g.fillEllipse (inner);
}
