#pragma once

#include "LinearGlide.h"
#include "SameBits.h"

#include <array>

/** Gain computer for ducking the reverb under the dry input: a peak follower with
    instant attack and a 30 ms release, a reduction that grows linearly in dB from 0
    at the threshold to the full depth 24 dB above it, smoothed with separate attack
    and release times. One gain per sample, 1.0 exactly while nothing is reduced.

    A new depth glides there over `depthGlideSeconds` (a jump while the reverb is held
    down would step its level at once); the first after prepare or reset, and any after
    snapParameters, applies at once. */
class Ducker
{
public:
    static constexpr double depthGlideSeconds = 0.05;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float newDepthDb, float newThresholdDb, float attackMs, float releaseMs) noexcept
    {
        // Mostly the settings are the last block's to the last bit, which changes
        // nothing: that alone is checked here, where it costs no call.
        if (coefficientsCooked && ! snapNextSettings && emberlune::sameBits (newDepthDb, cookedDepthDb)
            && emberlune::sameBits (newThresholdDb, cookedThresholdDb) && emberlune::sameBits (attackMs, cookedAttackMs)
            && emberlune::sameBits (releaseMs, cookedReleaseMs))
            return;

        applyParameters (newDepthDb, newThresholdDb, attackMs, releaseMs);
    }
    /** Ends a depth glide in progress at its target. */
    void snapParameters() noexcept;
    bool isGliding() const noexcept           { return depthDb.isGliding(); }
    float processSample (float level) noexcept;
    /** Turns a block of levels into gains in place: exactly what processSample gives
        for each level in turn, computed in passes so that only the two recursive
        smoothers run one sample at a time. */
    void process (float* levelsInGainsOut, int numSamples) noexcept;
    /** The same, except that where the gains would all be exactly 1 (nothing reduced
        and nothing to reduce) none are written, and true is returned: a caller that
        knows the gains are all 1 needs no block of them. The levels are then left as
        the peak follower made them. */
    bool processUnlessUnity (float* levelsInGainsOut, int numSamples) noexcept;

    // Read-only views for tests and diagnostics. The depth is the one last set, where a
    // glide in progress is heading.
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
    static constexpr int glideChunkLength = 256;

    void applyParameters (float newDepthDb, float newThresholdDb, float attackMs, float releaseMs) noexcept;
    /** From the peak follower's levels to gains, where something is or may be reduced:
        apart from the follower, whose short loop mostly ends the block on its own. */
    void reduce (float* levelsInGainsOut, int numSamples) noexcept;

    double sampleRate = 44100.0;
    LinearGlide depthDb { 24.0f };
    bool snapNextSettings = true;
    std::array<float, glideChunkLength> depthChunk {};
    float thresholdDb = -40.0f;
    float thresholdGain = 0.01f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float peakReleaseCoeff = 0.0f;
    float envelope = 0.0f;
    float reductionDb = 0.0f;
    // The settings last given, which the threshold's gain and the two coefficients were
    // worked out from.
    float cookedDepthDb = 0.0f, cookedThresholdDb = 0.0f, cookedAttackMs = 0.0f, cookedReleaseMs = 0.0f;
    bool coefficientsCooked = false;
};
