#include "KnobSlider.h"

#include "HardwareLookAndFeel.h"
#include "Palette.h"
#include "ParameterMenu.h"

#include <cmath>
#include <functional>
#include <utility>

KnobSlider::KnobSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow)
{
    setWantsKeyboardFocus (true);
    keepValueBoxOutOfTheTabOrder();
    setOpaque (true);
}

KnobSlider::~KnobSlider() = default;

void KnobSlider::paint (juce::Graphics& g)
{
    // A knob sits on its panel's plain body. Filling that itself, it is opaque, so a knob
    // that turns (dragged, or moved by automation) repaints alone and its panel and the
    // window behind it are not painted again.
    g.fillAll (Palette::panelBody);
    juce::Slider::paint (g);
}

void KnobSlider::setValueAsGesture (double newValue)
{
    // No gesture at all when nothing would change. Compared along the knob's travel: the
    // parameter keeps its values in single precision, so a default of 2 s may come back
    // as 1.99999996 here.
    if (std::abs (valueToProportionOfLength (newValue) - valueToProportionOfLength (getValue())) < 1.0e-6)
        return;

    ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void KnobSlider::setToDefault()
{
    if (isDoubleClickReturnEnabled())
        setValueAsGesture (getDoubleClickReturnValue());
}

void KnobSlider::typeValue (bool fromKeyboard)
{
    focusBackAfterTyping = fromKeyboard;
    showTextBox();
}

void KnobSlider::step (double steps)
{
    const auto value = getValue();
    const auto position = valueToProportionOfLength (value) + steps * keyStep;
    auto target = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, position));

    // A step finer than the parameter's own interval would snap back where it was.
    const auto interval = getInterval();
    if (interval > 0.0 && target != value && std::abs (target - value) < interval)
        target = value + (steps > 0.0 ? interval : -interval);

    setValueAsGesture (juce::jlimit (getMinimum(), getMaximum(), target));
}

juce::PopupMenu KnobSlider::createOwnMenu()
{
    return ParameterMenu::createOwnMenu ([this] { setToDefault(); }, [this] { typeValue(); });
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    pendingPress.reset();
    pressPassedOn = false;
    lastMousePosition = dragPosition = e.position;
    HardwareLookAndFeel::setFocusRingVisible (*this, false);

    if (e.mods.isPopupMenu())
    {
        if (parameter != nullptr)
            ParameterMenu::show (*this, *parameter, e.getPosition(), [this] { setToDefault(); }, [this] { typeValue(); });
        return;
    }

    // Alt-click returns to the default, like a double-click.
    if (e.mods.isAltDown())
    {
        setToDefault();
        return;
    }

    pendingPress.emplace (e);
}

void KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Our own reset rather than the slider's, which would open a gesture even at the
    // default.
    if (isEnabled() && ! e.mods.isPopupMenu())
        setToDefault();
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pendingPress.has_value() && ! pressPassedOn)
        return;

    dragPosition += (e.position - lastMousePosition) * (e.mods.isShiftDown() ? fineFactor : 1.0f);
    lastMousePosition = e.position;

    if (! pressPassedOn)
    {
        // The jitter of a click is no drag.
        if (! e.mouseWasDraggedSinceMouseDown())
            return;

        juce::Slider::mouseDown (*pendingPress);
        pendingPress.reset();
        pressPassedOn = true;
    }

    lastDrag.reset();
    lastDrag.emplace (e.withNewPosition (dragPosition));
    juce::Slider::mouseDrag (*lastDrag);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (pressPassedOn)
        juce::Slider::mouseUp (e.withNewPosition (dragPosition));

    pendingPress.reset();
    lastDrag.reset();
    pressPassedOn = false;
}

void KnobSlider::finishDrag()
{
    if (pressPassedOn && lastDrag.has_value())
        juce::Slider::mouseUp (*lastDrag);

    pendingPress.reset();
    lastDrag.reset();
    pressPassedOn = false;
}

void KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isShiftDown())
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    auto fine = wheel;

    // Some systems turn a vertical wheel into a horizontal one while Shift is held; it
    // should still turn the knob the way it turns without Shift.
    if (fine.deltaY == 0.0f)
        std::swap (fine.deltaX, fine.deltaY);

    fine.deltaX *= fineFactor;
    fine.deltaY *= fineFactor;
    juce::Slider::mouseWheelMove (e, fine);
}

namespace
{
// The value box open for typing, whichever knob's it is.
juce::Component::SafePointer<juce::Label> boxBeingTyped;
} // namespace

