#include "PlateReverb.h"

#include "SameBits.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define EMBERLUNE_PLATE_SSE2 1
#else
 #define EMBERLUNE_PLATE_SSE2 0
#endif

namespace
{
constexpr float twoPi = 6.2831855f;

// ln (1000) times a quarter of the two branches' summed reference lengths, over the
// reference rate: decayGain acts four times per trip round both branches, so the
// decay time is the time in which the undamped loop falls by 60 dB.
constexpr float decayConstant = 1.2527429f;

// Reference lengths of the tank elements that the output taps read.
constexpr int refDelayLeft1 = 4453, refDelayLeft2 = 3720, refDelayRight1 = 4217, refDelayRight2 = 3163;
constexpr int refDecayLeft = 1800, refDecayRight = 2656;

struct TapSpec
{
    int reference;
    int line;
};

// In output order: taps 0..6 build the left output, 7..13 the right.
constexpr TapSpec tapSpecs[PlateReverb::numTaps] {
    { 266,  refDelayRight1 }, { 2974, refDelayRight1 }, { 1913, refDecayRight },
    { 1996, refDelayRight2 }, { 1990, refDelayLeft1 },  { 187,  refDecayLeft },
    { 1066, refDelayLeft2 },
    { 353,  refDelayLeft1 },  { 3627, refDelayLeft1 },  { 1228, refDecayLeft },
    { 2673, refDelayLeft2 },  { 2111, refDelayRight1 }, { 335,  refDecayRight },
    { 121,  refDelayRight2 },
};
} // namespace

int PlateReverb::scaledLength (int referenceLength) const noexcept
{
    const auto scaled = rateScale * (float) referenceLength;
    return std::max (1, (int) std::lround (scaled));
}

void PlateReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    rateScale = (float) (sampleRate / referenceRate);

    static constexpr int diffuserRefs[4] { 142, 107, 379, 277 };
    for (size_t i = 0; i < inputDiffusers.size(); ++i)
        layout.diffusers[i] = scaledLength (diffuserRefs[i]);

    // The oscillator swings the branch allpasses by up to this many samples either way;
    // two samples more than the longest delay keep both interpolation neighbours in the past.
    const auto margin = scaledLength (24);

    auto modulated = [margin] (int centre)
    {
        ModulatedLength m;
        m.baseDelay = (float) centre;
        m.minDelay = (float) std::max (centre - margin, 1);
        m.maxDelay = (float) (centre + margin + 2);
        m.size = centre + margin + 4;
        return m;
    };

    layout.tankAllpassLeft = modulated (scaledLength (672));
    layout.tankAllpassRight = modulated (scaledLength (908));
    layout.delayLeft1 = scaledLength (refDelayLeft1);
    layout.delayLeft2 = scaledLength (refDelayLeft2);
    layout.delayRight1 = scaledLength (refDelayRight1);
    layout.delayRight2 = scaledLength (refDelayRight2);
    layout.decayLeft = scaledLength (refDecayLeft);
    layout.decayRight = scaledLength (refDecayRight);

    for (size_t n = 0; n < layout.outputTaps.size(); ++n)
        layout.outputTaps[n] = std::min (scaledLength (tapSpecs[n].line) - 1, scaledLength (tapSpecs[n].reference));

    // A chunk may be no longer than the shortest look-back of any element, so that no
    // element reads a sample written within the same chunk.
    chunkLength = maxChunkLength;
    for (auto length : layout.diffusers)
        chunkLength = std::min (chunkLength, length);
    for (auto length : { (int) layout.tankAllpassLeft.minDelay, (int) layout.tankAllpassRight.minDelay,
                         layout.delayLeft1, layout.delayLeft2, layout.delayRight1, layout.delayRight2,
                         layout.decayLeft, layout.decayRight })
        chunkLength = std::min (chunkLength, length);
    chunkLength = std::max (chunkLength, 1);

    // Each line holds its longest look-back plus a chunk (and one more for the branch
    // outputs, which are read one sample late as feedback).
    for (size_t i = 0; i < inputDiffusers.size(); ++i)
        inputDiffusers[i].setMinimumLength (layout.diffusers[i] + maxChunkLength);

    tankAllpassLeft.setMinimumLength (layout.tankAllpassLeft.size + maxChunkLength);
    tankAllpassRight.setMinimumLength (layout.tankAllpassRight.size + maxChunkLength);
    tankDelayLeft1.setMinimumLength (layout.delayLeft1 + maxChunkLength + 1);
    tankDelayLeft2.setMinimumLength (layout.delayLeft2 + maxChunkLength + 1);
    tankDelayRight1.setMinimumLength (layout.delayRight1 + maxChunkLength + 1);
    tankDelayRight2.setMinimumLength (layout.delayRight2 + maxChunkLength + 1);
    decayAllpassLeft.setMinimumLength (layout.decayLeft + maxChunkLength);
    decayAllpassRight.setMinimumLength (layout.decayRight + maxChunkLength);

    const auto glideLength = (int) std::lround (glideSeconds * sampleRate);
    for (auto* glide : { &decayGain, &dampingCoeff, &diffusion, &modDepthSamples })
        glide->setLength (glideLength);
    settingsCooked = false; // what they turn into depends on the rate

    reset();
}

