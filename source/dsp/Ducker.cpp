#include "Ducker.h"

#include "ExpLog.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>

// Where the toolchain can pick a function's variant by processor at load time, the two
// vector passes get a second build for AVX2, which does twice the double-precision
// work per instruction. Both builds perform the same IEEE operations (no fused
// multiply-adds), so they give the same results.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(__clang__)
 #define EMBERLUNE_WITH_AVX2_VARIANT __attribute__ ((target_clones ("avx2", "default")))
#else
 #define EMBERLUNE_WITH_AVX2_VARIANT
#endif

namespace
{
using emberlune::select;

// The logarithm is taken everywhere and used only above the threshold; the choices
// are made by masking (`select`) so that the loop has no branches and compiles to
// vector code. The arithmetic is processSample's: min (overDb / 24, 1) * depth.
EMBERLUNE_WITH_AVX2_VARIANT void levelsToTargets (float* data, int n, float thresholdGain, float thresholdDb, float depthDb) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto level = data[i];
        const auto overDb = emberlune::logOf (level) * Ducker::neperToDb - thresholdDb;
        const auto fraction = overDb / 24.0f;
        const auto target = select (1.0f < fraction, 1.0f, fraction) * depthDb;
        data[i] = select (level > thresholdGain, target, 0.0f);
    }
}

/** The same with the depth gliding: one depth per sample. */
EMBERLUNE_WITH_AVX2_VARIANT void levelsToGlidingTargets (float* data, int n, float thresholdGain, float thresholdDb,
                                                         const float* depthDb) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto level = data[i];
        const auto overDb = emberlune::logOf (level) * Ducker::neperToDb - thresholdDb;
        const auto fraction = overDb / 24.0f;
        const auto target = select (1.0f < fraction, 1.0f, fraction) * depthDb[i];
        data[i] = select (level > thresholdGain, target, 0.0f);
    }
}

EMBERLUNE_WITH_AVX2_VARIANT void reductionsToGains (float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto reduction = data[i];
        const auto gain = emberlune::expOf (-reduction * Ducker::dbToNeper);
        data[i] = select (reduction < 0.001f, 1.0f, gain);
    }
}

// Times are floored at 0.1 ms so that zero or negative times cannot divide by zero.
float smoothingCoeff (float fs, float timeMs) noexcept
{
    return std::exp (-1.0f / (fs * std::max (timeMs * 0.001f, 0.0001f)));
}
} // namespace

void Ducker::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coefficientsCooked = false; // they depend on the rate
    peakReleaseCoeff = std::exp (-1.0f / ((float) sampleRate * 0.03f));
    depthDb.setLength ((int) std::lround (depthGlideSeconds * sampleRate));
    reset();
}

void Ducker::reset() noexcept
{
    envelope = 0.0f;
    reductionDb = 0.0f;
    // Nothing glides on from before; the next settings apply at once as well.
    snapParameters();
    snapNextSettings = true;
}

void Ducker::snapParameters() noexcept
{
    depthDb.snapToTarget();
    snapNextSettings = false;
}

void Ducker::applyParameters (float newDepthDb, float newThresholdDb, float attackMs, float releaseMs) noexcept
{
    // Settings the same to the last bit as before change nothing here, and the three
    // exponentials are taken again only when what they are taken of has moved.
    const auto sameTimes = coefficientsCooked && emberlune::sameBits (newThresholdDb, cookedThresholdDb)
                        && emberlune::sameBits (attackMs, cookedAttackMs) && emberlune::sameBits (releaseMs, cookedReleaseMs);

    if (sameTimes && emberlune::sameBits (newDepthDb, cookedDepthDb) && ! snapNextSettings)
        return;

    thresholdDb = newThresholdDb;
    depthDb.setTarget (std::max (newDepthDb, 0.0f));
    cookedDepthDb = newDepthDb;

    if (! sameTimes)
    {
        const auto fs = (float) sampleRate;
        thresholdGain = std::exp (thresholdDb * dbToNeper);
        attackCoeff = smoothingCoeff (fs, attackMs);
        releaseCoeff = smoothingCoeff (fs, releaseMs);
        cookedThresholdDb = newThresholdDb;
        cookedAttackMs = attackMs;
        cookedReleaseMs = releaseMs;
        coefficientsCooked = true;
    }

    if (snapNextSettings)
        snapParameters();
}

