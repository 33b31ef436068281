#pragma once

#include "FixedDelay.h"
#include "ReferencePlateReverb.h"
#include "dsp/LinearGlide.h"
#include "dsp/ReverbParams.h"
#include "dsp/ToneFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

/** The engine written one sample at a time; the reference for ReverbEngine's
    block-wise code.

    Turns a stereo block into the fully wet reverb in place: mono sum, predelay of up
    to 200 ms (or a note value's length at a tempo), the plate, then a high-pass and a low-pass per output channel. A new
    predelay crossfades from the old delay to the new one; the cutoffs glide on a
    logarithmic scale, the filters taking new coefficients at every sample. */
class ReferenceReverbEngine
{
public:
    static constexpr double maxPreDelaySeconds = 0.2;

    /** Below this level (about -400 dBFS) a tail that gets no more input is over. */
    static constexpr float tailFloor = 1.0e-20f;

    /** Sizes and clears everything for the rate. The block size is accepted for
        symmetry with the other stages; nothing here depends on it. Allocates. */
    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;
    void setParameters (const ReverbParams& params) noexcept;
    void snapParameters() noexcept;
    /** True while nothing is inside: since the last clearing only exact silence came in. */
    bool isEmpty() const noexcept                      { return empty; }
    void process (float* left, float* right, int numSamples) noexcept;

    /** Recomputes the four tone filters' coefficients in place. */
    void setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept;

    // Read-only views for tests and diagnostics.
    const ReferencePlateReverb& getPlate() const noexcept       { return plate; }
    const FixedDelay& getPreDelay() const noexcept     { return preDelay; }
    float getLastLowCutHz() const noexcept             { return lastLowCutHz; }
    float getLastHighCutHz() const noexcept            { return lastHighCutHz; }
    int getToneUpdateCount() const noexcept            { return toneUpdateCount; }
    const ToneFilter& getLowCut (int channel) const noexcept   { return channel == 0 ? lowCutLeft : lowCutRight; }
    const ToneFilter& getHighCut (int channel) const noexcept  { return channel == 0 ? highCutLeft : highCutRight; }

private:
    float limitLowCut (float hz) const noexcept  { return hz < 10.0f ? 10.0f : std::min (0.49f * (float) sampleRate, hz); }
    float limitHighCut (float hz) const noexcept { return hz < 20.0f ? 20.0f : std::min (0.49f * (float) sampleRate, hz); }

    double sampleRate = 44100.0;
    ReferencePlateReverb plate;
    FixedDelay preDelay;
    int knobPreDelaySize = 1;
    int targetPreDelaySamples = 0, nextPreDelaySamples = 0, fadePosition = 0, fadeLength = 1;
    bool fading = false;
    ToneFilter lowCutLeft, lowCutRight;   // high-pass
    ToneFilter highCutLeft, highCutRight; // low-pass
    float lastLowCutHz = -1.0f, lastHighCutHz = -1.0f;
    float targetLowCutHz = -1.0f, targetHighCutHz = -1.0f;
    LinearGlide lowCutLog, highCutLog;
    int quietSamples = 0, quietSamplesBeforeClearing = 1;
    int toneUpdateCount = 0;
    bool empty = true;
    bool snapNextSettings = true;
};
