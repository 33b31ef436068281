/*
 * Holds the built-in presets as a constant table and moves them between it and the parameter
 * state. A preset is turned into (ID, value) pairs, and both directions run over those same pairs:
 * applying writes each one to its parameter, matching compares each one with the live value. Which
 * preset is current is not remembered but searched for afresh on each call, so it follows any
 * later change to the parameters.
 */
#include "FactoryPresets.h"

#include "processor/ParamIDs.h"

#include <cmath>

std::array<std::pair<const char*, float>, FactoryPreset::numValues> FactoryPreset::values() const noexcept
{
    // Applying and matching both read this list, so a field missing here would be neither written
    // nor compared.
    return { { { ParamIDs::decay, decay },
               { ParamIDs::predelay, predelay },
               { ParamIDs::damping, damping },
               { ParamIDs::diffusion, diffusion },
               { ParamIDs::modDepth, modDepth },
               { ParamIDs::modRate, modRate },
               { ParamIDs::lowCut, lowCut },
               { ParamIDs::highCut, highCut },
               { ParamIDs::duckDepth, duckDepth },
               { ParamIDs::duckThreshold, duckThreshold },
               { ParamIDs::duckAttack, duckAttack },
               { ParamIDs::duckRelease, duckRelease } } };
}

const std::vector<FactoryPreset>& getFactoryPresets()
{
    // The rows fill the struct's fields by position, so a new field must take the same place in
    // the struct and in each row. Row order matters too: callers use the index as the preset's
    // identity.
    static const std::vector<FactoryPreset> presets {
        //  name               decay  pre  damp diff mod  rate  low  high    dDep dThr  dAtt dRel
        { "Default",           2.0f,  20,  30,  70,  20,  0.5f,  250, 12000, 24, -40, 10,  250 },
        { "Gentle Piano",      3.2f,  30,  45,  70,  8,   0.5f,  280, 7000,  8,  -40, 15,  400 },
        { "Vocal Plate",       1.8f,  60,  35,  80,  15,  0.6f,  200, 9000,  12, -36, 10,  300 },
        { "Ballad Vocal",      3.5f,  80,  40,  80,  20,  0.4f,  250, 8000,  18, -36, 8,   450 },
        { "Acoustic Guitar",   2.2f,  25,  40,  65,  12,  0.5f,  220, 9000,  10, -38, 12,  300 },
        { "Snare Plate",       1.2f,  10,  25,  85,  10,  0.8f,  300, 10000, 6,  -30, 5,   150 },
        { "Drum Room",         0.6f,  5,   40,  60,  5,   0.5f,  150, 8000,  0,  -40, 10,  250 },
        { "Dark Hall",         4.5f,  35,  70,  80,  20,  0.4f,  180, 5000,  12, -40, 15,  400 },
        { "Ducked Bloom",      6.0f,  0,   35,  85,  30,  0.3f,  250, 10000, 36, -40, 5,   600 },
        { "Ambient Wash",      12.0f, 40,  55,  90,  45,  0.25f, 200, 6000,  15, -45, 30,  800 },
    };

    return presets;
}

void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
{
    // Each parameter gets its own gesture: hosts record one automation point each.
    const auto set = [&state] (const char* id, float value)
    {
        if (auto* param = state.getParameter (id))
        {
            param->beginChangeGesture();
            // The table holds plain units, while the host call takes 0 to 1, hence the conversion.
            param->setValueNotifyingHost (param->convertTo0to1 (value));
            param->endChangeGesture();
        }
    };

    for (const auto& [id, value] : preset.values())
        set (id, value);
    for (const auto& [id, value] : FactoryPreset::fixedValues)
        set (id, value);
}

bool parameterMatchesValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float value)
{
    const auto* current = state.getRawParameterValue (parameterId);

    if (current == nullptr)
        return false;

    const auto& range = state.getParameterRange (parameterId);
    // An interval of 0.5 allows a difference of 0.25; a continuous range from 0 to 200 allows 0.1.
    const auto tolerance = range.interval > 0.0f ? range.interval * 0.5f
                                                 : (std::max (range.end, range.start) - range.start) * 0.0005f;

    // The preset's value is snapped first, because a parameter with an interval may be unable to
    // hold the table's exact number.
    return std::abs (current->load() - range.snapToLegalValue (value)) <= tolerance;
}

bool presetMatches (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.values())
        if (! parameterMatchesValue (state, id, value))
            return false;

    for (const auto& [id, value] : FactoryPreset::fixedValues)
        if (! parameterMatchesValue (state, id, value))
            return false;

    return true;
}

int findMatchingFactoryPreset (juce::AudioProcessorValueTreeState& state)
{
    const auto& presets = getFactoryPresets();

    // If two presets had equal values, the earlier row would win.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presetMatches (state, presets[i]))
            return (int) i;

    return -1;
}
