#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The studio-hardware look: machined knobs with a blue value arc, recessed wells, a
    brushed panel face and an orange LED switch. Installed on the editor so every child
    control inherits it; the static functions are shared by the framing components. */
class HardwareLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HardwareLookAndFeel();
    ~HardwareLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Whether a control draws its focus ring: it has the keyboard focus, which it got
        (or was last used with) from the keyboard or assistive technology, not a click. */
    static bool isFocusRingVisible (const juce::Component&);
    static void setFocusRingVisible (juce::Component&, bool shouldBeVisible);
    /** Called by a control as it gains the focus; shows its ring unless a click gave it. */
    static void noteFocusGained (juce::Component&, juce::Component::FocusChangeType);
    /** Strokes a focus ring along the path in the accent colour. */
    static void drawFocusRing (juce::Graphics&, const juce::Path& ring);

    /** A recessed, bevelled rounded rectangle: dark rim at the top, light at the bottom. */
    static void drawWell (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);
    /** The brushed panel face, lighter on the left. */
    static void fillPanelFace (juce::Graphics&, juce::Rectangle<float> area);
    /** Inner shadow and edge highlights of a rectangle sunk into the panel. */
    static void drawInsetEdges (juce::Graphics&, juce::Rectangle<float> area);
    /** One LED cell of a meter, lit by intensity (0 dark, 1 fully lit), with a glow
        reaching `ledGlowWidth` beyond the cell. */
    static void drawLedSegment (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, float intensity);
    static constexpr float ledGlowWidth = 1.5f;
    /** A knob's body and cap with their drop shadow. */
    static void drawKnobBody (juce::Graphics&, juce::Rectangle<float> area, bool hovered);
};
