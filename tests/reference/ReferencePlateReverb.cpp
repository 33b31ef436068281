/*
 * Sums the stereo input to mono, smears it through four allpasses in series and feeds two
 * cross-coupled branches, each a modulated allpass, a delay, a one-pole lowpass, a second allpass
 * and a second delay. Signed sums of taps from inside both branches overwrite the input buffers,
 * so the output holds no direct signal. prepare sizes the lines and must run before process;
 * setParameters only sets targets, which process approaches sample by sample, and the LFO step.
 */
#include "ReferencePlateReverb.h"

#include <algorithm>
#include <cmath>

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

// A tap position and the length of the line it reads, both in samples at the reference rate;
// prepare needs the length to keep the scaled tap inside its line.
struct TapSpec
{
    int reference;
    int line;
};

// In output order: taps 0..6 build the left output, 7..13 the right.
constexpr TapSpec tapSpecs[ReferencePlateReverb::numTaps] {
    { 266,  refDelayRight1 }, { 2974, refDelayRight1 }, { 1913, refDecayRight },
    { 1996, refDelayRight2 }, { 1990, refDelayLeft1 },  { 187,  refDecayLeft },
    { 1066, refDelayLeft2 },
    { 353,  refDelayLeft1 },  { 3627, refDelayLeft1 },  { 1228, refDecayLeft },
    { 2673, refDelayLeft2 },  { 2111, refDelayRight1 }, { 335,  refDecayRight },
    { 121,  refDelayRight2 },
};
} // namespace

// Rounds to the nearest sample, never below 1. It reads rateScale, so prepare sets that first.
int ReferencePlateReverb::scaledLength (int referenceLength) const noexcept
{
    const auto scaled = rateScale * (float) referenceLength;
    return std::max (1, (int) std::lround (scaled));
}

void ReferencePlateReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    rateScale = (float) (sampleRate / referenceRate);

    static constexpr int diffuserRefs[4] { 142, 107, 379, 277 };
    for (size_t i = 0; i < inputDiffusers.size(); ++i)
        inputDiffusers[i].setSize (scaledLength (diffuserRefs[i]));

    // Room for the modulation swing, which setParameters limits to the same 24 reference samples.
    // At a rateScale of 1, a centre of 672 gives delays from 648 to 698 in a buffer of 700, so the
    // interpolation's second neighbour, 699 back, still exists.
    const auto margin = scaledLength (24);

    auto setModulated = [margin] (ModulatedAllpass& ap, int centre)
    {
        ap.setSize (centre + margin + 4,
                    (float) centre,
                    (float) std::max (centre - margin, 1),
                    (float) (centre + margin + 2));
    };

    setModulated (tankAllpassLeft, scaledLength (672));
    setModulated (tankAllpassRight, scaledLength (908));

    auto setDelay = [this] (FixedDelay& d, int reference)
    {
        const auto length = scaledLength (reference);
        // FixedDelay writes before it reads, so it needs one slot more than its delay; with only
        // length slots the read would wrap onto the sample just written.
        d.setSize (length + 1, length);
    };

    setDelay (tankDelayLeft1, refDelayLeft1);
    setDelay (tankDelayLeft2, refDelayLeft2);
    setDelay (tankDelayRight1, refDelayRight1);
    setDelay (tankDelayRight2, refDelayRight2);

    decayAllpassLeft.setSize (scaledLength (refDecayLeft));
    decayAllpassRight.setSize (scaledLength (refDecayRight));

    // The last valid offset is one less than the line's length; beyond it, tap could wrap past
    // samples already overwritten.
    for (size_t n = 0; n < outputTaps.size(); ++n)
        outputTaps[n] = std::min (scaledLength (tapSpecs[n].line) - 1, scaledLength (tapSpecs[n].reference));

    const auto glideLength = (int) std::lround (0.05 * sampleRate);
    for (auto* glide : { &decayGain, &dampingCoeff, &diffusion, &modDepthSamples })
        glide->setLength (glideLength);

    reset();
}

void ReferencePlateReverb::reset() noexcept
{
    clearSignal();
    lfoSin = 0.0f;
    lfoCos = 1.0f;
    snapParameters();
    snapNextSettings = true;
}

void ReferencePlateReverb::snapParameters() noexcept
{
    for (auto* glide : { &decayGain, &dampingCoeff, &diffusion, &modDepthSamples })
        glide->snapToTarget();
    snapNextSettings = false;
}

// Counts float samples over all the delay lines, not bytes.
int ReferencePlateReverb::getMemorySize() const noexcept
{
    auto total = tankAllpassLeft.size + tankAllpassRight.size + tankDelayLeft1.size + tankDelayLeft2.size
               + tankDelayRight1.size + tankDelayRight2.size + decayAllpassLeft.size + decayAllpassRight.size;
    for (const auto& ap : inputDiffusers)
        total += ap.size;
    return total;
}

// Empties the audio state only; the LFO phase and the gliding parameters carry on.
void ReferencePlateReverb::clearSignal() noexcept
{
    for (auto& ap : inputDiffusers)
        ap.clear();

    tankAllpassLeft.clear();
    tankAllpassRight.clear();
    tankDelayLeft1.clear();
    tankDelayLeft2.clear();
    tankDelayRight1.clear();
    tankDelayRight2.clear();
    decayAllpassLeft.clear();
    decayAllpassRight.clear();

    dampStateLeft = dampStateRight = 0.0f;
    leftFeedback = rightFeedback = 0.0f;
}

