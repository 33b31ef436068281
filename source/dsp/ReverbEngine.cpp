#include "ReverbEngine.h"

#include "NearlyEqual.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ReverbEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    plate.prepare (sampleRate);

    preDelaySize = (int) (std::max (1.0, std::ceil (maxPreDelaySeconds * sampleRate)) + 1.0);
    syncedPreDelaySize = (int) (std::max (1.0, std::ceil (maxSyncedPreDelaySeconds * sampleRate)) + 1.0);
    preDelaySamples = targetPreDelaySamples = nextPreDelaySamples = 0;
    fading = false;
    // A chunk is written before it is read, so the line holds a chunk beyond its longest delay.
    preDelay.setMinimumLength (syncedPreDelaySize + PlateReverb::maxChunkLength);
    fadeLength = std::max (1, (int) std::lround (preDelayFadeSeconds * sampleRate));
    // A raised cosine: it leaves and arrives with zero slope, so back-to-back fades (a
    // sweep) join without a kink.
    fadeWeights.assign ((size_t) fadeLength, 1.0f);
    for (int k = 0; k < fadeLength; ++k)
        fadeWeights[(size_t) k] = (float) (0.5 - 0.5 * std::cos (3.141592653589793 * (double) k / (double) fadeLength));

    // A tail has died once the output has stayed below the floor, with silence coming
    // in, for longer than any sample can stay inside the reverb without reaching a tap.
    quietSamplesBeforeClearing = plate.getMemorySize() + preDelaySize;

    takeToneFiltersBack();
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    const auto toneGlideLength = (int) std::lround (toneGlideSeconds * sampleRate);
    lowCutLog.setLength (toneGlideLength);
    highCutLog.setLength (toneGlideLength);
    setToneFilterFrequencies (250.0f, 12000.0f);
    targetLowCutHz = 250.0f;
    targetHighCutHz = 12000.0f;
    lowCutLog.snapTo (std::log (limitLowCut (targetLowCutHz)));
    highCutLog.snapTo (std::log (limitHighCut (targetHighCutHz)));
    noteToneFilterTargets();
    settingsCooked = false; // the targets above, and the rate, are new

    reset();
}

void ReverbEngine::reset() noexcept
{
    plate.reset();
    preDelay.clear();
    quietSamples = 0;
    empty = true;

    takeToneFiltersBack();
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    // Nothing glides on from before; the next settings apply at once as well.
    snapParameters();
    snapNextSettings = true;
}

float ReverbEngine::limitLowCut (float hz) const noexcept
{
    return hz < 10.0f ? 10.0f : std::min (0.49f * (float) sampleRate, hz);
}

float ReverbEngine::limitHighCut (float hz) const noexcept
{
    return hz < 20.0f ? 20.0f : std::min (0.49f * (float) sampleRate, hz);
}

void ReverbEngine::applyParameters (const ReverbParams& params) noexcept
{
    // What follows depends on the settings, and on targets that only this function moves
    // after prepare; so does what the plate works out from its share. Settings that stay
    // the same to the last bit, as in most blocks, left it all as it is (setParameters).
    const auto cooked = settingsCooked;

    plate.setParameters (params.decaySeconds, params.damping, params.diffusion,
                         params.modDepth, params.modRateHz);

    if (! (cooked && emberlune::sameBits (params.preDelayQuarterNotes, cookedParams.preDelayQuarterNotes)
           && emberlune::sameBits (params.tempoBpm, cookedParams.tempoBpm)
           && emberlune::sameBits (params.preDelayMs, cookedParams.preDelayMs)))
    {
        if (params.preDelayQuarterNotes > 0.0)
        {
            // The note's length at the tempo, to the nearest sample, in double precision: a
            // whole number of samples comes out as just that.
            const auto bpm = std::isfinite (params.tempoBpm) && params.tempoBpm > 0.0 ? params.tempoBpm : 120.0;
            const auto samples = std::floor (sampleRate * 60.0 * params.preDelayQuarterNotes / bpm + 0.5);
            targetPreDelaySamples = (int) std::clamp (samples, 0.0, (double) (syncedPreDelaySize - 1));
        }
        else
        {
            const auto seconds = std::clamp (params.preDelayMs * 0.001f, 0.0f, (float) maxPreDelaySeconds);
            const auto n = (int) ((float) sampleRate * seconds);
            targetPreDelaySamples = n < 0 ? 0 : std::min (n, preDelaySize - 1);
        }
    }

    // The logarithms are only worth taking when a cutoff moved.
    if (! (cooked && emberlune::sameBits (params.lowCutHz, cookedParams.lowCutHz))
        && ! emberlune::nearlyEqual (params.lowCutHz, targetLowCutHz))
    {
        targetLowCutHz = params.lowCutHz;
        lowCutLog.setTarget (std::log (limitLowCut (targetLowCutHz)));
        noteToneFilterTargets();
    }

    if (! (cooked && emberlune::sameBits (params.highCutHz, cookedParams.highCutHz))
        && ! emberlune::nearlyEqual (params.highCutHz, targetHighCutHz))
    {
        targetHighCutHz = params.highCutHz;
        highCutLog.setTarget (std::log (limitHighCut (targetHighCutHz)));
        noteToneFilterTargets();
    }

    cookedParams = params;
    settingsCooked = true;

    if (snapNextSettings)
        snapParameters();
}

