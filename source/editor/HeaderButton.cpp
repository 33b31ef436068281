/*
 * Draws the header's small icon buttons and turns mouse and key input into a click or a pop-up
 * menu. A press that asks for a menu is withheld from juce::Button from mouse down to mouse up,
 * tracked by one flag, so that it cannot also count as a click. Other presses take the base
 * class's normal route, while plain Return and Space run the click callback directly. Mouse
 * presses hide the focus ring and those keys show it again; painting then layers the well, the
 * state shading, the glyph and the ring.
 */
#include "HeaderButton.h"
#include "TextFit.h"

#include "HardwareLookAndFeel.h"
#include "JuceCompat.h"
#include "ParameterMenu.h"
#include "Palette.h"

#include <utility>

namespace
{
// Round ends and joints keep these small strokes looking even where two lines meet.
juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

/** A curved arrow turning back to the left (undo), or to the right when mirrored. */
void drawTurnArrow (juce::Graphics& g, juce::Rectangle<float> a, bool mirrored)
{
    const auto cx = a.getCentreX(), cy = a.getCentreY() + 1.0f;
    const auto r = 4.5f;

    juce::Path curve;
    // Angles run clockwise from twelve o'clock: the arc starts at -99 degrees, just below the left
    // side, passes over the top and ends at 112.5 degrees on the right.
    curve.addCentredArc (cx, cy, r, r, 0.0f, -juce::MathConstants<float>::halfPi * 1.1f,
                         juce::MathConstants<float>::halfPi * 1.25f, true);
    const auto tip = juce::Point<float> (cx - r * 1.05f, cy - r * 0.45f);

    juce::Path head;
    head.startNewSubPath (tip.translated (-0.5f, -3.5f));
    head.lineTo (tip);
    head.lineTo (tip.translated (3.5f, 0.5f));

    if (mirrored)
    {
        // Mirrors about the glyph's own centre, so the arrow turns round without moving: a tip 4.7
        // px left of the centre ends up 4.7 px right of it. Curve and head need the same transform
        // to stay joined.
        const auto flip = juce::AffineTransform::scale (-1.0f, 1.0f, cx, cy);
        curve.applyTransform (flip);
        head.applyTransform (flip);
    }

    g.strokePath (curve, roundStroke (1.6f));
    g.strokePath (head, roundStroke (1.6f));
}
} // namespace

HeaderButton::HeaderButton (Glyph glyphToDraw) : juce::Button ({}), glyph (glyphToDraw)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HeaderButton::~HeaderButton() = default;

// Slot 0 is A and slot 1 is B. This changes only what is drawn; switching the slot itself is up to
// the caller.
void HeaderButton::setShownSlot (int slot)
{
    if (slot == shownSlot)
        return;

    shownSlot = slot;
    repaint();
}

// The keyboard path calls this without going through the base class's click handling, so the
// enabled state has to be checked here.
void HeaderButton::press()
{
    if (isEnabled() && onClick != nullptr)
        onClick();
}

// The menu is built afresh each time it opens, so its items can reflect the current state. Without
// a builder, or with an empty menu, nothing appears.
void HeaderButton::showMenu (juce::Point<int> position)
{
    if (makeMenu == nullptr)
        return;

    auto menu = makeMenu();
    if (menu.getNumItems() == 0)
        return;

    ParameterMenu::showAt (std::move (menu), *this, position);
}

void HeaderButton::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole gesture, because the modifiers may have changed by the time of the
    // drag or the release.
    menuPress = e.mods.isPopupMenu();
    HardwareLookAndFeel::setFocusRingVisible (*this, false);

    if (menuPress)
        showMenu (e.getPosition());
    else
        juce::Button::mouseDown (e);
}

void HeaderButton::mouseDrag (const juce::MouseEvent& e)
{
    // The base class never saw this press begin, so it must not see it move either.
    if (! menuPress)
        juce::Button::mouseDrag (e);
}

void HeaderButton::mouseUp (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one step. The release that ends a menu press is swallowed, and
    // the next press starts clean.
    if (! std::exchange (menuPress, false))
        juce::Button::mouseUp (e);
}

bool HeaderButton::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    // Only the bare keys press the button. With Ctrl, Command, Alt or Shift held they go on to the
    // base class.
    if ((code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        && ! (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown() || mods.isShiftDown()))
    {
        HardwareLookAndFeel::setFocusRingVisible (*this, true);
        press();
        // Reported as used even if the button is disabled and press did nothing, so the key does
        // not travel on to another component.
        return true;
    }

    return juce::Button::keyPressed (key);
}

void HeaderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const auto active = isEnabled();

    HardwareLookAndFeel::drawWell (g, b, 4.0f);

    // A disabled button gets neither the pressed shade nor the hover outline.
    if (down && active)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (b.reduced (1.0f), 4.0f);
    }

    if (highlighted && active)
    {
        g.setColour (Palette::accent.withAlpha (0.55f));
        g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);
    }

    // Disabled is tested first, so hovering cannot brighten a button that does nothing.
    const auto colour = ! active ? Palette::textSecondary.withAlpha (0.35f)
                        : highlighted ? Palette::textPrimary
                                      : Palette::textSecondary.brighter (0.15f);
    drawGlyph (g, b, colour);

    if (HardwareLookAndFeel::isFocusRingVisible (*this))
    {
        juce::Path ring;
        ring.addRoundedRectangle (b.reduced (0.75f), 4.0f);
        HardwareLookAndFeel::drawFocusRing (g, ring);
    }
}

void HeaderButton::drawGlyph (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour colour) const
{
    g.setColour (colour);
    const auto cx = b.getCentreX(), cy = b.getCentreY();

    switch (glyph)
    {
        case Glyph::undo:
        case Glyph::redo:
            drawTurnArrow (g, b, glyph == Glyph::redo);
            break;

        case Glyph::previous:
        case Glyph::next:
        {
            // One shape serves both directions: with d = 1 the tip is 2.5 px right of the centre,
            // with d = -1 it is 2.5 px left.
            const auto d = glyph == Glyph::next ? 1.0f : -1.0f;
            juce::Path chevron;
            chevron.startNewSubPath (cx - 2.0f * d, cy - 4.5f);
            chevron.lineTo (cx + 2.5f * d, cy);
            chevron.lineTo (cx - 2.0f * d, cy + 4.5f);
            g.strokePath (chevron, roundStroke (1.7f));
            break;
        }

        case Glyph::menu:
            for (auto dy : { -4.0f, 0.0f, 4.0f })
                g.fillRoundedRectangle (cx - 5.5f, cy + dy - 0.8f, 11.0f, 1.6f, 0.8f);
            break;

        case Glyph::compare:
        {
            // Both letters, the shown slot's lit in the accent colour.
            g.setFont (emberlune::makeFont (12.0f, juce::Font::bold));
            // A button 40 px wide leaves 34 px between the margins, 17 for each letter. They meet
            // at x = 20, where the divider is drawn.
            const auto half = b.withTrimmedLeft (3.0f).withTrimmedRight (3.0f);
            const auto left = half.withWidth (half.getWidth() / 2.0f);
            const auto right = left.withX (left.getRight());
            // On a disabled button the shown letter loses the accent but still stands out, as the
            // other one is drawn at 60% of the same colour.
            const auto lit = isEnabled() ? Palette::accent.brighter (0.3f) : colour;
            g.setColour (shownSlot == 0 ? lit : colour.withMultipliedAlpha (0.6f));
            TextFit::drawLine (g, "A", left, juce::Justification::centred, false);
            g.setColour (shownSlot == 1 ? lit : colour.withMultipliedAlpha (0.6f));
            TextFit::drawLine (g, "B", right, juce::Justification::centred, false);
            g.setColour (Palette::outline);
            g.fillRect (cx - 0.5f, cy - 6.0f, 1.0f, 12.0f);
            break;
        }

        case Glyph::copy:
        {
            // "A > B" while A is shown: from the shown slot into the other.
            g.setFont (emberlune::makeFont (10.5f, juce::Font::bold));
            const auto from = shownSlot == 0 ? "A" : "B", to = shownSlot == 0 ? "B" : "A";
            // The letters take 9 px boxes from 14 to 5 px on either side of the centre, which
            // leaves the middle free for the arrow.
            TextFit::drawLine (g, from, juce::Rectangle<float> (cx - 14.0f, b.getY(), 9.0f, b.getHeight()), juce::Justification::centred, false);
            TextFit::drawLine (g, to, juce::Rectangle<float> (cx + 5.0f, b.getY(), 9.0f, b.getHeight()), juce::Justification::centred, false);
            juce::Path arrow;
            arrow.startNewSubPath (cx - 3.5f, cy);
            arrow.lineTo (cx + 3.0f, cy);
            // A second sub-path for the head, so that no line joins it to the end of the shaft.
            arrow.startNewSubPath (cx + 0.5f, cy - 2.5f);
            arrow.lineTo (cx + 3.0f, cy);
            arrow.lineTo (cx + 0.5f, cy + 2.5f);
            g.strokePath (arrow, roundStroke (1.3f));
            break;
        }
    }
}