void ReferencePlateReverb::setParameters (float decaySeconds, float damping, float newDiffusion,
                                 float modDepth, float modRateHz) noexcept
{
    const auto fs = (float) sampleRate;

    // A decay of 1 s gives a gain of about 0.286, and 2 s about 0.535. The floor of 0.01 s avoids
    // dividing by zero, and the ceiling of 0.9999 keeps the loop gain below 1.
    decayGain.setTarget (std::clamp (std::exp (-decayConstant / std::max (decaySeconds, 0.01f)), 0.0f, 0.9999f));

    if (damping < 0.0f || std::min (damping, 1.0f) <= 0.0f)
    {
        // A coefficient of 1 makes the one-pole filter pass its input unchanged.
        dampingCoeff.setTarget (1.0f);
    }
    else
    {
        // 20 kHz for the lightest damping down to 500 Hz at full damping.
        auto fc = 20000.0f * std::pow (0.025f, std::min (damping, 1.0f));
        // Half damping gives about 3162 Hz. At 44.1 kHz the cap is 19845 Hz, so it takes effect
        // only near zero damping.
        fc = std::min (fc, 0.45f * fs);
        dampingCoeff.setTarget (1.0f - std::exp (-twoPi * fc / fs));
    }

    diffusion.setTarget (std::clamp (newDiffusion, 0.0f, 1.0f));
    modDepthSamples.setTarget (rateScale * 24.0f * std::clamp (modDepth, 0.0f, 1.0f));

    if (snapNextSettings)
        snapParameters();

    // Radians per sample. Only the step changes here, so a new rate continues from the current
    // phase without a jump.
    const auto w = std::max (modRateHz, 0.0f) * twoPi / fs;
    lfoStepSin = std::sin (w);
    lfoStepCos = std::cos (w);
}

void ReferencePlateReverb::process (float* left, float* right, int numSamples) noexcept
{
    const auto& t = outputTaps;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto diffusionNow = diffusion.next();
        // All four allpass gains scale with one diffusion value and stay below 1. At zero
        // diffusion each allpass becomes a plain delay.
        const auto gIn1 = 0.75f * diffusionNow;
        const auto gIn2 = 0.625f * diffusionNow;
        const auto gMod = 0.7f * diffusionNow;
        const auto gDecay = 0.5f * diffusionNow;
        const auto decayGainNow = decayGain.next();
        const auto dampingNow = dampingCoeff.next();
        const auto depthNow = modDepthSamples.next();

        auto diffused = (left[i] + right[i]) * 0.5f;
        diffused = inputDiffusers[0].process (diffused, gIn1);
        diffused = inputDiffusers[1].process (diffused, gIn1);
        diffused = inputDiffusers[2].process (diffused, gIn2);
        diffused = inputDiffusers[3].process (diffused, gIn2);

        // A rotation keeps the quadrature pair on the unit circle without any
        // per-sample trigonometry.
        const auto newSin = lfoStepSin * lfoCos + lfoStepCos * lfoSin;
        const auto newCos = lfoCos * lfoStepCos - lfoStepSin * lfoSin;
        // Stored only after both are computed, because newCos needs the old lfoSin.
        lfoSin = newSin;
        lfoCos = newCos;

        // Each branch takes the other's output from the previous sample, which keeps
        // the figure-of-eight loop causal.
        auto l = tankAllpassLeft.process (diffused + rightFeedback, gMod, lfoSin, depthNow);
        l = tankDelayLeft1.process (l);
        // One-pole lowpass: the smaller dampingNow is, the more of the old state remains and the
        // darker the tail.
        dampStateLeft = (1.0f - dampingNow) * dampStateLeft + dampingNow * l;
        l = decayAllpassLeft.process (dampStateLeft * decayGainNow, gDecay);
        l = tankDelayLeft2.process (l);

        // The cosine puts this branch's modulation a quarter cycle from the left one's.
        // leftFeedback still holds the previous sample's value, since it is updated only after
        // both branches have run.
        auto r = tankAllpassRight.process (diffused + leftFeedback, gMod, lfoCos, depthNow);
        r = tankDelayRight1.process (r);
        dampStateRight = (1.0f - dampingNow) * dampStateRight + dampingNow * r;
        r = decayAllpassRight.process (dampStateRight * decayGainNow, gDecay);
        r = tankDelayRight2.process (r);

        // The second decay gain of each branch; the first is applied ahead of its decay allpass.
        rightFeedback = r * decayGainNow;
        leftFeedback = l * decayGainNow;

        // Both branches have already written this sample, so an offset of 0 would read the newest
        // value. Taps from both branches, with mixed signs, make the two outputs differ although
        // the input was mono.
        left[i] = 0.6f * (tankDelayRight1.tap (t[1]) + tankDelayRight1.tap (t[0])
                          - decayAllpassRight.tap (t[2]) + tankDelayRight2.tap (t[3])
                          - tankDelayLeft1.tap (t[4]) - decayAllpassLeft.tap (t[5])
                          - tankDelayLeft2.tap (t[6]));

        right[i] = 0.6f * (tankDelayLeft1.tap (t[8]) + tankDelayLeft1.tap (t[7])
                           - decayAllpassLeft.tap (t[9]) + tankDelayLeft2.tap (t[10])
                           - tankDelayRight1.tap (t[11]) - decayAllpassRight.tap (t[12])
                           - tankDelayRight2.tap (t[13]));
    }

    // One Newton step per block pulls the oscillator's amplitude back to 1 against
    // rounding drift.
    const auto c = 1.5f - 0.5f * (lfoSin * lfoSin + lfoCos * lfoCos);
    // If the squared amplitude has drifted to 1.002, c is 0.999 and the square returns to about
    // 1.000001.
    lfoSin *= c;
    lfoCos *= c;
}
