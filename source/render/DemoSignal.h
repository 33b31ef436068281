#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A few seconds of drum-like hits over a sustained tone, made in code, so that a new
    user hears the reverb duck under the hits and bloom in the gaps. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);
