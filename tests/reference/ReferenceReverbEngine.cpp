/*
 * Runs a block through the reverb in two passes that use the caller's buffers as working space:
 * the first writes the delayed mono sum into both channels, the plate then processes the whole
 * block, and the second applies the tone filters and measures the peak. setParameters just records
 * targets; process moves towards them by a predelay crossfade and by cutoff glides, unless
 * snapParameters has jumped there first. The silence counter and the empty flag carry over from
 * block to block and decide when a dead tail is wiped.
 */
#include "ReferenceReverbEngine.h"

#include "dsp/NearlyEqual.h"
#include "dsp/ReverbEngine.h"

#include <algorithm>
#include <cmath>

void ReferenceReverbEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    plate.prepare (sampleRate);

    // One slot more than the longest delay: at 48 kHz 0.2 s is 9600 samples, so the size is 9601.
    // It limits the knob's delay, while the buffer itself is sized for synced note values.
    knobPreDelaySize = (int) (std::max (1.0, std::ceil (maxPreDelaySeconds * sampleRate)) + 1.0);
    const auto syncedSize = std::max (1.0, std::ceil (ReverbEngine::maxSyncedPreDelaySeconds * sampleRate)) + 1.0;
    preDelay.setSize ((int) syncedSize, 0);
    targetPreDelaySamples = nextPreDelaySamples = 0;
    fading = false;
    fadeLength = std::max (1, (int) std::lround (0.02 * sampleRate));

    // A tail has died once the output has stayed below the floor, with silence coming
    // in, for longer than any sample can stay inside the reverb without reaching a tap.
    quietSamplesBeforeClearing = plate.getMemorySize() + knobPreDelaySize;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    const auto toneGlideLength = (int) std::lround (ReverbEngine::toneGlideSeconds * sampleRate);
    lowCutLog.setLength (toneGlideLength);
    highCutLog.setLength (toneGlideLength);
    // Sets the last-used cutoffs to the same values as the targets below, so the snap inside reset
    // finds nothing to recompute.
    setToneFilterFrequencies (250.0f, 12000.0f);
    targetLowCutHz = 250.0f;
    targetHighCutHz = 12000.0f;
    lowCutLog.snapTo (std::log (limitLowCut (targetLowCutHz)));
    highCutLog.snapTo (std::log (limitHighCut (targetHighCutHz)));

    reset();
}

void ReferenceReverbEngine::reset() noexcept
{
    plate.reset();
    preDelay.clear();
    quietSamples = 0;
    empty = true;

    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();

    snapParameters();
    // Must follow snapParameters, which clears this flag; the next setParameters then jumps to its
    // values.
    snapNextSettings = true;
}

void ReferenceReverbEngine::setParameters (const ReverbParams& params) noexcept
{
    plate.setParameters (params.decaySeconds, params.damping, params.diffusion,
                         params.modDepth, params.modRateHz);

    if (params.preDelayQuarterNotes > 0.0)
    {
        // The note's exact length in samples, rounded to the nearest.
        const auto bpm = std::isfinite (params.tempoBpm) && params.tempoBpm > 0.0 ? params.tempoBpm : 120.0;
        // An eighth note (0.5 quarters) at 120 BPM and 48 kHz gives 48000 * 60 * 0.5 / 120 = 12000
        // samples.
        const auto samples = std::round (sampleRate * 60.0 * params.preDelayQuarterNotes / bpm);
        // Clamped while still a double, so a very long note cannot overflow the conversion to int.
        targetPreDelaySamples = (int) std::clamp (samples, 0.0, (double) (preDelay.size - 1));
    }
    else
    {
        const auto seconds = std::clamp (params.preDelayMs * 0.001f, 0.0f, (float) maxPreDelaySeconds);
        // The knob's delay is cut down to whole samples, whereas a note's length is rounded.
        const auto n = (int) ((float) sampleRate * seconds);
        targetPreDelaySamples = n < 0 ? 0 : std::min (n, knobPreDelaySize - 1);
    }

    // Compared with the last request, not with the gliding value, so repeating a setting in each
    // block leaves a running glide alone.
    if (! emberlune::nearlyEqual (params.lowCutHz, targetLowCutHz))
    {
        targetLowCutHz = params.lowCutHz;
        lowCutLog.setTarget (std::log (limitLowCut (targetLowCutHz)));
    }

    if (! emberlune::nearlyEqual (params.highCutHz, targetHighCutHz))
    {
        targetHighCutHz = params.highCutHz;
        highCutLog.setTarget (std::log (limitHighCut (targetHighCutHz)));
    }

    if (snapNextSettings)
        snapParameters();
}

