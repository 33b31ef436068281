#pragma once

#include "DelayRing.h"
#include "LinearGlide.h"
#include "PlateReverb.h"
#include "ReverbParams.h"
#include "ToneFilter.h"
#include "ToneFilterChain.h"

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define EMBERLUNE_ENGINE_SSE2 1
#else
 #define EMBERLUNE_ENGINE_SSE2 0
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

/** Turns a stereo block into the fully wet reverb in place: mono sum, predelay of up
    to 200 ms (up to `maxSyncedPreDelaySeconds` when it follows a tempo), the plate,
    then a high-pass and a low-pass per output channel.

    Settings move without clicks: the plate glides its own (see PlateReverb); a new
    predelay crossfades from the old delay to the new one over `preDelayFadeSeconds`,
    so the reverb is delayed differently but never bends in pitch; and the cutoffs glide
    on a logarithmic scale over `toneGlideSeconds`, the filters taking new coefficients
    at every sample while they do. The first settings after prepare or reset, and
    any after snapParameters, apply at once. While nothing moves the engine runs on
    constants exactly as it would without any of this. */
class ReverbEngine
{
public:
    static constexpr double maxPreDelaySeconds = 0.2;
    /** The longest predelay in time with a tempo: a quarter note down to 30 BPM. */
    static constexpr double maxSyncedPreDelaySeconds = 2.0;
    static constexpr double preDelayFadeSeconds = 0.02;
    static constexpr double toneGlideSeconds = 0.05;

    /** Below this level (about -400 dBFS) a tail that gets no more input is over. */
    static constexpr float tailFloor = 1.0e-20f;

    /** Sizes and clears everything for the rate. The block size is accepted for
        symmetry with the other stages; nothing here depends on it. Allocates. */
    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;
    void setParameters (const ReverbParams& params) noexcept
    {
        // Mostly the settings are the last block's to the last bit, which changes
        // nothing: that alone is checked here, where it costs no call. (The struct is
        // compared whole, which it can be as long as it is made of its fields alone,
        // with no padding between them.)
        if (settingsCooked && ! snapNextSettings && sameSettings (params, cookedParams))
            return;

        applyParameters (params);
    }
    /** Ends every glide and crossfade in progress at its target. */
    void snapParameters() noexcept;
    bool isGliding() const noexcept;
    /** The reverb of the input into the output; each output may be its input (in place). */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;
    void process (float* left, float* right, int numSamples) noexcept { process (left, right, left, right, numSamples); }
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
    /** The delay the predelay reads at (while it crossfades, the one it leaves). */
    int getPreDelaySamples() const noexcept            { return preDelaySamples; }
    /** Samples the predelay remembers at the knob's longest delay, plus the one being
        written. */
    int getPreDelaySize() const noexcept               { return preDelaySize; }
    /** The same for a predelay in time with a tempo. */
    int getSyncedPreDelaySize() const noexcept         { return syncedPreDelaySize; }
    float getLastLowCutHz() const noexcept             { return lastLowCutHz; }
    float getLastHighCutHz() const noexcept            { return lastHighCutHz; }
    int getToneUpdateCount() const noexcept            { return toneUpdateCount; }
    ToneFilter getLowCut (int channel) const noexcept   { return toneFilter (channel == 0 ? 0 : 1); }
    ToneFilter getHighCut (int channel) const noexcept  { return toneFilter (channel == 0 ? 2 : 3); }

private:
    /** Every field the same bit for bit: the struct compared whole, which it can be as
        long as it is made of its fields alone, with no padding between them. */
    static bool sameSettings (const ReverbParams& a, const ReverbParams& b) noexcept
    {
        static_assert (sizeof (ReverbParams) == 8 * sizeof (float) + 2 * sizeof (double) && sizeof (ReverbParams) == 48);
       #if EMBERLUNE_ENGINE_SSE2
        // In three loads a side, where the library's comparison took five.
        const auto* x = reinterpret_cast<const unsigned char*> (&a);
        const auto* y = reinterpret_cast<const unsigned char*> (&b);
        const auto load = [] (const unsigned char* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
        const auto same = _mm_and_si128 (_mm_and_si128 (_mm_cmpeq_epi32 (load (x), load (y)),
                                                        _mm_cmpeq_epi32 (load (x + 16), load (y + 16))),
                                         _mm_cmpeq_epi32 (load (x + 32), load (y + 32)));
        return _mm_movemask_epi8 (same) == 0xffff;
       #else
        return std::memcmp (&a, &b, sizeof (ReverbParams)) == 0;
       #endif
    }

    void applyParameters (const ReverbParams& params) noexcept;
    void crossfadePreDelay (float* out, int n) noexcept;
    /** The tone filters while a cutoff glides: sample by sample, new coefficients at each. */
    void glideToneFilters (float* left, float* right, int numSamples) noexcept;
    /** Before the filters themselves are run or changed: they take back the state the
        chain ran them to, if it holds them. */
    void takeToneFiltersBack() noexcept;
    /** Section k as it stands (low cut left, low cut right, high cut left, high cut right). */
    ToneFilter toneFilter (int k) const noexcept;
    /** A cutoff glides, or its filters do not yet hold its target. */
    bool toneFiltersGliding() const noexcept
    {
        return lowCutLog.isGliding() || highCutLog.isGliding() || ! toneFiltersAtTargets;
    }
    /** Notes whether the filters hold the targets, after either moved. */
    void noteToneFilterTargets() noexcept;
    /** The cutoffs as they are applied: within the range the filters allow. */
    float limitLowCut (float hz) const noexcept;
    float limitHighCut (float hz) const noexcept;

    double sampleRate = 44100.0;
    PlateReverb plate;
    DelayRing preDelay;
    std::uint32_t preDelayNow = 0;
    int preDelaySamples = 0, preDelaySize = 1, syncedPreDelaySize = 1;
    // The crossfade: towards nextPreDelaySamples, at step fadePosition of fadeLength;
    // targetPreDelaySamples is where the next one goes once this one is over.
    int targetPreDelaySamples = 0, nextPreDelaySamples = 0;
    int fadePosition = 0, fadeLength = 1;
    std::vector<float> fadeWeights = std::vector<float> (1, 1.0f); // the new delay's share, by step
    bool fading = false;
    std::array<float, PlateReverb::maxChunkLength> mono {};
    ToneFilter lowCutLeft, lowCutRight;   // high-pass
    ToneFilter highCutLeft, highCutRight; // low-pass
    // While the cutoffs stand still the chain runs the four filters block after block,
    // holding their state itself.
    ToneFilterChain toneChain;
    bool toneChainHolds = false;
    float lastLowCutHz = -1.0f, lastHighCutHz = -1.0f;       // what the filters hold
    float targetLowCutHz = -1.0f, targetHighCutHz = -1.0f;   // where they glide to
    // Whether the filters hold the targets (up to rounding), kept up to date by every
    // change of either rather than compared every block.
    bool toneFiltersAtTargets = true;
    LinearGlide lowCutLog, highCutLog; // natural logarithms of the cutoffs in Hz
    int quietSamples = 0, quietSamplesBeforeClearing = 1;
    int toneUpdateCount = 0;
    bool empty = true;
    bool snapNextSettings = true;
    // The settings the predelay's target and the cutoffs' targets were last worked out
    // from (the plate keeps its own).
    ReverbParams cookedParams;
    bool settingsCooked = false;
};
