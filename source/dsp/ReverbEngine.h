#pragma once

#include "FixedDelay.h"
#include "PlateReverb.h"
#include "ReverbParams.h"

#include <juce_dsp/juce_dsp.h>

/** Turns a stereo block into the fully wet reverb in place: mono sum, predelay of up
    to 200 ms, the plate, then a high-pass and a low-pass per output channel. */
class ReverbEngine
{
public:
    static constexpr double maxPreDelaySeconds = 0.2;

    /** Sizes and clears everything for the rate. The block size is accepted for
        symmetry with the other stages; nothing here depends on it. Allocates. */
    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;
    void setParameters (const ReverbParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    /** Recomputes the four tone filters' coefficients in place. */
    void setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept;

    // Read-only views for tests and diagnostics.
    const PlateReverb& getPlate() const noexcept       { return plate; }
    const FixedDelay& getPreDelay() const noexcept     { return preDelay; }
    float getLastLowCutHz() const noexcept             { return lastLowCutHz; }
    float getLastHighCutHz() const noexcept            { return lastHighCutHz; }
    int getToneUpdateCount() const noexcept            { return toneUpdateCount; }
    const juce::dsp::IIR::Coefficients<float>& getLowCutCoefficients (int channel) const noexcept;
    const juce::dsp::IIR::Coefficients<float>& getHighCutCoefficients (int channel) const noexcept;

private:
    double sampleRate = 44100.0;
    PlateReverb plate;
    FixedDelay preDelay;
    juce::dsp::IIR::Filter<float> lowCutLeft, lowCutRight;
    juce::dsp::IIR::Filter<float> highCutLeft, highCutRight;
    float lastLowCutHz = -1.0f, lastHighCutHz = -1.0f;
    int toneUpdateCount = 0;
};