void ReferenceReverbEngine::snapParameters() noexcept
{
    plate.snapParameters();
    // With the three delays equal and no fade running, process has no reason to start a crossfade.
    preDelay.delaySamples = nextPreDelaySamples = targetPreDelaySamples;
    fading = false;
    lowCutLog.snapToTarget();
    highCutLog.snapToTarget();
    // Skips the coefficient calculation when the filters already stand at the targets.
    if (! emberlune::nearlyEqual (targetLowCutHz, lastLowCutHz) || ! emberlune::nearlyEqual (targetHighCutHz, lastHighCutHz))
        setToneFilterFrequencies (targetLowCutHz, targetHighCutHz);
    snapNextSettings = false;
}

void ReferenceReverbEngine::setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept
{
    lastLowCutHz = lowCutHz;
    lastHighCutHz = highCutHz;
    ++toneUpdateCount;

    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto highPass = Coeffs::makeHighPass (sampleRate, limitLowCut (lowCutHz));
    const auto lowPass = Coeffs::makeLowPass (sampleRate, limitHighCut (highCutHz));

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

        // A target that changes during a fade waits: the running fade ends at the delay it began
        // with, and the next sample starts a new one.
        if (! fading && targetPreDelaySamples != preDelay.delaySamples)
        {
            nextPreDelaySamples = targetPreDelaySamples;
            fadePosition = 0;
            fading = true;
        }

        auto y = preDelay.process (m);

        if (fading)
        {
            if (++fadePosition >= fadeLength)
            {
                preDelay.delaySamples = nextPreDelaySamples;
                fading = false;
                // The fade's last sample is read at the new delay alone, as if the weight had
                // reached 1.
                y = preDelay.tap (preDelay.delaySamples);
            }
            else
            {
                // Raised-cosine weight of the new delay, flat at both ends: with a fade of 960
                // samples it is about 0.146 at position 240 and 0.5 at 480.
                const auto w = (float) (0.5 - 0.5 * std::cos (3.141592653589793 * (double) fadePosition / (double) fadeLength));
                y = y + (preDelay.tap (nextPreDelaySamples) - y) * w;
            }
        }

        left[i] = y;
        right[i] = y;
    }

    // Silence can keep the engine empty but cannot make it so; that takes a clearing.
    empty = empty && silentInput;
    plate.process (left, right, numSamples);

    // Decided once per block. The comparisons with the last-used cutoffs also catch filters that
    // have not reached their targets though both glides are over.
    const auto toneGliding = lowCutLog.isGliding() || highCutLog.isGliding()
                          || ! emberlune::nearlyEqual (targetLowCutHz, lastLowCutHz)
                          || ! emberlune::nearlyEqual (targetHighCutHz, lastHighCutHz);

    // Only a silent input can end a tail, so only then is the output's level needed.
    auto peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = highCutLeft.processSample (lowCutLeft.processSample (left[i]));
        right[i] = highCutRight.processSample (lowCutRight.processSample (right[i]));
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));

        if (toneGliding)
        {
            lowCutLog.next();
            highCutLog.next();
            // At the end of a glide the target itself is used, because exp (log (x)) may miss x by
            // a rounding error.
            const auto low = lowCutLog.isGliding() ? std::exp (lowCutLog.getCurrent()) : targetLowCutHz;
            const auto high = highCutLog.isGliding() ? std::exp (highCutLog.getCurrent()) : targetHighCutHz;
            if (! (low == lastLowCutHz && high == lastHighCutHz))
                setToneFilterFrequencies (low, high);
        }
    }

    // Left alone, a decaying tail takes half a minute to sink from full scale to the
    // smallest float at the slowest modes' rate. Far below anything audible, clear it:
    // from then on silence in gives exact zeros out, as a host's silence detection
    // expects.
    quietSamples = silentInput && peak < tailFloor ? quietSamples + numSamples : 0;

    // A predelay past the knob's longest keeps its last sound for that much longer.
    const auto longest = std::max ({ preDelay.delaySamples, nextPreDelaySamples, targetPreDelaySamples });
    // At 48 kHz the knob's size is 9601, so a delay of 24000 samples adds 24000 + 1 - 9601 = 14400
    // to the wait.
    if (quietSamples >= quietSamplesBeforeClearing + std::max (0, longest + 1 - knobPreDelaySize))
    {
        // clearSignal instead of reset lets the modulation oscillator run on and leaves the
        // settings where they are.
        plate.clearSignal();
        preDelay.clear();
        for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
            f->reset();
        quietSamples = 0;
        empty = true;
    }
}
