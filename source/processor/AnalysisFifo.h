#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The hand-off of analysis samples from the audio thread to the spectrum display:
    one lock-free single-producer, single-consumer FIFO governing two buffers that are
    always written and read with the same indices, so sample k of both belongs to the
    same audio sample. */
struct AnalysisFifo
{
    static constexpr int capacity = 32768;

    juce::AbstractFifo fifo { capacity };
    /** Mono wet signal, before ducking and before the dry/wet mix. */
    std::vector<float> wetSamples = std::vector<float> ((size_t) capacity, 0.0f);
    /** The same wet signal times its sample's ducking gain. */
    std::vector<float> duckedSamples = std::vector<float> ((size_t) capacity, 0.0f);
};
