#include "ParameterLayout.h"

#include "LeadingNumber.h"
#include "NoteValue.h"
#include "ParamIDs.h"

#include <cmath>

juce::AudioParameterFloatAttributes makeFloatAttributes (const juce::String& label, int decimals)
{
    // The lambda copies `decimals`, because the attributes outlive this call.
    return juce::AudioParameterFloatAttributes()
        .withLabel (label)
        .withStringFromValueFunction ([decimals] (float value, int /*maximumStringLength*/)
        {
            // With zero decimals juce::String would print as many digits as the value needs, hence
            // the separate integer path: 249.6 becomes "250".
            if (decimals > 0)
                return juce::String (value, decimals);

            return juce::String (juce::roundToInt (value));
        })
        // Host text entry and typed values: a leading number in the parameter's units,
        // read safely for any text. "nan" is no number, so it reads as 0 like any other
        // word; left to itself it would reach the parameter as a NaN.
        .withValueFromStringFunction ([] (const juce::String& text)
        {
            const auto value = readLeadingNumber (text);
            return std::isnan (value) ? 0.0f : (float) value;
        });
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    struct FloatSpec
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        const char* label;
        int decimals;
    };

    static constexpr FloatSpec floats[] {
        { ParamIDs::mix,           "Mix",            0.0f,   100.0f,   0.0f,  1.0f, 30.0f,    "%",  0 },
        { ParamIDs::decay,         "Decay",          0.1f,   30.0f,    0.01f, 0.4f, 2.0f,     "s",  2 },
        { ParamIDs::damping,       "Damping",        0.0f,   100.0f,   0.0f,  1.0f, 30.0f,    "%",  0 },
        { ParamIDs::predelay,      "Pre-Delay",      0.0f,   200.0f,   0.1f,  0.5f, 20.0f,    "ms", 1 },
        { ParamIDs::diffusion,     "Diffusion",      0.0f,   100.0f,   0.0f,  1.0f, 70.0f,    "%",  0 },
        { ParamIDs::modDepth,      "Mod Depth",      0.0f,   100.0f,   0.0f,  1.0f, 20.0f,    "%",  0 },
        { ParamIDs::modRate,       "Mod Rate",       0.01f,  5.0f,     0.01f, 0.4f, 0.5f,     "Hz", 2 },
        { ParamIDs::lowCut,        "Low Cut",        20.0f,  1000.0f,  1.0f,  0.4f, 250.0f,   "Hz", 0 },
        { ParamIDs::highCut,       "High Cut",       1000.0f, 20000.0f, 1.0f, 0.4f, 12000.0f, "Hz", 0 },
        { ParamIDs::duckDepth,     "Duck Depth",     0.0f,   60.0f,    0.0f,  1.0f, 24.0f,    "dB", 1 },
        { ParamIDs::duckThreshold, "Duck Threshold", -60.0f, 0.0f,     0.0f,  1.0f, -40.0f,   "dB", 1 },
        { ParamIDs::duckAttack,    "Duck Attack",    1.0f,   100.0f,   0.1f,  0.5f, 10.0f,    "ms", 1 },
        { ParamIDs::duckRelease,   "Duck Release",   50.0f,  1000.0f,  1.0f,  0.5f, 250.0f,   "ms", 0 },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : floats)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { p.id, 1 },
            p.name,
            juce::NormalisableRange<float> (p.start, p.end, p.interval, p.skew),
            p.defaultValue,
            makeFloatAttributes (p.label, p.decimals)));

    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ParamIDs::duckEnabled, 1 }, "Ducking", true));

    // The pre-delay in time with the song: a switch, then the note value it follows.
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ParamIDs::predelaySync, 2 }, "Pre-Delay Sync", false));

    juce::StringArray notes;
    for (const auto& note : NoteValue::all())
        notes.add (note.text);
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIDs::predelayNote, 2 }, "Pre-Delay Note", notes, NoteValue::defaultIndex,
        juce::AudioParameterChoiceAttributes().withValueFromStringFunction ([] (const juce::String& text)
        {
            // The short text or the words; otherwise a choice's number, read as every
            // parameter reads typed text (no number at all is 0).
            const auto index = NoteValue::indexOf (text.trim());
            if (index >= 0)
                return (float) index;
            const auto number = readLeadingNumber (text);
            return std::isnan (number) ? 0.0f : (float) juce::jlimit (0.0, (double) (NoteValue::count - 1), std::round (number));
        })));

    return layout;
}
