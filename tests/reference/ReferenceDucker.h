#pragma once

#include "dsp/LinearGlide.h"

/** The ducker exactly as first written, with the C library's logarithm and exponential;
    the reference for Ducker, which computes them itself.

    Gain computer for ducking the reverb under the dry input: a peak follower with
    instant attack and a 30 ms release, a reduction that grows linearly in dB from 0
    at the threshold to the full depth 24 dB above it, smoothed with separate attack
    and release times. One gain per sample, 1.0 exactly while nothing is reduced. A new
    depth glides there sample by sample, but for the first after prepare or reset and
    any after snapParameters. */
class ReferenceDucker
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float newDepthDb, float newThresholdDb, float attackMs, float releaseMs) noexcept;
    void snapParameters() noexcept;
    float processSample (float level) noexcept;

    // Read-only views for tests and diagnostics.
    float getDepthDb() const noexcept          { return depthDb.getTarget(); }
    float getThresholdDb() const noexcept      { return thresholdDb; }
    float getThresholdGain() const noexcept    { return thresholdGain; }
    float getAttackCoeff() const noexcept      { return attackCoeff; }
    float getReleaseCoeff() const noexcept     { return releaseCoeff; }
    float getPeakReleaseCoeff() const noexcept { return peakReleaseCoeff; }
    float getEnvelope() const noexcept         { return envelope; }
    float getReductionDb() const noexcept      { return reductionDb; }

    /** Natural-log units per dB: exp (x * dbToNeper) == 10^(x / 20). */
    static constexpr float dbToNeper = 0.11512925f;
    /** dB per natural-log unit. */
    static constexpr float neperToDb = 8.685889f;

private:
    double sampleRate = 44100.0;
    LinearGlide depthDb { 24.0f };
    bool snapNextSettings = true;
    float thresholdDb = -40.0f;
    float thresholdGain = 0.01f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float peakReleaseCoeff = 0.0f;
    float envelope = 0.0f;
    float reductionDb = 0.0f;
};
