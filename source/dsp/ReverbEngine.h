#pragma once

#include "DelayRing.h"
#include "PlateReverb.h"
#include "ReverbParams.h"
#include "ToneFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

/** Turns a stereo block into the fully wet reverb in place: mono sum, predelay of up
    to 200 ms, the plate, then a high-pass and a low-pass per output channel. */
class ReverbEngine
{
public:
    static constexpr double maxPreDelaySeconds = 0.2;
    /** A cutoff change reaches the filters at most once in this many samples. Swapping
        the coefficients of filters whose poles sit near the unit circle (a low cut at
        20 Hz, a high cut near Nyquist) every few samples can pump them up without
        bound; with a short rest between swaps they stay at the level of their input.
        Hosts' blocks are longer than this, so automation arrives as before; only
        changes faster than this wait for the rest to end. */
    static constexpr int minSamplesBetweenToneChanges = 64;

    /** Below this level (about -400 dBFS) a tail that gets no more input is over. */
    static constexpr float tailFloor = 1.0e-20f;

    /** Sizes and clears everything for the rate. The block size is accepted for
        symmetry with the other stages; nothing here depends on it. Allocates. */
    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;
    void setParameters (const ReverbParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;
    /** Ties the plate's modulation to a timeline at this position, or lets it run on
        freely again (see PlateReverb::alignModulation). */
    void alignModulation (std::int64_t elapsedSamples) noexcept { plate.alignModulation (elapsedSamples); }
    void releaseModulation() noexcept                   { plate.releaseModulation(); }
    /** True while nothing is inside: since the last clearing (prepare, reset, or a tail
        that died away) only exact silence came in, so every delay line and filter holds
        zeros. Moving the modulation then changes nothing that can be heard. */
    bool isEmpty() const noexcept                       { return empty; }

    /** Recomputes the four tone filters' coefficients in place. */
    void setToneFilterFrequencies (float lowCutHz, float highCutHz) noexcept;

    // Read-only views for tests and diagnostics.
    const PlateReverb& getPlate() const noexcept       { return plate; }
    int getPreDelaySamples() const noexcept            { return preDelaySamples; }
    /** Samples the predelay remembers: its longest delay plus the one being written. */
    int getPreDelaySize() const noexcept               { return preDelaySize; }
    float getLastLowCutHz() const noexcept             { return lastLowCutHz; }
    float getLastHighCutHz() const noexcept            { return lastHighCutHz; }
    int getToneUpdateCount() const noexcept            { return toneUpdateCount; }
    const ToneFilter& getLowCut (int channel) const noexcept   { return channel == 0 ? lowCutLeft : lowCutRight; }
    const ToneFilter& getHighCut (int channel) const noexcept  { return channel == 0 ? highCutLeft : highCutRight; }

private:
    double sampleRate = 44100.0;
    PlateReverb plate;
    DelayRing preDelay;
    std::uint32_t preDelayNow = 0;
    int preDelaySamples = 0, preDelaySize = 1;
    std::array<float, PlateReverb::maxChunkLength> mono {};
    ToneFilter lowCutLeft, lowCutRight;   // high-pass
    ToneFilter highCutLeft, highCutRight; // low-pass
    float lastLowCutHz = -1.0f, lastHighCutHz = -1.0f;
    int samplesSinceToneChange = 0;
    int quietSamples = 0, quietSamplesBeforeClearing = 1;
    int toneUpdateCount = 0;
    bool empty = true;
};
