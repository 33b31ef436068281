/*
 * Carries a preset's stored values into the parameters and tells whether the parameters still hold
 * them. Both functions walk the same list of IDs and plain values, and a preset with a problem is
 * neither applied nor matched.
 */
#include "UserPreset.h"

#include "FactoryPresets.h"

#include "processor/ParamIDs.h"

#include <algorithm>

void applyUserPreset (juce::AudioProcessorValueTreeState& state, const UserPreset& preset)
{
    if (! preset.isUsable())
        return;

    for (const auto& [id, value] : preset.values)
    {
        if (auto* param = state.getParameter (id))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 (value));
            param->endChangeGesture();
        }
    }
}

bool userPresetMatches (juce::AudioProcessorValueTreeState& state, const UserPreset& preset)
{
    if (! preset.isUsable())
        return false;

    // With the sync off, the note is not heard: a preset is the same sound whatever it is.
    const auto syncOff = std::any_of (preset.values.begin(), preset.values.end(), [] (const auto& entry)
    {
        // The switch is stored as a float, so 0.5 parts off from on; a list without this entry
        // counts as on, and the note is compared.
        return entry.first == ParamIDs::predelaySync && entry.second < 0.5f;
    });

    for (const auto& [id, value] : preset.values)
        if (! (syncOff && id == ParamIDs::predelayNote) && ! parameterMatchesValue (state, id, value))
            return false;

    return true;
}
