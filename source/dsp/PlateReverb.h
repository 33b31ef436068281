#pragma once

#include "DelayRing.h"
#include "LinearGlide.h"

#include <array>
#include <cstdint>

/** The figure-of-eight plate: four input diffusers feed two cross-coupled
    recirculating branches, and the stereo output is summed from fourteen taps inside
    the branches. Lengths are given at a reference rate of 29761 Hz and scaled to the
    running rate. The output is fully wet.

    Every element is computed exactly as a plain sample-by-sample loop would compute it
    (the same single-precision operations in the same order), but a block is worked
    through in chunks no longer than the shortest delay in the structure. Within such a
    chunk, whatever any element reads from a delay line was written before the chunk
    began, so each element can run over the whole chunk as one pass: the allpasses,
    delays and output taps become independent, vectorisable loops, and only the
    oscillator and the damping filters remain truly serial.

    A change of decay, damping, diffusion or modulation depth glides to its new value
    over `glideSeconds`, sample by sample, since a step in a recirculating loop's gain
    or in a delay being read is a click; the first settings after prepare or reset, and
    any after snapParameters, apply at once. While nothing glides, the chunks run on
    constants exactly as before.

    Life cycle: prepare (allocates), then per block setParameters and process.
*/
class PlateReverb
{
public:
    static constexpr double referenceRate = 29761.0;
    static constexpr int numTaps = 14;
    /** Longest chunk worked through at once; shorter where a delay is shorter. */
    static constexpr int maxChunkLength = DelayRing::spanLength;
    /** How long a changed setting takes to reach its new value. */
    static constexpr double glideSeconds = 0.05;

    /** An allpass in a branch whose delay the oscillator moves between two bounds. */
    struct ModulatedLength
    {
        float baseDelay = 1.0f, minDelay = 1.0f, maxDelay = 1.0f;
        int size = 1; // the samples it must remember: two more than the longest delay
    };

    /** Every length of the structure at the prepared rate, in samples. */
    struct Layout
    {
        std::array<int, 4> diffusers {};
        ModulatedLength tankAllpassLeft, tankAllpassRight;
        int delayLeft1 = 1, delayLeft2 = 1, delayRight1 = 1, delayRight2 = 1;
        int decayLeft = 1, decayRight = 1;
        std::array<int, numTaps> outputTaps {};
    };

    void prepare (double newSampleRate);
    void reset() noexcept;
    /** Clears the signal in the buffers and filters but lets the oscillator run on. */
    void clearSignal() noexcept;
    /** The number of samples the structure remembers: the longest a sample can stay
        inside without reaching a tap. */
    int getMemorySize() const noexcept;
    void setParameters (float decaySeconds, float damping, float diffusion,
                        float modDepth, float modRateHz) noexcept;
    /** Ends every glide in progress at its target. */
    void snapParameters() noexcept;
    bool isGliding() const noexcept
    {
        return decayGain.isGliding() || dampingCoeff.isGliding() || diffusion.isGliding() || modDepthSamples.isGliding();
    }
    void process (float* left, float* right, int numSamples) noexcept;

    /** Ties the oscillator to a timeline: from now on it stands where one started at
        sample 0 (sine 0, cosine 1) and run at the current rate would be after
        `elapsedSamples` samples, counting on with every sample processed. Its values
        are then a function of the position alone, however the blocks are cut: they
        are worked out exactly at every multiple of `anchorSpacing` and rotated on from
        there. Call after setParameters, which gives the rate. */
    void alignModulation (std::int64_t elapsedSamples) noexcept;
    /** Lets the oscillator run on freely from where it stands, as it does until aligned. */
    void releaseModulation() noexcept                  { aligned = false; }

    /** Timeline positions, in samples, at which an aligned oscillator is worked out
        exactly; no longer than the longest chunk, so a chunk meets at most one. */
    static constexpr int anchorSpacing = maxChunkLength;

    // Read-only views for tests and diagnostics. The settings are the ones last set,
    // where a glide in progress is heading.
    double getSampleRate() const noexcept        { return sampleRate; }
    float getRateScale() const noexcept          { return rateScale; }
    const Layout& getLayout() const noexcept     { return layout; }
    int getChunkLength() const noexcept          { return chunkLength; }
    float getDecayGain() const noexcept          { return decayGain.getTarget(); }
    float getDampingCoeff() const noexcept       { return dampingCoeff.getTarget(); }
    float getDiffusion() const noexcept          { return diffusion.getTarget(); }
    float getModDepthSamples() const noexcept    { return modDepthSamples.getTarget(); }
    float getLfoSin() const noexcept             { return lfoSin; }
    float getLfoCos() const noexcept             { return lfoCos; }
    float getLfoStepSin() const noexcept         { return lfoStepSin; }
    float getLfoStepCos() const noexcept         { return lfoStepCos; }

    /** A reference length scaled to the prepared rate: rounded, at least 1. */
    int scaledLength (int referenceLength) const noexcept;

private:
    using Chunk = std::array<float, maxChunkLength>;

    /** Settings as constants (`float`) for the chunk, or as one value per sample
        (`const float*`) while they glide. */
    template <typename Setting>
    void processChunk (float* left, float* right, int n) noexcept;
    void exactOscillator (std::int64_t position, float& sine, float& cosine) const noexcept;
    /** `inputGains` scales the input as it is taken in: a Setting, or nothing. */
    template <typename Setting, typename Scale>
    void runAllpass (DelayRing& line, int delay, Scale inputGains, Setting g, const float* in, float* out, int n) noexcept;
    template <typename Setting>
    void runModulatedAllpass (DelayRing& line, const ModulatedLength& length, Setting g, Setting depth,
                              const float* modulation, const float* in, float* out, int n) noexcept;
    static void sumTaps (float* __restrict out, const std::array<const float*, 7>& taps, int n) noexcept;

    double sampleRate = 44100.0;
    float rateScale = 1.0f;
    Layout layout;
    int chunkLength = 1;

    // Position of the sample being written next, shared by every line.
    std::uint32_t now = 0;

    std::array<DelayRing, 4> inputDiffusers;
    DelayRing tankAllpassLeft, tankAllpassRight;
    DelayRing tankDelayLeft1, tankDelayLeft2, tankDelayRight1, tankDelayRight2;
    DelayRing decayAllpassLeft, decayAllpassRight;

    float dampStateLeft = 0.0f, dampStateRight = 0.0f;
    float leftFeedback = 0.0f, rightFeedback = 0.0f;
    LinearGlide decayGain { 0.5f }, dampingCoeff { 1.0f }, diffusion { 0.7f }, modDepthSamples { 4.0f };
    bool snapNextSettings = true;
    float lfoSin = 0.0f, lfoCos = 1.0f;
    float lfoStepSin = 0.0f, lfoStepCos = 1.0f;
    float modRateHz = 0.0f;
    // The settings the glides' targets and the oscillator's step were last worked out from.
    float cookedDecaySeconds = 0.0f, cookedDamping = 0.0f, cookedModRateHz = 0.0f;
    bool settingsCooked = false;
    bool aligned = false;
    std::int64_t elapsed = 0; // the aligned oscillator's position at the next sample

    // Per-chunk working storage.
    Chunk diffused {}, scratch {}, sinChunk {}, cosChunk {};
    Chunk leftIn {}, rightIn {}, leftOut {}, rightOut {};
    Chunk gainChunk {}, dampingChunk {}, depthChunk {};
    Chunk diffuserGain1 {}, diffuserGain2 {}, modulatedGain {}, decayAllpassGain {};
};