void PlateReverb::reset() noexcept
{
    clearSignal();
    lfoSin = 0.0f;
    lfoCos = 1.0f;
    aligned = false;
    // Nothing glides on from before; the next settings apply at once as well.
    snapParameters();
    snapNextSettings = true;
}

int PlateReverb::getMemorySize() const noexcept
{
    // A delay line of length L keeps L + 1 samples (it writes before it reads).
    auto total = layout.tankAllpassLeft.size + layout.tankAllpassRight.size
               + layout.delayLeft1 + layout.delayLeft2 + layout.delayRight1 + layout.delayRight2 + 4
               + layout.decayLeft + layout.decayRight;
    for (auto length : layout.diffusers)
        total += length;
    return total;
}

void PlateReverb::clearSignal() noexcept
{
    for (auto& ap : inputDiffusers)
        ap.clear();

    for (auto* line : { &tankAllpassLeft, &tankAllpassRight, &tankDelayLeft1, &tankDelayLeft2,
                        &tankDelayRight1, &tankDelayRight2, &decayAllpassLeft, &decayAllpassRight })
        line->clear();

    dampStateLeft = dampStateRight = 0.0f;
    leftFeedback = rightFeedback = 0.0f;
}

void PlateReverb::setParameters (float decaySeconds, float damping, float newDiffusion,
                                 float modDepth, float newModRateHz) noexcept
{
    const auto fs = (float) sampleRate;

    // The exponentials, the power and the oscillator's sine and cosine are taken again
    // only when what they are taken of has moved; otherwise their targets stand as set.
    const auto cooked = settingsCooked;

    if (! (cooked && emberlune::sameBits (decaySeconds, cookedDecaySeconds)))
    {
        decayGain.setTarget (std::clamp (std::exp (-decayConstant / std::max (decaySeconds, 0.01f)), 0.0f, 0.9999f));
        cookedDecaySeconds = decaySeconds;
    }

    if (! (cooked && emberlune::sameBits (damping, cookedDamping)))
    {
        if (damping < 0.0f || std::min (damping, 1.0f) <= 0.0f)
        {
            dampingCoeff.setTarget (1.0f);
        }
        else
        {
            // 20 kHz for the lightest damping down to 500 Hz at full damping.
            auto fc = 20000.0f * std::pow (0.025f, std::min (damping, 1.0f));
            fc = std::min (fc, 0.45f * fs);
            dampingCoeff.setTarget (1.0f - std::exp (-twoPi * fc / fs));
        }
        cookedDamping = damping;
    }

    diffusion.setTarget (std::clamp (newDiffusion, 0.0f, 1.0f));
    modDepthSamples.setTarget (rateScale * 24.0f * std::clamp (modDepth, 0.0f, 1.0f));

    if (snapNextSettings)
        snapParameters();

    if (! (cooked && emberlune::sameBits (newModRateHz, cookedModRateHz)))
    {
        modRateHz = std::max (newModRateHz, 0.0f);
        const auto w = modRateHz * twoPi / fs;
        lfoStepSin = std::sin (w);
        lfoStepCos = std::cos (w);
        cookedModRateHz = newModRateHz;
    }

    settingsCooked = true;
}

