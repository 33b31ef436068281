#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Unit label plus a value-to-text function showing exactly `decimals` digits after
    the point (0 rounds to an integer). */
juce::AudioParameterFloatAttributes makeFloatAttributes (const juce::String& label, int decimals);

/** The sixteen parameters in host order: the fourteen of the first version, then the
    pre-delay's tempo sync. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
