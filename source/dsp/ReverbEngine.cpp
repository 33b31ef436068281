#include "ReverbEngine.h"

#include "NearlyEqual.h"
#include "ToneFilterChain.h"

#include <algorithm>
#include <cmath>

void ReverbEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    plate.prepare (sampleRate);

    preDelaySize = (int) (std::max (1.0, std::ceil (maxPreDelaySeconds * sampleRate)) + 1.0);
    preDelaySamples = 0;
    // A chunk is written before it is read, so the line holds a chunk beyond its longest delay.
    preDelay.setMinimumLength (preDelaySize + PlateReverb::maxChunkLength);

    // A tail has died once the output has stayed below the floor, with silence coming
    // in, for longer than any sample can stay inside the reverb without reaching a tap.
    quietSamplesBeforeClearing = plate.getMemorySize() + preDelaySize;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    setToneFilterFrequencies (250.0f, 12000.0f);
    samplesSinceToneChange = minSamplesBetweenToneChanges;

    reset();
}

void ReverbEngine::reset() noexcept
{
    plate.reset();
    preDelay.clear();
    quietSamples = 0;
    empty = true;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
}

void ReverbEngine::setParameters (const ReverbParams& params) noexcept
{
    plate.setParameters (params.decaySeconds, params.damping, params.diffusion,
                         params.modDepth, params.modRateHz);

    const auto seconds = std::clamp (params.preDelayMs * 0.001f, 0.0f, (float) maxPreDelaySeconds);
    const auto n = (int) ((float) sampleRate * seconds);
    preDelaySamples = n < 0 ? 0 : std::min (n, preDelaySize - 1);

    // The coefficient makers evaluate tangents: only pay for them when a cutoff moved.
    if ((! emberlune::nearlyEqual (params.lowCutHz, lastLowCutHz)
         || ! emberlune::nearlyEqual (params.highCutHz, lastHighCutHz))
        && samplesSinceToneChange >= minSamplesBetweenToneChanges)
        setToneFilterFrequencies (params.lowCutHz, params.highCutHz);
}

void ReverbEngine::setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept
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

void ReverbEngine::process (float* left, float* right, int numSamples) noexcept
{
    auto silentInput = true;

    // The mono sum through the predelay, a chunk at a time: the chunk goes in first, so
    // a delay shorter than the chunk (down to none) reads what was just written.
    for (int start = 0; start < numSamples; start += PlateReverb::maxChunkLength)
    {
        const auto n = std::min (PlateReverb::maxChunkLength, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;
        auto* m = mono.data();

        for (int i = 0; i < n; ++i)
            m[i] = (l[i] + r[i]) * 0.5f;

        auto nonZero = false;
        for (int i = 0; i < n; ++i)
            nonZero |= m[i] != 0.0f;
        silentInput = silentInput && ! nonZero;

        preDelay.write (preDelayNow, m, n);
        const auto* delayed = preDelay.span (preDelayNow - (std::uint32_t) preDelaySamples);

        for (int i = 0; i < n; ++i)
        {
            l[i] = delayed[i];
            r[i] = delayed[i];
        }
        preDelayNow += (std::uint32_t) n;
    }

    empty = empty && silentInput;
    plate.process (left, right, numSamples);
    samplesSinceToneChange = std::min (samplesSinceToneChange + std::max (numSamples, 0), minSamplesBetweenToneChanges);

    processToneFilterChain (lowCutLeft, lowCutRight, highCutLeft, highCutRight, left, right, numSamples);

    // Only a silent input can end a tail, so only then is the output's level needed.
    auto peak = 0.0f;

    if (silentInput)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));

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
        empty = true;
    }
}