bool KnobSlider::passToTheBoxBeingTyped (const juce::Component& receiver, const juce::KeyPress& key)
{
    // A value box opened from a knob's menu asks for the keyboard while the menu's own
    // window still has the system's focus; when a host's window gets it back (Ardour's
    // does), the framework gives the keyboard to the control that had it before the menu
    // opened, and the keys meant for the box come there. They are the box's all the same.
    // Only within one editor: another instance's window has keys of its own.
    auto* box = boxBeingTyped.getComponent();
    if (box == nullptr || ! box->isBeingEdited() || box->getTopLevelComponent() != receiver.getTopLevelComponent())
        return false;

    auto* text = box->getCurrentTextEditor();
    if (text == nullptr || text->hasKeyboardFocus (true))
        return false;

    text->grabKeyboardFocus();
    return text->keyPressed (key);
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    if (passToTheBoxBeingTyped (*this, key))
        return true;

    const auto mods = key.getModifiers();

    // Shortcuts with these belong to the host.
    if (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    const auto fine = mods.isShiftDown() ? (double) fineFactor : 1.0;

    const auto action = [&]() -> std::function<void()>
    {
        if (code == juce::KeyPress::returnKey && ! mods.isShiftDown())  return [this] { typeValue (true); };
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)  return [this, fine] { step (fine); };
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey) return [this, fine] { step (-fine); };
        if (code == juce::KeyPress::pageUpKey)    return [this, fine] { step (pageSteps * fine); };
        if (code == juce::KeyPress::pageDownKey)  return [this, fine] { step (-pageSteps * fine); };
        if (code == juce::KeyPress::homeKey)      return [this] { setValueAsGesture (getMinimum()); };
        if (code == juce::KeyPress::endKey)       return [this] { setValueAsGesture (getMaximum()); };
        return {};
    }();

    if (action == nullptr)
        return false;

    // While the mouse holds the knob, its keys wait: the drag is one gesture and the
    // host must not see another begin inside it.
    if (pendingPress.has_value() || pressPassedOn)
        return true;

    action();

    // Used from the keyboard: show where the focus is, even if a click put it here.
    HardwareLookAndFeel::setFocusRingVisible (*this, true);
    return true;
}

juce::Label* KnobSlider::findValueBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void KnobSlider::keepValueBoxOutOfTheTabOrder()
{
    auto* box = findValueBox();
    if (box == nullptr)
        return;

    // An editable label asks for the focus; the knob takes it instead, and Enter opens
    // the box. The text editor inside the box still gets the focus while typing.
    box->setWantsKeyboardFocus (false);
    box->setFocusContainerType (juce::Component::FocusContainerType::none);

    juce::Component::SafePointer<KnobSlider> safeThis (this);
    box->onEditorShow = [box] { boxBeingTyped = box; };
    box->onEditorHide = [safeThis, box]
    {
        if (boxBeingTyped.getComponent() == box)
            boxBeingTyped = nullptr;

        // The framework ends the typing on any loss of the keyboard focus, the window's
        // too: when a host's window takes the system's focus back (Ardour's does, just
        // after the menu that opened the box has closed) no control has the focus any
        // more, and the box closed before a digit could be typed. It opens again, and the
        // keys typed for it still reach it (passToTheBoxBeingTyped).
        if (safeThis != nullptr && juce::Component::getCurrentlyFocusedComponent() == nullptr)
        {
            const auto backAfterTyping = safeThis->focusBackAfterTyping;
            juce::MessageManager::callAsync ([safeThis, backAfterTyping]
            {
                if (safeThis != nullptr && safeThis->isShowing()
                    && juce::Component::getCurrentlyFocusedComponent() == nullptr)
                    safeThis->typeValue (backAfterTyping);
            });
            return;
        }

        // Typing that began at the keyboard ends with the focus back on the knob, unless
        // it has moved on elsewhere meanwhile.
        if (safeThis == nullptr || ! std::exchange (safeThis->focusBackAfterTyping, false))
            return;

        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis == nullptr || ! safeThis->isShowing())
                return;

            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == nullptr || safeThis->isParentOf (focused))
                safeThis->grabKeyboardFocus();
        });
    };
}

void KnobSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    keepValueBoxOutOfTheTabOrder();
}

void KnobSlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    keepValueBoxOutOfTheTabOrder();
}

namespace
{
/** The framework's slider handler, but for the value's text, which the knob may word
    more fully than its value box does. */
class KnobAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit KnobAccessibilityHandler (KnobSlider& knobToWrap)
        : juce::AccessibilityHandler (knobToWrap, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                      juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (knobToWrap) }),
          knob (knobToWrap)
    {
    }

    juce::String getHelp() const override { return knob.getTooltip(); }

private:
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (KnobSlider& k) : knob (k) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.getValue(); }

        void setValue (double newValue) override
        {
            // One gesture, as a drag is.
            juce::Slider::ScopedDragNotification drag (knob);
            knob.setValue (newValue, juce::sendNotificationSync);
        }

        juce::String getCurrentValueAsString() const override
        {
            return knob.describeValue != nullptr ? knob.describeValue (getCurrentValue()) : knob.getTextFromValue (getCurrentValue());
        }

        void setValueAsString (const juce::String& newValue) override { setValue (knob.getValueFromText (newValue)); }

        AccessibleValueRange getRange() const override
        {
            const auto interval = knob.getInterval();
            return { { knob.getMinimum(), knob.getMaximum() },
                     interval != 0.0 ? interval : (knob.getMaximum() - knob.getMinimum()) * 0.01 };
        }

    private:
        KnobSlider& knob;
    };

    KnobSlider& knob;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> KnobSlider::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibilityHandler> (*this);
}