void PlateReverb::snapParameters() noexcept
{
    for (auto* glide : { &decayGain, &dampingCoeff, &diffusion, &modDepthSamples })
        glide->snapToTarget();

    snapNextSettings = false;
}

namespace
{
/** A setting's value at sample i of a chunk: a constant, or one value per sample. */
inline float at (float value, int) noexcept               { return value; }
inline float at (const float* values, int i) noexcept     { return values[i]; }

/** An input taken as it is, or times a setting (a constant or one value per sample). */
struct Unscaled {};
inline float scaled (float x, Unscaled, int) noexcept               { return x; }
inline float scaled (float x, float gain, int) noexcept             { return x * gain; }
inline float scaled (float x, const float* gains, int i) noexcept   { return x * gains[i]; }

#if EMBERLUNE_PLATE_SSE2
/** The same for four samples from i on. */
inline __m128 lanesOf (float value, int) noexcept            { return _mm_set1_ps (value); }
inline __m128 lanesOf (const float* values, int i) noexcept  { return _mm_loadu_ps (values + i); }
#endif

std::int64_t floorToAnchor (std::int64_t position) noexcept
{
    const auto spacing = (std::int64_t) PlateReverb::anchorSpacing;
    const auto rest = ((position % spacing) + spacing) % spacing;
    return position - rest;
}
} // namespace

void PlateReverb::exactOscillator (std::int64_t position, float& sine, float& cosine) const noexcept
{
    // The phase is worked out in turns and in double precision, so that hours into a
    // session it is still exact to far below a sample; only the wrapped angle is turned
    // into the oscillator's single-precision pair.
    const auto turns = (double) modRateHz * (double) position / sampleRate;
    const auto wrapped = turns - std::floor (turns);
    const auto angle = wrapped * 6.283185307179586;
    sine = (float) std::sin (angle);
    cosine = (float) std::cos (angle);
}

void PlateReverb::alignModulation (std::int64_t elapsedSamples) noexcept
{
    // From the anchor at or before the position, rotated on sample by sample as the
    // processing loop does, so that the pair is the same as had the oscillator run
    // there aligned.
    const auto anchor = floorToAnchor (elapsedSamples);
    auto s = 0.0f, c = 1.0f;
    exactOscillator (anchor, s, c);

    for (auto k = anchor; k < elapsedSamples; ++k)
    {
        const auto newSin = lfoStepSin * c + lfoStepCos * s;
        const auto newCos = c * lfoStepCos - lfoStepSin * s;
        s = newSin;
        c = newCos;
    }

    lfoSin = s;
    lfoCos = c;
    elapsed = elapsedSamples;
    aligned = true;
}

void PlateReverb::process (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        if (isGliding())
            processChunk<const float*> (left + start, right + start, n);
        else
            processChunk<float> (left + start, right + start, n);
    }

    // An aligned oscillator is put back on the unit circle at its anchors. A free one
    // gets one Newton step per block, which pulls its amplitude back to 1 against
    // rounding drift.
    if (aligned)
        return;

    const auto c = 1.5f - 0.5f * (lfoSin * lfoSin + lfoCos * lfoCos);
    lfoSin *= c;
    lfoCos *= c;
}