float Ducker::processSample (float level) noexcept
{
    envelope = std::max (envelope * peakReleaseCoeff, level);
    const auto depth = depthDb.next();

    auto target = 0.0f;

    // Only a level above the threshold costs a logarithm.
    if (envelope > thresholdGain)
    {
        const auto overDb = emberlune::logOf (envelope) * neperToDb - thresholdDb;
        target = std::min (overDb / 24.0f, 1.0f) * depth;
    }

    const auto coeff = target > reductionDb ? attackCoeff : releaseCoeff;
    reductionDb = (reductionDb - target) * coeff + target;

    if (reductionDb < 0.001f)
    {
        if (target <= 0.0f)
            reductionDb = 0.0f;

        return 1.0f;
    }

    return emberlune::expOf (-reductionDb * dbToNeper);
}

void Ducker::process (float* data, int numSamples) noexcept
{
    if (processUnlessUnity (data, numSamples))
        std::fill_n (data, numSamples, 1.0f);
}

bool Ducker::processUnlessUnity (float* data, int numSamples) noexcept
{
    // The peak follower: serial, but only a multiply and a max per sample. Whether it
    // ever rose above the threshold follows from its highest value (it is never NaN:
    // a NaN level loses every max), one more max rather than a comparison and a
    // branch per sample. The coefficient is a local, as the levels could be anywhere,
    // this object included, for all the compiler knows.
    const auto peakRelease = peakReleaseCoeff;
    auto follower = envelope;
    auto highest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        follower = std::max (follower * peakRelease, data[i]);
        data[i] = follower;
        highest = highest > follower ? highest : follower; // one instruction, kept in place
    }

    const auto everAbove = highest > thresholdGain;

    envelope = follower;

    // Nothing reduced and nothing to reduce (the level stayed at or below the threshold,
    // or the depth is 0, which makes every target 0): the smoother stays at 0 and every
    // gain is exactly 1.
    if (reductionDb == 0.0f && (! everAbove || (depthDb.getCurrent() == 0.0f && ! depthDb.isGliding())))
    {
        reductionDb = 0.0f;
        depthDb.skip (numSamples);
        return true;
    }

    reduce (data, numSamples);
    return false;
}

// Out of line, so that the follower's own function stays small (and cheap to call).
#if defined(__GNUC__)
__attribute__ ((noinline))
#elif defined(_MSC_VER)
__declspec (noinline)
#endif
void Ducker::reduce (float* data, int numSamples) noexcept
{
    // Targets: independent per sample, so this pass runs as vector code; while the
    // depth glides, a stretch at a time with its depths laid out first.
    if (! depthDb.isGliding())
    {
        levelsToTargets (data, numSamples, thresholdGain, thresholdDb, depthDb.getCurrent());
    }
    else
    {
        for (int start = 0; start < numSamples; start += glideChunkLength)
        {
            const auto n = std::min (glideChunkLength, numSamples - start);
            depthDb.fill (depthChunk.data(), n);
            levelsToGlidingTargets (data + start, n, thresholdGain, thresholdDb, depthChunk.data());
        }
    }

    // The attack/release smoother: serial. (Its choices stay plain comparisons: here,
    // on the loop's critical path, masking through integer registers costs more than
    // the occasional mispredicted branch.)
    const auto attack = attackCoeff, release = releaseCoeff;
    auto reduction = reductionDb;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto target = data[i];
        const auto coeff = target > reduction ? attack : release;
        reduction = (reduction - target) * coeff + target;

        if (reduction < 0.001f && target <= 0.0f)
            reduction = 0.0f;

        data[i] = reduction;
    }

    reductionDb = reduction;

    // Gains: independent per sample again.
    reductionsToGains (data, numSamples);
}
