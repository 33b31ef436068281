#include "ReverbEngine.h"

#include "NearlyEqual.h"

#include <algorithm>
#include <cmath>

void ReverbEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    plate.prepare (sampleRate);

    const auto preDelaySize = std::max (1.0, std::ceil (maxPreDelaySeconds * sampleRate)) + 1.0;
    preDelay.setSize ((int) preDelaySize, 0);

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    setToneFilterFrequencies (250.0f, 12000.0f);

    plate.reset();
    preDelay.clear();

    // The filters were built first-order; resetting them now that they hold
    // second-order coefficients sizes their state here rather than on the audio thread.
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
}

void ReverbEngine::reset() noexcept
{
    plate.reset();
    preDelay.clear();

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
}

void ReverbEngine::setParameters (const ReverbParams& params) noexcept
{
    plate.setParameters (params.decaySeconds, params.damping, params.diffusion,
                         params.modDepth, params.modRateHz);

    const auto seconds = std::clamp (params.preDelayMs * 0.001f, 0.0f, (float) maxPreDelaySeconds);
    const auto n = (int) ((float) sampleRate * seconds);
    preDelay.delaySamples = n < 0 ? 0 : std::min (n, preDelay.size - 1);

    // The coefficient makers evaluate tangents: only pay for them when a cutoff moved.
    if (! emberlune::nearlyEqual (params.lowCutHz, lastLowCutHz)
        || ! emberlune::nearlyEqual (params.highCutHz, lastHighCutHz))
        setToneFilterFrequencies (params.lowCutHz, params.highCutHz);
}

void ReverbEngine::setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept
{
    lastLowCutHz = lowCutHz;
    lastHighCutHz = highCutHz;
    ++toneUpdateCount;

    const auto limit = 0.49f * (float) sampleRate;
    const auto lc = lowCutHz < 10.0f ? 10.0f : std::min (limit, lowCutHz);
    const auto hc = highCutHz < 20.0f ? 20.0f : std::min (limit, highCutHz);

    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto highPass = Coeffs::makeHighPass (sampleRate, lc);
    const auto lowPass = Coeffs::makeLowPass (sampleRate, hc);

    // Assigning into the existing coefficient objects keeps their storage (and the
    // filters' state), so nothing allocates once the order has settled.
    *lowCutLeft.coefficients = highPass;
    *lowCutRight.coefficients = highPass;
    *highCutLeft.coefficients = lowPass;
    *highCutRight.coefficients = lowPass;
}

void ReverbEngine::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto y = preDelay.process ((left[i] + right[i]) * 0.5f);
        left[i] = y;
        right[i] = y;
    }

    plate.process (left, right, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = highCutLeft.processSample (lowCutLeft.processSample (left[i]));
        right[i] = highCutRight.processSample (lowCutRight.processSample (right[i]));
    }
}

const juce::dsp::IIR::Coefficients<float>& ReverbEngine::getLowCutCoefficients (int channel) const noexcept
{
    return *(channel == 0 ? lowCutLeft : lowCutRight).coefficients;
}

const juce::dsp::IIR::Coefficients<float>& ReverbEngine::getHighCutCoefficients (int channel) const noexcept
{
    return *(channel == 0 ? highCutLeft : highCutRight).coefficients;
}