void ReverbEngine::snapParameters() noexcept
{
    plate.snapParameters();

    preDelaySamples = nextPreDelaySamples = targetPreDelaySamples;
    fading = false;

    lowCutLog.snapToTarget();
    highCutLog.snapToTarget();
    // The coefficient makers evaluate tangents: only pay for them when a cutoff moved.
    if (! toneFiltersAtTargets)
        setToneFilterFrequencies (targetLowCutHz, targetHighCutHz);

    snapNextSettings = false;
}

bool ReverbEngine::isGliding() const noexcept
{
    return plate.isGliding() || fading || preDelaySamples != targetPreDelaySamples || toneFiltersGliding();
}

void ReverbEngine::noteToneFilterTargets() noexcept
{
    toneFiltersAtTargets = emberlune::nearlyEqual (targetLowCutHz, lastLowCutHz)
                        && emberlune::nearlyEqual (targetHighCutHz, lastHighCutHz);
}

void ReverbEngine::takeToneFiltersBack() noexcept
{
    if (! toneChainHolds)
        return;

    toneChain.store (lowCutLeft, lowCutRight, highCutLeft, highCutRight);
    toneChainHolds = false;
}

ToneFilter ReverbEngine::toneFilter (int k) const noexcept
{
    const ToneFilter* const sections[4] { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight };
    auto f = *sections[k];
    if (toneChainHolds)
        f.setState (toneChain.getState (k));
    return f;
}

void ReverbEngine::setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept
{
    // The new coefficients rebuild the state from the filters' latest history.
    takeToneFiltersBack();
    lastLowCutHz = lowCutHz;
    lastHighCutHz = highCutHz;
    noteToneFilterTargets();
    ++toneUpdateCount;

    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto highPass = Coeffs::makeHighPass (sampleRate, limitLowCut (lowCutHz));
    const auto lowPass = Coeffs::makeLowPass (sampleRate, limitHighCut (highCutHz));

    lowCutLeft.setCoefficients (highPass);
    lowCutRight.setCoefficients (highPass);
    highCutLeft.setCoefficients (lowPass);
    highCutRight.setCoefficients (lowPass);
}

void ReverbEngine::crossfadePreDelay (float* out, int n) noexcept
{
    // Sample by sample, since a crossfade may end within the chunk and the next begin:
    // each reads the old and the new delay and blends them.
    for (int i = 0; i < n; ++i)
    {
        if (! fading && targetPreDelaySamples != preDelaySamples)
        {
            nextPreDelaySamples = targetPreDelaySamples;
            fadePosition = 0;
            fading = true;
        }

        const auto position = preDelayNow + (std::uint32_t) i;

        if (! fading)
        {
            out[i] = preDelay.read (position - (std::uint32_t) preDelaySamples);
        }
        else if (++fadePosition >= fadeLength)
        {
            preDelaySamples = nextPreDelaySamples;
            fading = false;
            out[i] = preDelay.read (position - (std::uint32_t) preDelaySamples);
        }
        else
        {
            const auto from = preDelay.read (position - (std::uint32_t) preDelaySamples);
            const auto to = preDelay.read (position - (std::uint32_t) nextPreDelaySamples);
            out[i] = from + (to - from) * fadeWeights[(size_t) fadePosition];
        }
    }
}

