/*
 * Turns a stereo block into the finished output in place: it keeps a dry copy, derives one ducking
 * gain per sample from that copy, lets the reverb engine overwrite the block with the wet signal,
 * then blends the two. Settings are read from the parameter tree once per block. prepare must run
 * first, since it sizes the dry copy and the gain buffer that process fills.
 */
#include "ReferenceProcessor.h"

#include "processor/EmberluneAudioProcessor.h"
#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"

#include <algorithm>
#include <cmath>

ReferenceProcessor::ReferenceProcessor (juce::AudioProcessorValueTreeState& parameters)
    : apvts (parameters)
{
}

void ReferenceProcessor::prepare (double sampleRate, int maximumBlockSize)
{
    reverb.prepare (sampleRate, maximumBlockSize);
    ducker.prepare (sampleRate);
    mixSmoothed.reset (sampleRate, EmberluneAudioProcessor::mixRampSeconds);
    // Starts the mix at its present setting, so the first block does not ramp towards it.
    mixSmoothed.setCurrentAndTargetValue (value (ParamIDs::mix) * 0.01f);
    dryBuffer.setSize (2, maximumBlockSize);
    duckGains.assign ((size_t) maximumBlockSize, 1.0f);
}

void ReferenceProcessor::process (juce::AudioBuffer<float>& buffer, bool monoInput)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    // The dry copy and the gains have room for maximumBlockSize samples and are not grown here.
    jassert (n <= dryBuffer.getNumSamples());

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (monoInput)
        std::copy (left, left + n, right);

    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);

    // Settings glide, but for where nothing can be heard to glide: an empty reverb.
    const auto snapSettings = reverb.isEmpty();

    const auto duckOn = value (ParamIDs::duckEnabled) > 0.5f;
    // Ducking is switched off by a target depth of 0 dB, so the switch glides like any other
    // change of depth.
    ducker.setParameters (duckOn ? value (ParamIDs::duckDepth) : 0.0f, value (ParamIDs::duckThreshold),
                          value (ParamIDs::duckAttack), value (ParamIDs::duckRelease));
    if (snapSettings)
        ducker.snapParameters();

    auto minGain = 1.0f;
    blockPeak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto level = std::max (std::abs (dryR[i]), std::abs (dryL[i]));
        const auto g = ducker.processSample (level);
        duckGains[(size_t) i] = g;
        minGain = std::min (minGain, g);
        blockPeak = std::max (blockPeak, level);
    }

    // The smallest gain marks the block's deepest ducking: 0.5 gives about -6.02 dB, published as
    // 6.02. A gain of zero takes the floor instead of its logarithm.
    const auto gainDb = minGain > 0.0f ? std::max (20.0f * std::log10 (minGain), -120.0f) : -120.0f;
    // Subtracting from zero yields 0.0 when nothing is ducked, where a plain negation would yield
    // -0.0.
    duckingDb = 0.0f - gainDb;

    ReverbParams params;
    params.decaySeconds = value (ParamIDs::decay);
    params.damping      = value (ParamIDs::damping) * 0.01f;
    params.preDelayMs   = value (ParamIDs::predelay);
    params.diffusion    = value (ParamIDs::diffusion) * 0.01f;
    params.modDepth     = value (ParamIDs::modDepth) * 0.01f;
    params.modRateHz    = value (ParamIDs::modRate);
    params.lowCutHz     = value (ParamIDs::lowCut);
    params.highCutHz    = value (ParamIDs::highCut);
    if (value (ParamIDs::predelaySync) > 0.5f)
    {
        // A note length above zero makes the engine ignore preDelayMs.
        params.preDelayQuarterNotes = NoteValue::at ((int) value (ParamIDs::predelayNote)).quarterNotes();
        params.tempoBpm = bpm;
    }

    reverb.setParameters (params);
    if (snapSettings)
        reverb.snapParameters();
    reverb.process (left, right, n);

    mixSmoothed.setTargetValue (value (ParamIDs::mix) * 0.01f);

    for (int i = 0; i < n; ++i)
    {
        const auto m = mixSmoothed.getNextValue();
        // Ducking scales the wet part alone: a mix of 0.25 and a ducking gain of 0.5 give wet
        // 0.125 and dry 0.75.
        const auto wetGain = m * duckGains[(size_t) i];
        const auto dryGain = 1.0f - m;
        left[i] = wetGain * left[i] + dryGain * dryL[i];
        right[i] = wetGain * right[i] + dryGain * dryR[i];
    }
}