template <typename Setting>
void PlateReverb::processChunk (float* left, float* right, int n) noexcept
{
    // The settings for this chunk: constants, or while any of them glides, every one
    // as a value per sample, as a sample-by-sample loop would take them.
    constexpr auto gliding = std::is_pointer_v<Setting>;
    Setting gIn1, gIn2, gMod, gDecay, coeffs, gains, depths;

    if constexpr (gliding)
    {
        decayGain.fill (gainChunk.data(), n);
        dampingCoeff.fill (dampingChunk.data(), n);
        modDepthSamples.fill (depthChunk.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const auto d = diffusion.next();
            diffuserGain1[(size_t) i] = 0.75f * d;
            diffuserGain2[(size_t) i] = 0.625f * d;
            modulatedGain[(size_t) i] = 0.7f * d;
            decayAllpassGain[(size_t) i] = 0.5f * d;
        }

        gIn1 = diffuserGain1.data();
        gIn2 = diffuserGain2.data();
        gMod = modulatedGain.data();
        gDecay = decayAllpassGain.data();
        coeffs = dampingChunk.data();
        gains = gainChunk.data();
        depths = depthChunk.data();
    }
    else
    {
        const auto d = diffusion.getCurrent();
        gIn1 = 0.75f * d;
        gIn2 = 0.625f * d;
        gMod = 0.7f * d;
        gDecay = 0.5f * d;
        coeffs = dampingCoeff.getCurrent();
        gains = decayGain.getCurrent();
        depths = modDepthSamples.getCurrent();
    }

    // The mono sum through the four input diffusers in series.
    for (int i = 0; i < n; ++i)
        diffused[(size_t) i] = (left[i] + right[i]) * 0.5f;

    const auto& lengths = layout.diffusers;
    runAllpass (inputDiffusers[0], lengths[0], Unscaled {}, gIn1, diffused.data(), diffused.data(), n);
    runAllpass (inputDiffusers[1], lengths[1], Unscaled {}, gIn1, diffused.data(), diffused.data(), n);
    runAllpass (inputDiffusers[2], lengths[2], Unscaled {}, gIn2, diffused.data(), diffused.data(), n);
    runAllpass (inputDiffusers[3], lengths[3], Unscaled {}, gIn2, diffused.data(), diffused.data(), n);

    // The damping filters take what leaves the first delay of their branch, which went
    // in before this chunk began. They and the oscillator are the only serial parts of
    // the tank, so they share one loop. The oscillator is a rotation, which keeps the
    // quadrature pair on the unit circle without any per-sample trigonometry.
    {
        const auto* fromLeft1 = tankDelayLeft1.span (now - (std::uint32_t) layout.delayLeft1);
        const auto* fromRight1 = tankDelayRight1.span (now - (std::uint32_t) layout.delayRight1);
        const auto stepSin = lfoStepSin, stepCos = lfoStepCos;
        auto s = lfoSin, c = lfoCos;
        auto dampLeft = dampStateLeft, dampRight = dampStateRight;

        // An aligned oscillator meets at most one anchor in a chunk, where it takes the
        // exact values before it rotates on.
        auto anchorIndex = -1;
        auto anchorSin = 0.0f, anchorCos = 1.0f;
        if (aligned)
        {
            anchorIndex = (int) (floorToAnchor (elapsed + anchorSpacing - 1) - elapsed);
            if (anchorIndex < n)
                exactOscillator (elapsed + anchorIndex, anchorSin, anchorCos);
            elapsed += n;
        }

        // The damping filters' outputs leave without the decay gain, which the decay
        // allpasses apply as they take them in: the same product, off the serial path.
        auto run = [&] (int begin, int end)
        {
            for (int i = begin; i < end; ++i)
            {
                const auto newSin = stepSin * c + stepCos * s;
                const auto newCos = c * stepCos - stepSin * s;
                s = newSin;
                c = newCos;
                sinChunk[(size_t) i] = s;
                cosChunk[(size_t) i] = c;

                const auto coeff = at (coeffs, i);
                dampLeft = (1.0f - coeff) * dampLeft + coeff * fromLeft1[i];
                leftOut[(size_t) i] = dampLeft;
                dampRight = (1.0f - coeff) * dampRight + coeff * fromRight1[i];
                rightOut[(size_t) i] = dampRight;
            }
        };

        // Up to the anchor, then on from its exact values.
        if (anchorIndex >= 0 && anchorIndex < n)
        {
            run (0, anchorIndex);
            s = anchorSin;
            c = anchorCos;
            run (anchorIndex, n);
        }
        else
        {
            run (0, n);
        }

        lfoSin = s;
        lfoCos = c;
        dampStateLeft = dampLeft;
        dampStateRight = dampRight;
    }

    // Each branch takes the other's output from the previous sample as feedback, which
    // keeps the figure-of-eight loop causal; the first sample of the chunk uses what the
    // previous chunk left.
    {
        // Sample i of these is the branch output at sample i - 1, which left the branch
        // with the gain of that sample.
        const auto* fromRight2 = tankDelayRight2.span (now - 1 - (std::uint32_t) layout.delayRight2);
        const auto* fromLeft2 = tankDelayLeft2.span (now - 1 - (std::uint32_t) layout.delayLeft2);

        leftIn[0] = diffused[0] + rightFeedback;
        rightIn[0] = diffused[0] + leftFeedback;
        for (int i = 1; i < n; ++i)
        {
            const auto gain = at (gains, i - 1);
            leftIn[(size_t) i] = diffused[(size_t) i] + fromRight2[i] * gain;
            rightIn[(size_t) i] = diffused[(size_t) i] + fromLeft2[i] * gain;
        }
    }

    const auto last = now + (std::uint32_t) n - 1;
    const auto lastGain = at (gains, n - 1);
    rightFeedback = tankDelayRight2.read (last - (std::uint32_t) layout.delayRight2) * lastGain;
    leftFeedback = tankDelayLeft2.read (last - (std::uint32_t) layout.delayLeft2) * lastGain;

    // Each branch: modulated allpass, first delay, (damping, done above,) decay allpass,
    // second delay. The allpasses write their outputs straight into the delays where
    // they can; nothing reads those delays until the taps below.
    auto* toLeft1 = tankDelayLeft1.placeToWrite (now, n, leftIn.data());
    runModulatedAllpass (tankAllpassLeft, layout.tankAllpassLeft, gMod, depths, sinChunk.data(), leftIn.data(), toLeft1, n);
    tankDelayLeft1.finishWrite (now, toLeft1, n);
    auto* toLeft2 = tankDelayLeft2.placeToWrite (now, n, leftOut.data());
    runAllpass (decayAllpassLeft, layout.decayLeft, gains, gDecay, leftOut.data(), toLeft2, n);
    tankDelayLeft2.finishWrite (now, toLeft2, n);

    auto* toRight1 = tankDelayRight1.placeToWrite (now, n, rightIn.data());
    runModulatedAllpass (tankAllpassRight, layout.tankAllpassRight, gMod, depths, cosChunk.data(), rightIn.data(), toRight1, n);
    tankDelayRight1.finishWrite (now, toRight1, n);
    auto* toRight2 = tankDelayRight2.placeToWrite (now, n, rightOut.data());
    runAllpass (decayAllpassRight, layout.decayRight, gains, gDecay, rightOut.data(), toRight2, n);
    tankDelayRight2.finishWrite (now, toRight2, n);

    // The outputs, summed from taps inside the branches once the chunk is written. The
    // newest sample of the chunk is at now + n - 1 and a tap reads `offset` samples
    // before the newest, so sample i of a tap is at now + i - offset.
    const auto& t = layout.outputTaps;
    auto tap = [this] (const DelayRing& line, int offset) { return line.span (now - (std::uint32_t) offset); };

    sumTaps (left, { tap (tankDelayRight1, t[1]), tap (tankDelayRight1, t[0]), tap (decayAllpassRight, t[2]),
                     tap (tankDelayRight2, t[3]), tap (tankDelayLeft1, t[4]), tap (decayAllpassLeft, t[5]),
                     tap (tankDelayLeft2, t[6]) }, n);
    sumTaps (right, { tap (tankDelayLeft1, t[8]), tap (tankDelayLeft1, t[7]), tap (decayAllpassLeft, t[9]),
                      tap (tankDelayLeft2, t[10]), tap (tankDelayRight1, t[11]), tap (decayAllpassRight, t[12]),
                      tap (tankDelayRight2, t[13]) }, n);

    now += (std::uint32_t) n;
}

