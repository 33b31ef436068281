#include "ParameterMenu.h"

std::unique_ptr<juce::HostProvidedContextMenu> ParameterMenu::findHostMenu (const juce::Component& control,
                                                                            const juce::AudioProcessorParameter& parameter)
{
    auto* editor = dynamic_cast<const juce::AudioProcessorEditor*> (&control);
    if (editor == nullptr)
        editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (editor == nullptr)
        return {};

    auto* context = editor->getHostContext();
    if (context == nullptr)
        return {};

    // The framework assumes that a host offering parameter menus at all makes one on
    // request, as the hosts that offer them do.
    auto menu = context->getContextMenuForParameter (&parameter);

    // Some hosts hand out a menu with nothing in it; ours is more use then.
    if (menu == nullptr || menu->getEquivalentPopupMenu().getNumItems() == 0)
        return {};

    return menu;
}

juce::PopupMenu ParameterMenu::createOwnMenu (std::function<void()> setToDefault, std::function<void()> typeValue)
{
    juce::PopupMenu menu;
    menu.addItem ("Set to default", std::move (setToDefault));

    if (typeValue != nullptr)
        menu.addItem ("Type a value...", std::move (typeValue));

    return menu;
}

void ParameterMenu::show (juce::Component& control, const juce::AudioProcessorParameter& parameter,
                          juce::Point<int> position, std::function<void()> setToDefault, std::function<void()> typeValue)
{
    if (auto hostMenu = findHostMenu (control, parameter))
    {
        // The host places its menu in the editor's coordinates.
        auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();
        hostMenu->showNativeMenu (editor != nullptr ? editor->getLocalPoint (&control, position) : position);
        return;
    }

    // The items act through the control, which may be gone by the time one is chosen.
    juce::Component::SafePointer<juce::Component> safeControl (&control);
    const auto guarded = [safeControl] (std::function<void()> action) -> std::function<void()>
    {
        if (action == nullptr)
            return {};

        return [safeControl, action = std::move (action)]
        {
            if (safeControl != nullptr)
                action();
        };
    };

    showAt (createOwnMenu (guarded (std::move (setToDefault)), guarded (std::move (typeValue))), control, position);
}

void ParameterMenu::showAt (juce::PopupMenu menu, juce::Component& control, juce::Point<int> position)
{
    const auto onScreen = control.localPointToGlobal (position);
    menu.setLookAndFeel (&control.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&control)
                            .withTargetScreenArea ({ onScreen.x, onScreen.y, 1, 1 }));
}
