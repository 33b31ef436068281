#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

/** A rotary knob with the handling people bring from other plug-ins:
    - a drag is one gesture, begun only once the mouse really moves, so that clicks send
      the host no empty gestures; a double-click (or Alt-click) sets the default as one
      gesture, and sends nothing when the knob is at its default already;
    - Shift makes a drag, the mouse wheel and the arrow keys ten times finer;
    - a right-click opens the host's menu for the parameter, or our own;
    - with the keyboard focus, the arrow keys step it, Page Up/Down step it ten times,
      Home/End go to the ends of its range and Enter opens its value box for typing.
    Its value box never takes the focus itself, so Tab lands on the knob. */
class KnobSlider : public juce::Slider
{
public:
    /** How much slower a drag moves with Shift held. */
    static constexpr float fineFactor = 0.1f;
    /** One arrow-key step, as a part of the knob's travel. */
    static constexpr double keyStep = 0.01;
    /** Page Up and Page Down move this many steps. */
    static constexpr double pageSteps = 10.0;

    KnobSlider();
    ~KnobSlider() override;

    /** What a screen reader hears as the knob's value, where it says more than the value
        box shows (a note value's milliseconds, say); unset, the value box's text. */
    std::function<juce::String (double)> describeValue;

    /** The parameter the knob is attached to, for the right-click menu. */
    void setParameter (const juce::AudioProcessorParameter* parameterToUse) noexcept { parameter = parameterToUse; }
    const juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    /** Sets the default value as one gesture. */
    void setToDefault();
    /** Opens the value box for typing. When that was asked for at the keyboard, the
        focus comes back to the knob once the typing ends. */
    void typeValue (bool fromKeyboard = false);
    /** Moves the knob by a number of key steps (fractions too), as one gesture. */
    void step (double steps);
    /** Our own right-click menu. */
    juce::PopupMenu createOwnMenu();

    /** Ends a drag in progress as a release would, so that the host hears the end of its
        gesture; for an editor closing while the mouse still holds the knob. */
    void finishDrag();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Hands a key that came to `receiver` to the value box being typed in (any knob's
        in the same editor) when the box did not get it; whether it took it. */
    static bool passToTheBoxBeingTyped (const juce::Component& receiver, const juce::KeyPress&);
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void enablementChanged() override;

private:
    void setValueAsGesture (double newValue);
    void keepValueBoxOutOfTheTabOrder();
    juce::Label* findValueBox() const;

    const juce::AudioProcessorParameter* parameter = nullptr;

    // A press waits here until the mouse moves; only then does the slider see it.
    std::optional<juce::MouseEvent> pendingPress, lastDrag;
    bool pressPassedOn = false;
    bool focusBackAfterTyping = false;
    // The drag position the slider sees: it follows the mouse, a tenth as far with Shift.
    juce::Point<float> lastMousePosition, dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};