template <typename Setting, typename Scale>
void PlateReverb::runAllpass (DelayRing& line, int delay, Scale inputGains, Setting gains, const float* in, float* out, int n) noexcept
{
    // A Schroeder allpass whose delay is its whole length: it reads back the node it
    // wrote `delay` samples ago. The node goes straight into the line where it can.
    // What is read and what is written of the line, at least a chunk apart, overlap
    // nothing else here (the input may be the output), which spares the compiler's
    // overlap checks.
    const float* __restrict delayed = line.span (now - (std::uint32_t) delay);
    float* __restrict node = line.placeToWrite (now, n, scratch.data());

    for (int i = 0; i < n; ++i)
    {
        const auto g = at (gains, i);
        const auto d = delayed[i];
        const auto v = scaled (in[i], inputGains, i) - g * d;
        node[i] = v;
        out[i] = g * v + d;
    }

    line.finishWrite (now, node, n);
}

template <typename Setting>
void PlateReverb::runModulatedAllpass (DelayRing& line, const ModulatedLength& length, Setting gains, Setting depths,
                                       const float* modulation, const float* in, float* out, int n) noexcept
{
    // The delay moves around its centre and is read with linear interpolation between
    // the two neighbouring samples. Even the shortest delay reaches back before the
    // chunk, and the line keeps a chunk more than the longest, so no read meets a slot
    // the chunk writes: each sample reads, interpolates and writes its node in one go,
    // the node straight into the line where it can.
    const auto base = length.baseDelay, lowest = length.minDelay, highest = length.maxDelay;
    auto* node = line.placeToWrite (now, n, scratch.data());
    int i = 0;

#if EMBERLUNE_PLATE_SSE2
    {
        // Four samples at a time. The two neighbours of a delay are next to each other
        // in the line (the first samples are mirrored past its end), so one index per
        // sample finds both; only those loads are scalar, as SSE2 cannot gather.
        const auto* samples = line.span (0);
        const auto mask = _mm_set1_epi32 ((int) (line.getLength() - 1));
        const auto vBase = _mm_set1_ps (base), vLowest = _mm_set1_ps (lowest), vHighest = _mm_set1_ps (highest);
        // The position one before sample i's (now + i), in each lane.
        auto before = _mm_add_epi32 (_mm_set1_epi32 ((int) (now - 1)), _mm_setr_epi32 (0, 1, 2, 3));

        for (; i + 4 <= n; i += 4)
        {
            // min gives its second operand unless the first is smaller, max its second
            // unless the first is larger: the scalar loop's clamp, NaN included (it
            // lands on the highest delay).
            auto t = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (modulation + i), lanesOf (depths, i)), vBase);
            t = _mm_max_ps (vLowest, _mm_min_ps (t, vHighest));
            const auto whole = _mm_cvttps_epi32 (t);
            const auto fraction = _mm_sub_ps (t, _mm_cvtepi32_ps (whole));

            alignas (16) std::uint32_t further[4];
            _mm_store_si128 ((__m128i*) further, _mm_and_si128 (_mm_sub_epi32 (before, whole), mask));
            before = _mm_add_epi32 (before, _mm_set1_epi32 (4));

            const auto* p0 = samples + further[0];
            const auto* p1 = samples + further[1];
            const auto* p2 = samples + further[2];
            const auto* p3 = samples + further[3];
            const auto a = _mm_setr_ps (p0[1], p1[1], p2[1], p3[1]);
            const auto b = _mm_setr_ps (p0[0], p1[0], p2[0], p3[0]);

            const auto g = lanesOf (gains, i);
            const auto d = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction));
            const auto v = _mm_sub_ps (_mm_loadu_ps (in + i), _mm_mul_ps (g, d));
            _mm_storeu_ps (node + i, v);
            _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (g, v), d));
        }
    }
