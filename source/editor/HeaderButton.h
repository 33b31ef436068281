#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small button of the header bar, drawn as a recessed well with a glyph: undo, redo,
    the preset arrows and menu, the A/B switch and its copy button. It takes the keyboard
    focus (Enter or Space presses it); a right-click never presses it, and opens the
    button's own menu when it has one. */
class HeaderButton : public juce::Button
{
public:
    enum class Glyph { undo, redo, previous, next, menu, compare, copy };

    explicit HeaderButton (Glyph glyphToDraw);
    ~HeaderButton() override;

    Glyph getGlyph() const noexcept { return glyph; }

    /** For the A/B switch and the copy button: which slot is shown (0 for A, 1 for B). */
    void setShownSlot (int slot);
    int getShownSlot() const noexcept { return shownSlot; }

    /** The menu a right-click opens; none when empty. */
    std::function<juce::PopupMenu()> makeMenu;

    /** Presses the button as a click does, at once. */
    void press();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void showMenu (juce::Point<int> position);
    void drawGlyph (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour) const;

    const Glyph glyph;
    int shownSlot = 0;
    bool menuPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderButton)
};
