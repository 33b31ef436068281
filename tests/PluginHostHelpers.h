#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** What both of our VST3 test hosts do with a bundle: each meets the plug-in only
    through JUCE's hosting, whatever it checks. */
namespace host_helpers
{
/** What a host shows for each of our parameters at its default, in host order. */
struct ParameterRow { const char* name; const char* text; const char* label; };

inline constexpr ParameterRow parameterDefaults[] {
    { "Mix", "30", "%" }, { "Decay", "2.00", "s" }, { "Damping", "30", "%" },
    { "Pre-Delay", "20.0", "ms" }, { "Diffusion", "70", "%" }, { "Mod Depth", "20", "%" },
    { "Mod Rate", "0.50", "Hz" }, { "Low Cut", "250", "Hz" }, { "High Cut", "12000", "Hz" },
    { "Duck Depth", "24.0", "dB" }, { "Duck Threshold", "-40.0", "dB" },
    { "Duck Attack", "10.0", "ms" }, { "Duck Release", "250", "ms" }, { "Ducking", "On", "" },
    { "Pre-Delay Sync", "Off", "" }, { "Pre-Delay Note", "1/16", "" },
};

/** The one plug-in the bundle describes, or an empty description. */
inline juce::PluginDescription describeBundle (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    if (found.size() != 1)
        return {};
    return *found[0];
}

/** Processes the buffer in place in blocks of the given size (the last may be shorter). */
inline void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const auto n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        plugin.processBlock (view, midi);
    }
}

/** The parameter the host shows by this name, or nullptr. */
inline juce::AudioProcessorParameter* findParam (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** Every parameter's normalised value, in host order. */
inline std::vector<float> paramValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> v;
    for (auto* p : plugin.getParameters())
        v.push_back (p->getValue());
    return v;
}
} // namespace host_helpers
