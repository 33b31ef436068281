/*
 * Gives a combo box its own screen-reader handler, and lets its owner act before the list opens
 * and take over right-clicks. The accessible press and menu actions call the virtual showPopup, so
 * they run onPopup just as other ways of opening the list do.
 */
#include "PresetSelector.h"

#include <utility>

namespace
{
// Reads the box at each query, so the value follows the shown text with no update call.
class ShownTextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ShownTextValue (juce::ComboBox& boxToRead) : box (boxToRead) {}

    bool isReadOnly() const override                 { return true; }
    juce::String getCurrentValueAsString() const override  { return box.getText(); }
    void setValueAsString (const juce::String&) override   {}

private:
    juce::ComboBox& box;
};

class SelectorHandler : public juce::AccessibilityHandler
{
public:
    // The actions and the value object keep references to the box, so the handler must not outlive
    // it.
    explicit SelectorHandler (juce::ComboBox& boxToWrap)
        : juce::AccessibilityHandler (boxToWrap, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&boxToWrap] { boxToWrap.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&boxToWrap] { boxToWrap.showPopup(); }),
                                      Interfaces { std::make_unique<ShownTextValue> (boxToWrap) }),
          box (boxToWrap)
    {
    }

    juce::String getTitle() const override  { return box.getTitle(); }
    juce::String getHelp() const override   { return box.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

private:
    juce::ComboBox& box;
};
} // namespace

PresetSelector::PresetSelector() = default;
PresetSelector::~PresetSelector() = default;

std::unique_ptr<juce::AccessibilityHandler> PresetSelector::createAccessibilityHandler()
{
    return std::make_unique<SelectorHandler> (*this);
}

void PresetSelector::showPopup()
{
    // Must run before the base call, which builds its menu from the items present at that moment.
    if (onPopup != nullptr)
        onPopup();

    juce::ComboBox::showPopup();
}

void PresetSelector::mouseDown (const juce::MouseEvent& e)
{
    // Set on every press; without an onMenuClick handler, a right-click goes to the combo box like
    // any other.
    menuPress = e.mods.isPopupMenu() && onMenuClick != nullptr;

    if (menuPress)
        onMenuClick (e.getPosition());
    else
        juce::ComboBox::mouseDown (e);
}

void PresetSelector::mouseUp (const juce::MouseEvent& e)
{
    // The combo box never saw a menu press, so its release is kept back too; the exchange clears
    // the flag for the next one.
    if (! std::exchange (menuPress, false))
        juce::ComboBox::mouseUp (e);
}