#endif

    for (; i < n; ++i)
    {
        auto t = modulation[i] * at (depths, i) + base;
        t = t < lowest ? lowest : (t < highest ? t : highest);
        const auto whole = (int) t;
        const auto fraction = t - (float) whole;
        // The further neighbour, then the nearer one right after it.
        const auto* pair = line.span (now + (std::uint32_t) i - (std::uint32_t) whole - 1);
        const auto a = pair[1];
        const auto d = a + (pair[0] - a) * fraction;
        const auto g = at (gains, i);
        const auto v = in[i] - g * d;
        node[i] = v;
        out[i] = g * v + d;
    }

    line.finishWrite (now, node, n);
}

void PlateReverb::sumTaps (float* __restrict out, const std::array<const float*, 7>& taps, int n) noexcept
{
    // In the fixed order a + b - c + d - e - f - g. The output is the block's, the taps
    // are in the lines: they never overlap, which the compiler would otherwise check
    // for in every chunk.
    const float* __restrict a = taps[0];
    const float* __restrict b = taps[1];
    const float* __restrict c = taps[2];
    const float* __restrict d = taps[3];
    const float* __restrict e = taps[4];
    const float* __restrict f = taps[5];
    const float* __restrict g = taps[6];

    for (int i = 0; i < n; ++i)
        out[i] = 0.6f * (a[i] + b[i] - c[i] + d[i] - e[i] - f[i] - g[i]);
}