void ReverbEngine::glideToneFilters (float* left, float* right, int numSamples) noexcept
{
    takeToneFiltersBack();

    // Gliding: one sample at a time, each section exactly as the block-wise chain would
    // run it, with new coefficients for every sample (steps every few samples would be
    // heard as zipper noise). The last lands on the target's own coefficients.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = highCutLeft.processSample (lowCutLeft.processSample (left[i]));
        right[i] = highCutRight.processSample (lowCutRight.processSample (right[i]));

        lowCutLog.next();
        highCutLog.next();
        const auto low = lowCutLog.isGliding() ? std::exp (lowCutLog.getCurrent()) : targetLowCutHz;
        const auto high = highCutLog.isGliding() ? std::exp (highCutLog.getCurrent()) : targetHighCutHz;
        if (! (low == lastLowCutHz && high == lastHighCutHz))
            setToneFilterFrequencies (low, high);
    }
}

void ReverbEngine::process (const float* inLeft, const float* inRight, float* left, float* right, int numSamples) noexcept
{
    auto silentInput = true;

    // The mono sum through the predelay, a chunk at a time: the chunk goes in first, so
    // a delay shorter than the chunk (down to none) reads what was just written. Each
    // chunk of the input is read before that of the output is written, which may be
    // the same memory.
    for (int start = 0; start < numSamples; start += PlateReverb::maxChunkLength)
    {
        const auto n = std::min (PlateReverb::maxChunkLength, numSamples - start);
        const auto* inL = inLeft + start;
        const auto* inR = inRight + start;
        auto* l = left + start;
        auto* r = right + start;
        auto* m = mono.data();

        for (int i = 0; i < n; ++i)
            m[i] = (inL[i] + inR[i]) * 0.5f;

        // Whether any sample is other than zero (of either sign), from the bits: an
        // integer OR the compiler runs four lanes at a time, where the comparison
        // ran one sample at a time.
        std::uint32_t magnitudeBits = 0;
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, m + i, sizeof bits);
            magnitudeBits |= bits & 0x7fffffffu;
        }
        silentInput = silentInput && magnitudeBits == 0;

        preDelay.write (preDelayNow, m, n);

        if (fading || targetPreDelaySamples != preDelaySamples)
        {
            crossfadePreDelay (l, n);
            std::copy_n (l, n, r);
        }
        else
        {
            const auto* delayed = preDelay.span (preDelayNow - (std::uint32_t) preDelaySamples);

            for (int i = 0; i < n; ++i)
            {
                l[i] = delayed[i];
                r[i] = delayed[i];
            }
        }
        preDelayNow += (std::uint32_t) n;
    }

    empty = empty && silentInput;
    plate.process (left, right, numSamples);
    // Steady cutoffs: the whole block at once.
    if (! toneFiltersGliding())
    {
        if (! toneChainHolds)
        {
            toneChain.load (lowCutLeft, lowCutRight, highCutLeft, highCutRight);
            toneChainHolds = true;
        }

        toneChain.process (left, right, numSamples);
    }
    else
    {
        glideToneFilters (left, right, numSamples);
    }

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

    // A predelay longer than the knob's holds its last sound for longer.
    // (Never fewer than quietSamplesBeforeClearing: only past those is the rest worked out.)
    const auto quietNeeded = [this]
    {
        const auto longestDelay = std::max ({ preDelaySamples, nextPreDelaySamples, targetPreDelaySamples });
        return quietSamplesBeforeClearing + std::max (0, longestDelay + 1 - preDelaySize);
    };

    if (quietSamples >= quietSamplesBeforeClearing && quietSamples >= quietNeeded())
    {
        plate.clearSignal();
        preDelay.clear();
        takeToneFiltersBack();
        for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
            f->reset();
        quietSamples = 0;
        empty = true;
    }
}
