/*
 * Turns an input level into a linear gain by following its peak, computing a reduction in dB above
 * the threshold and smoothing it. Call prepare before setParameters, which derives the attack and
 * release coefficients from the stored sample rate.
 */
#include "ReferenceDucker.h"

#include <algorithm>
#include <cmath>

namespace
{
// Times are floored at 0.1 ms so that zero or negative times cannot divide by zero.
float smoothingCoeff (float fs, float timeMs) noexcept
{
    return std::exp (-1.0f / (fs * std::max (timeMs * 0.001f, 0.0001f)));
}
} // namespace

void ReferenceDucker::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    peakReleaseCoeff = std::exp (-1.0f / ((float) sampleRate * 0.03f));
    depthDb.setLength ((int) std::lround (0.05 * sampleRate));
    reset();
}

void ReferenceDucker::snapParameters() noexcept
{
    depthDb.snapToTarget();
    snapNextSettings = false;
}

void ReferenceDucker::reset() noexcept
{
    envelope = 0.0f;
    reductionDb = 0.0f;
    snapParameters();
    // Comes after snapParameters, which clears the flag, so that the next setParameters jumps to
    // its values.
    snapNextSettings = true;
}

void ReferenceDucker::setParameters (float newDepthDb, float newThresholdDb, float attackMs, float releaseMs) noexcept
{
    const auto fs = (float) sampleRate;

    thresholdDb = newThresholdDb;
    depthDb.setTarget (std::max (newDepthDb, 0.0f));
    thresholdGain = std::exp (thresholdDb * dbToNeper);
    attackCoeff = smoothingCoeff (fs, attackMs);
    releaseCoeff = smoothingCoeff (fs, releaseMs);

    if (snapNextSettings)
        snapParameters();
}

float ReferenceDucker::processSample (float level) noexcept
{
    envelope = std::max (envelope * peakReleaseCoeff, level);
    const auto depth = depthDb.next();

    auto target = 0.0f;

    // Only a level above the threshold costs a logarithm.
    if (envelope > thresholdGain)
    {
        const auto overDb = std::log (envelope) * neperToDb - thresholdDb;
        // With a depth of 24 dB, a level 12 dB over the threshold asks for 12 dB of reduction.
        target = std::min (overDb / 24.0f, 1.0f) * depth;
    }

    const auto coeff = target > reductionDb ? attackCoeff : releaseCoeff;
    reductionDb = (reductionDb - target) * coeff + target;

    if (reductionDb < 0.001f)
    {
        // Clear the state only when no reduction is wanted. With a slow attack, steps below 0.001
        // dB would otherwise be wiped each sample and never build up.
        if (target <= 0.0f)
            reductionDb = 0.0f;

        return 1.0f;
    }

    return std::exp (-reductionDb * dbToNeper);
}
