/*
 * Looks up the sentence for a control in a fixed table, by parameter ID.
 */
#include "ControlDescriptions.h"

#include "ParamIDs.h"

namespace
{
// Plain character pointers let the table be constexpr, which juce::String members would not.
struct ControlDescription
{
    // Every row but the first takes this from ParamIDs, so a changed ID text needs no edit here.
    const char* parameterId;
    const char* text;
};

// The preset selector first (an empty ID), then every parameter.
constexpr ControlDescription controlDescriptions[] {
    { "",                      "Loads a factory preset or one of your own; shows Custom once a setting is changed." },
    { ParamIDs::mix,           "Balance between the dry input and the reverb." },
    { ParamIDs::decay,         "Time for the tail to fall by 60 dB." },
    { ParamIDs::predelay,      "Gap between the dry sound and the start of the reverb." },
    { ParamIDs::damping,       "How quickly the highs die away in the tail, for a darker sound." },
    { ParamIDs::diffusion,     "How quickly the first echoes blur into a smooth wash." },
    { ParamIDs::modDepth,      "How far the tail's pitch wavers, which softens metallic ringing." },
    { ParamIDs::modRate,       "How fast the tail's pitch wavers." },
    { ParamIDs::lowCut,        "Takes the lows below this frequency out of the reverb." },
    { ParamIDs::highCut,       "Takes the highs above this frequency out of the reverb." },
    { ParamIDs::duckDepth,     "How far the reverb is turned down while the input plays." },
    { ParamIDs::duckThreshold, "Input level above which the reverb is turned down." },
    { ParamIDs::duckAttack,    "How fast the reverb goes down once the input passes the threshold." },
    { ParamIDs::duckRelease,   "How fast the reverb comes back once the input falls below the threshold." },
    { ParamIDs::duckEnabled,   "Turns the ducking on or off: the reverb steps back while the input plays." },
    { ParamIDs::predelaySync,  "Times the pre-delay to a note value at the song's tempo." },
    { ParamIDs::predelayNote,  "Gap between the dry sound and the start of the reverb, as a note value at the song's tempo." },
};
} // namespace

juce::String ControlDescriptions::describe (const juce::String& parameterId)
{
    // IDs are compared as text, letter case included, and the first match wins, so a second row
    // with the same ID would never be reached. An empty ID matches the first row at once and
    // returns the preset selector's sentence.
    for (const auto& entry : controlDescriptions)
        if (parameterId == entry.parameterId)
            return entry.text;

    // A parameter added without a row of its own ends up here and gets an empty sentence, with no
    // error to point it out.
    return {};
}
