#pragma once

#include "Allpass.h"
#include "FixedDelay.h"
#include "ModulatedAllpass.h"

#include "dsp/LinearGlide.h"

#include <array>

/** The plate exactly as first written, one sample at a time through its elements. It is
    the reference that the block-wise PlateReverb must match to the last bit.

    The figure-of-eight plate: four input diffusers feed two cross-coupled
    recirculating branches, and the stereo output is summed from fourteen taps inside
    the branches. Lengths are given at a reference rate of 29761 Hz and scaled to the
    running rate. The output is fully wet.

    Changed settings glide to their new values sample by sample (decay gain, damping,
    diffusion and modulation depth each take their next value at the start of every
    sample), except the first after prepare or reset and any after snapParameters.

    Life cycle: prepare (allocates), then per block setParameters and process.
*/
class ReferencePlateReverb
{
public:
    static constexpr double referenceRate = 29761.0;
    static constexpr int numTaps = 14;

    void prepare (double newSampleRate);
    void reset() noexcept;
    /** Clears the signal in the buffers and filters but lets the oscillator run on. */
    void clearSignal() noexcept;
    /** Number of floats held in all the buffers. */
    int getMemorySize() const noexcept;
    void setParameters (float decaySeconds, float damping, float diffusion,
                        float modDepth, float modRateHz) noexcept;
    void snapParameters() noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // Read-only views for tests and diagnostics.
    double getSampleRate() const noexcept                           { return sampleRate; }
    float getRateScale() const noexcept                             { return rateScale; }
    const std::array<Allpass, 4>& getInputDiffusers() const noexcept { return inputDiffusers; }
    const ModulatedAllpass& getTankAllpassLeft() const noexcept     { return tankAllpassLeft; }
    const ModulatedAllpass& getTankAllpassRight() const noexcept    { return tankAllpassRight; }
    const FixedDelay& getTankDelayLeft1() const noexcept            { return tankDelayLeft1; }
    const FixedDelay& getTankDelayLeft2() const noexcept            { return tankDelayLeft2; }
    const FixedDelay& getTankDelayRight1() const noexcept           { return tankDelayRight1; }
    const FixedDelay& getTankDelayRight2() const noexcept           { return tankDelayRight2; }
    const Allpass& getDecayAllpassLeft() const noexcept             { return decayAllpassLeft; }
    const Allpass& getDecayAllpassRight() const noexcept            { return decayAllpassRight; }
    const std::array<int, numTaps>& getOutputTaps() const noexcept  { return outputTaps; }
    float getDecayGain() const noexcept                             { return decayGain.getTarget(); }
    float getDampingCoeff() const noexcept                          { return dampingCoeff.getTarget(); }
    float getDiffusion() const noexcept                             { return diffusion.getTarget(); }
    float getModDepthSamples() const noexcept                       { return modDepthSamples.getTarget(); }
    float getLfoSin() const noexcept                                { return lfoSin; }
    float getLfoCos() const noexcept                                { return lfoCos; }
    float getLfoStepSin() const noexcept                            { return lfoStepSin; }
    float getLfoStepCos() const noexcept                            { return lfoStepCos; }

    /** A reference length scaled to the prepared rate: rounded, at least 1. */
    int scaledLength (int referenceLength) const noexcept;

private:
    double sampleRate = 44100.0;
    float rateScale = 1.0f;

    std::array<Allpass, 4> inputDiffusers;
    ModulatedAllpass tankAllpassLeft, tankAllpassRight;
    FixedDelay tankDelayLeft1, tankDelayLeft2, tankDelayRight1, tankDelayRight2;
    float dampStateLeft = 0.0f, dampStateRight = 0.0f;
    Allpass decayAllpassLeft, decayAllpassRight;
    std::array<int, numTaps> outputTaps {};
    float leftFeedback = 0.0f, rightFeedback = 0.0f;
    LinearGlide decayGain { 0.5f }, dampingCoeff { 1.0f }, diffusion { 0.7f }, modDepthSamples { 4.0f };
    bool snapNextSettings = true;
    float lfoSin = 0.0f, lfoCos = 1.0f;
    float lfoStepSin = 0.0f, lfoStepCos = 1.0f;
};
