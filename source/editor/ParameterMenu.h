#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The right-click menu of a control attached to a parameter. Inside a host that offers
    a menu for the parameter (automation, MIDI learn and so on) that menu is shown, in
    the host's own style; elsewhere (the standalone app, hosts without one) a small menu
    of ours with "Set to default" and, for knobs, "Type a value...". */
class ParameterMenu
{
public:
    /** The host's menu for the parameter, when the editor holding the control runs in a
        host that offers one with at least one item; null otherwise. */
    static std::unique_ptr<juce::HostProvidedContextMenu> findHostMenu (const juce::Component& control,
                                                                         const juce::AudioProcessorParameter& parameter);

    /** Our own menu. Without a typeValue action the second item is left out. */
    static juce::PopupMenu createOwnMenu (std::function<void()> setToDefault, std::function<void()> typeValue);

    /** Shows a menu of ours at a point in the control's coordinates, in the control's
        look (a menu window does not take its target's look by itself). */
    static void showAt (juce::PopupMenu menu, juce::Component& control, juce::Point<int> position);

    /** Shows the host's menu or ours at a point in the control's coordinates. */
    static void show (juce::Component& control, const juce::AudioProcessorParameter& parameter,
                      juce::Point<int> position, std::function<void()> setToDefault, std::function<void()> typeValue);
};
