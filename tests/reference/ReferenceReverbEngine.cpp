#include "ReferenceReverbEngine.h"

#include "dsp/NearlyEqual.h"

#include <algorithm>
#include <cmath>

void ReferenceReverbEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    plate.prepare (sampleRate);

    const auto preDelaySize = std::max (1.0, std::ceil (maxPreDelaySeconds * sampleRate)) + 1.0;
    preDelay.setSize ((int) preDelaySize, 0);

    // A tail has died once the output has stayed below the floor, with silence coming
    // in, for longer than any sample can stay inside the reverb without reaching a tap.
    quietSamplesBeforeClearing = plate.getMemorySize() + preDelay.size;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    setToneFilterFrequencies (250.0f, 12000.0f);
    samplesSinceToneChange = minSamplesBetweenToneChanges;

    reset();
}

void ReferenceReverbEngine::reset() noexcept
{
    plate.reset();
    preDelay.clear();
    quietSamples = 0;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
}

void ReferenceReverbEngine::setParameters (const ReverbParams& params) noexcept
{
    plate.setParameters (params.decaySeconds, params.damping, params.diffusion,
                         params.modDepth, params.modRateHz);

    const auto seconds = std::clamp (params.preDelayMs * 0.001f, 0.0f, (float) maxPreDelaySeconds);
    const auto n = (int) ((float) sampleRate * seconds);
    preDelay.delaySamples = n < 0 ? 0 : std::min (n, preDelay.size - 1);

    // The coefficient makers evaluate tangents: only pay for them when a cutoff moved.
    if ((! emberlune::nearlyEqual (params.lowCutHz, lastLowCutHz)
         || ! emberlune::nearlyEqual (params.highCutHz, lastHighCutHz))
        && samplesSinceToneChange >= minSamplesBetweenToneChanges)
        setToneFilterFrequencies (params.lowCutHz, params.highCutHz);
}

void ReferenceReverbEngine::setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept
{
    lastLowCutHz = lowCutHz;
    lastHighCutHz = highCutHz;
    samplesSinceToneChange = 0;
    ++toneUpdateCount;

    const auto limit = 0.49f * (float) sampleRate;
    const auto lc = lowCutHz < 10.0f ? 10.0f : std::min (limit, lowCutHz);
    const auto hc = highCutHz < 20.0f ? 20.0f : std::min (limit, highCutHz);

    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto highPass = Coeffs::makeHighPass (sampleRate, lc);
    const auto lowPass = Coeffs::makeLowPass (sampleRate, hc);

    lowCutLeft.setCoefficients (highPass);
    lowCutRight.setCoefficients (highPass);
    highCutLeft.setCoefficients (lowPass);
    highCutRight.setCoefficients (lowPass);
}

void ReferenceReverbEngine::process (float* left, float* right, int numSamples) noexcept
{
    auto silentInput = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = (left[i] + right[i]) * 0.5f;
        silentInput = silentInput && m == 0.0f;
        const auto y = preDelay.process (m);
        left[i] = y;
        right[i] = y;
    }

    plate.process (left, right, numSamples);
    samplesSinceToneChange = std::min (samplesSinceToneChange + std::max (numSamples, 0), minSamplesBetweenToneChanges);

    auto peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = highCutLeft.processSample (lowCutLeft.processSample (left[i]));
        right[i] = highCutRight.processSample (lowCutRight.processSample (right[i]));
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    }

    // Left alone, a decaying tail takes half a minute to sink from full scale to the
    // smallest float at the slowest modes' rate. Far below anything audible, clear it:
    // from then on silence in gives exact zeros out, as a host's silence detection
    // expects.
    quietSamples = silentInput && peak < tailFloor ? quietSamples + numSamples : 0;

    if (quietSamples >= quietSamplesBeforeClearing)
    {
        plate.clearSignal();
        preDelay.clear();
        for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
            f->reset();
        quietSamples = 0;
    }
}
