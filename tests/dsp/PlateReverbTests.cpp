#include "dsp/PlateReverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace
{
struct LengthTable
{
    double rate;
    int margin;
    std::array<int, 4> diffusers;
    int leftBase, leftMin, leftMax, leftSize;
    int rightBase, rightMin, rightMax, rightSize;
    std::array<int, 4> tankDelays; // left1, left2, right1, right2
    int decayLeft, decayRight;
    std::array<int, 14> taps;
};

const LengthTable lengthTables[] {
    { 29761.0, 24, { 142, 107, 379, 277 }, 672, 648, 698, 700, 908, 884, 934, 936,
      { 4453, 3720, 4217, 3163 }, 1800, 2656,
      { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 } },
    { 44100.0, 36, { 210, 159, 562, 410 }, 996, 960, 1034, 1036, 1345, 1309, 1383, 1385,
      { 6598, 5512, 6249, 4687 }, 2667, 3936,
      { 394, 4407, 2835, 2958, 2949, 277, 1580, 523, 5375, 1820, 3961, 3128, 496, 179 } },
    { 48000.0, 39, { 229, 173, 611, 447 }, 1084, 1045, 1125, 1127, 1464, 1425, 1505, 1507,
      { 7182, 6000, 6801, 5101 }, 2903, 4284,
      { 429, 4797, 3085, 3219, 3210, 302, 1719, 569, 5850, 1981, 4311, 3405, 540, 195 } },
};

void setPlain (PlateReverb& plate, float decaySeconds, float damping, float diffusion, float modDepth, float modRate)
{
    plate.setParameters (decaySeconds, damping, diffusion, modDepth, modRate);
}
} // namespace

TEST (PlateReverb, ElementLengthsAndTapsFollowTheRate)
{
    for (const auto& t : lengthTables)
    {
        SCOPED_TRACE (t.rate);
        PlateReverb plate;
        plate.prepare (t.rate);

        EXPECT_EQ (plate.scaledLength (24), t.margin);

        const auto& layout = plate.getLayout();

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (layout.diffusers[i], t.diffusers[i]) << "diffuser " << i;

        const auto& l = layout.tankAllpassLeft;
        EXPECT_EQ (l.baseDelay, (float) t.leftBase);
        EXPECT_EQ (l.minDelay, (float) t.leftMin);
        EXPECT_EQ (l.maxDelay, (float) t.leftMax);
        EXPECT_EQ (l.size, t.leftSize);

        const auto& r = layout.tankAllpassRight;
        EXPECT_EQ (r.baseDelay, (float) t.rightBase);
        EXPECT_EQ (r.minDelay, (float) t.rightMin);
        EXPECT_EQ (r.maxDelay, (float) t.rightMax);
        EXPECT_EQ (r.size, t.rightSize);

        EXPECT_EQ (layout.delayLeft1, t.tankDelays[0]);
        EXPECT_EQ (layout.delayLeft2, t.tankDelays[1]);
        EXPECT_EQ (layout.delayRight1, t.tankDelays[2]);
        EXPECT_EQ (layout.delayRight2, t.tankDelays[3]);

        EXPECT_EQ (layout.decayLeft, t.decayLeft);
        EXPECT_EQ (layout.decayRight, t.decayRight);

        for (size_t n = 0; n < 14; ++n)
            EXPECT_EQ (layout.outputTaps[n], t.taps[n]) << "tap " << n;

        // Chunks never reach past the shortest element (a diffuser at these rates).
        EXPECT_EQ (plate.getChunkLength(), std::min (PlateReverb::maxChunkLength, t.diffusers[1]));
    }
}

TEST (PlateReverb, MemoryGrowsWithTheRate)
{
    // Every sample the structure remembers: each allpass its delay, each delay line its
    // length plus the sample being written, each branch allpass its two extra samples.
    auto memory = [] (double rate)
    {
        PlateReverb plate;
        plate.prepare (rate);
        return plate.getMemorySize();
    };

    EXPECT_EQ (memory (48000.0), 36369);
    EXPECT_EQ (memory (44100.0), 33415);
}

TEST (PlateReverb, VeryLowRatesKeepEveryLengthAtLeastOne)
{
    PlateReverb plate;
    plate.prepare (100.0);

    for (auto length : plate.getLayout().diffusers)
        EXPECT_EQ (length, 1);

    EXPECT_EQ (plate.getLayout().tankAllpassLeft.minDelay, 1.0f);
    EXPECT_EQ (plate.getChunkLength(), 1);

    // Taps shrink to their line's length - 1 and every read stays inside its buffer.
    const int lines[14] { 4217, 4217, 2656, 3163, 4453, 1800, 3720, 4453, 4453, 1800, 3720, 4217, 2656, 3163 };
    for (size_t n = 0; n < 14; ++n)
        EXPECT_LE (plate.getLayout().outputTaps[n], plate.scaledLength (lines[n]) - 1) << "tap " << n;

    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    left[0] = right[0] = 1.0f;
    plate.setParameters (2.0f, 0.3f, 0.7f, 1.0f, 5.0f);
    plate.process (left.data(), right.data(), 4096);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
}

TEST (PlateReverb, DecayGainAtItsEdges)
{
    PlateReverb plate;
    plate.prepare (48000.0);

    struct Case { float decaySeconds; float expected; float tolerance; };
    for (auto c : { Case { 0.01f, 0.0f, 0.0f }, Case { 0.0f, 0.0f, 0.0f }, Case { -3.0f, 0.0f, 0.0f },
                    Case { 2.0f, std::exp (-1.2527429f / 2.0f), 0.0f }, Case { 30.0f, std::exp (-1.2527429f / 30.0f), 0.0f },
                    Case { 1.0e6f, 0.9999f, 0.0f } })
    {
        setPlain (plate, c.decaySeconds, 0.3f, 0.7f, 0.2f, 0.5f);
        EXPECT_EQ (plate.getDecayGain(), c.expected) << c.decaySeconds;
    }

    setPlain (plate, 2.0f, 0.3f, 0.7f, 0.2f, 0.5f);
    EXPECT_NEAR (plate.getDecayGain(), 0.53f, 0.005f);
    setPlain (plate, 30.0f, 0.3f, 0.7f, 0.2f, 0.5f);
    EXPECT_NEAR (plate.getDecayGain(), 0.96f, 0.005f);
}

TEST (PlateReverb, DampingCoefficientAtItsEdges)
{
    PlateReverb plate;
    plate.prepare (44100.0);
    const auto twoPi = 6.2831855f;

    struct Case { float damping; float expected; };
    for (auto c : { Case { 0.0f, 1.0f }, Case { -0.5f, 1.0f },
                    // Light damping wants nearly 20 kHz but is capped at 0.45 fs.
                    Case { 1.0e-6f, 1.0f - std::exp (-twoPi * 19845.0f / 44100.0f) },
                    Case { 1.0f, 1.0f - std::exp (-twoPi * 500.0f / 44100.0f) },
                    Case { 3.0f, 1.0f - std::exp (-twoPi * 500.0f / 44100.0f) } })
    {
        setPlain (plate, 2.0f, c.damping, 0.7f, 0.2f, 0.5f);
        EXPECT_FLOAT_EQ (plate.getDampingCoeff(), c.expected) << c.damping;
    }

    setPlain (plate, 2.0f, 0.0f, 0.7f, 0.2f, 0.5f);
    EXPECT_EQ (plate.getDampingCoeff(), 1.0f);
}

TEST (PlateReverb, DiffusionAndModulationAreClamped)
{
    PlateReverb plate;
    plate.prepare (44100.0);

    setPlain (plate, 2.0f, 0.3f, 1.7f, 2.0f, 0.5f);
    EXPECT_EQ (plate.getDiffusion(), 1.0f);
    EXPECT_EQ (plate.getModDepthSamples(), plate.getRateScale() * 24.0f);

    setPlain (plate, 2.0f, 0.3f, -1.0f, -1.0f, -3.0f);
    EXPECT_EQ (plate.getDiffusion(), 0.0f);
    EXPECT_EQ (plate.getModDepthSamples(), 0.0f);
    EXPECT_EQ (plate.getLfoStepSin(), 0.0f);
    EXPECT_EQ (plate.getLfoStepCos(), 1.0f);
}

// With diffusion 0 every allpass is a pure delay and with damping 0 the damping filter
// passes its input, so an impulse at the reference rate reaches the outputs as single
// samples at the published tap positions. Any wrong length, tap, sign or feedback shows.
// With the oscillator standing still (rate 0: sine 0, cosine 1), a modulation depth moves
// only the right branch's allpass, whose delay follows the cosine.
TEST (PlateReverb, ImpulseLandsOnTheTapsWithTheirSigns)
{
    for (const auto [modDepth, rightShift] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 12 } })
    {
        SCOPED_TRACE (modDepth);
        PlateReverb plate;
        plate.prepare (29761.0);
        setPlain (plate, 2.0f, 0.0f, 0.0f, modDepth, 0.0f);
        const auto g = plate.getDecayGain();
        const auto r = rightShift;

        constexpr int n = 12900;
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
        left[0] = right[0] = 1.0f;
        plate.process (left.data(), right.data(), n);

        // Input diffusers add 905 samples; the left tank allpass 672, the right 908 (+r).
        // Each branch's output crosses into the other one sample late, times decayGain:
        // the left branch leaves at 11550 and reaches tap 0 at 12725; the right leaves at
        // 11849 + r and reaches tap 7 at 12875 + r.
        const std::map<int, float> expectedLeft {
            { 2079 + r, 0.6f }, { 4787 + r, 0.6f }, { 7943 + r, -0.6f * g }, { 10682 + r, 0.6f * g },
            { 3567, -0.6f }, { 6217, -0.6f * g }, { 8896, -0.6f * g }, { 12725 + r, 0.6f * g * g } };
        const std::map<int, float> expectedRight {
            { 1930, 0.6f }, { 5204, 0.6f }, { 7258, -0.6f * g }, { 10503, 0.6f * g },
            { 3924 + r, -0.6f }, { 6365 + r, -0.6f * g }, { 8807 + r, -0.6f * g }, { 12875 + r, 0.6f * g * g } };

        for (int i = 0; i < n; ++i)
        {
            const auto l = expectedLeft.count (i) ? expectedLeft.at (i) : 0.0f;
            const auto rr = expectedRight.count (i) ? expectedRight.at (i) : 0.0f;
            ASSERT_FLOAT_EQ (left[(size_t) i], l) << "left sample " << i;
            ASSERT_FLOAT_EQ (right[(size_t) i], rr) << "right sample " << i;
        }
    }
}

TEST (PlateReverb, AllpassCoefficientsScaleWithDiffusion)
{
    // The very first output on the left is tap 0 (266 samples into the right branch's
    // first delay): the impulse through the four input diffusers and the right tank
    // allpass, each contributing its coefficient on the first sample.
    for (float diffusion : { 0.3f, 0.7f, 1.0f })
    {
        PlateReverb plate;
        plate.prepare (29761.0);
        setPlain (plate, 2.0f, 0.0f, diffusion, 0.0f, 0.5f);

        std::vector<float> left (600, 0.0f), right (600, 0.0f);
        left[0] = right[0] = 1.0f;
        plate.process (left.data(), right.data(), 600);

        const auto gIn1 = 0.75f * diffusion, gIn2 = 0.625f * diffusion, gMod = 0.7f * diffusion;
        const auto throughTank = (((gIn1 * gIn1) * gIn2) * gIn2) * gMod;

        for (int i = 0; i < 266; ++i)
            ASSERT_EQ (left[(size_t) i], 0.0f) << i;
        EXPECT_FLOAT_EQ (left[266], 0.6f * throughTank);

        for (int i = 0; i < 353; ++i)
            ASSERT_EQ (right[(size_t) i], 0.0f) << i;
        EXPECT_FLOAT_EQ (right[353], 0.6f * throughTank);

        // The diffused input's next terms come 107 samples later (the second diffuser,
        // with 0.75) and 277 samples later (the fourth, with 0.625): an allpass answers
        // g at once and (1 - g^2) after its length.
        EXPECT_FLOAT_EQ (left[266 + 107], 0.6f * (gIn1 * (1.0f - gIn1 * gIn1) * gIn2 * gIn2 * gMod));
        EXPECT_FLOAT_EQ (left[266 + 277], 0.6f * (gIn1 * gIn1 * gIn2 * (1.0f - gIn2 * gIn2) * gMod));
    }
}

namespace
{
/** RT60 from Schroeder's backward integration of the energy, fitted between -5 and
    -35 dB. */
double measureRt60 (const std::vector<float>& l, const std::vector<float>& r, double rate)
{
    std::vector<double> energy (l.size());
    double acc = 0.0;
    for (size_t i = l.size(); i-- > 0;)
    {
        acc += (double) l[i] * l[i] + (double) r[i] * r[i];
        energy[i] = acc;
    }

    const auto total = energy[0];
    size_t i5 = 0, i35 = 0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        const auto db = 10.0 * std::log10 (energy[i] / total);
        if (i5 == 0 && db <= -5.0)
            i5 = i;
        if (db <= -35.0)
        {
            i35 = i;
            break;
        }
    }

    const auto seconds = (double) (i35 - i5) / rate;
    return seconds * 60.0 / 30.0;
}
} // namespace

TEST (PlateReverb, TailDecaysAtTheRateTheDecayTimeAsks)
{
    constexpr double rate = 48000.0;
    for (float decay : { 0.8f, 2.0f, 5.0f })
    {
        PlateReverb plate;
        plate.prepare (rate);
        setPlain (plate, decay, 0.0f, 0.7f, 0.0f, 0.5f);

        const auto n = (int) (rate * decay * 1.5);
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
        left[0] = right[0] = 1.0f;

        for (int start = 0; start < n; start += 512)
        {
            const auto count = std::min (512, n - start);
            plate.process (left.data() + start, right.data() + start, count);
        }

        EXPECT_NEAR (measureRt60 (left, right, rate), decay, 0.12 * decay) << "decay " << decay;
    }
}

TEST (PlateReverb, IdenticalInputsGiveDifferentOutputs)
{
    PlateReverb plate;
    plate.prepare (44100.0);
    setPlain (plate, 2.0f, 0.3f, 0.7f, 0.2f, 0.5f);

    std::vector<float> left (8192), right (8192);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (i % 100 == 0) ? 1.0f : 0.0f;

    plate.process (left.data(), right.data(), 8192);

    double diff = 0.0, energy = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        diff += std::abs (left[i] - right[i]);
        energy += std::abs (left[i]);
    }
    EXPECT_GT (energy, 1.0);
    EXPECT_GT (diff, 0.1 * energy);
}

TEST (PlateReverb, OscillatorStandsStillAtRateZeroAndStaysOnTheUnitCircle)
{
    PlateReverb plate;
    plate.prepare (48000.0);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);

    setPlain (plate, 2.0f, 0.3f, 0.7f, 0.2f, 0.0f);
    plate.process (left.data(), right.data(), 512);
    EXPECT_EQ (plate.getLfoSin(), 0.0f);
    EXPECT_EQ (plate.getLfoCos(), 1.0f);

    // Five minutes at the fastest rate, in blocks: the phase advances as asked and the
    // per-block correction holds the amplitude at 1.
    setPlain (plate, 2.0f, 0.3f, 0.7f, 0.2f, 5.0f);
    const int blocks = 48000 * 300 / 512;
    for (int b = 0; b < blocks; ++b)
        plate.process (left.data(), right.data(), 512);

    const auto amplitude = std::hypot (plate.getLfoSin(), plate.getLfoCos());
    EXPECT_NEAR (amplitude, 1.0, 1.0e-5);

    const double phase = std::fmod (2.0 * 3.14159265358979 * 5.0 * (512.0 * blocks) / 48000.0, 2.0 * 3.14159265358979);
    EXPECT_NEAR (std::atan2 (plate.getLfoSin(), plate.getLfoCos()), std::remainder (phase, 2.0 * 3.14159265358979), 0.05);

    // An empty block still corrects the amplitude.
    plate.process (left.data(), right.data(), 0);
    EXPECT_NEAR (std::hypot (plate.getLfoSin(), plate.getLfoCos()), 1.0, 1.0e-5);
}

TEST (PlateReverb, ResetClearsTheTailButKeepsSettings)
{
    PlateReverb plate;
    plate.prepare (44100.0);
    setPlain (plate, 3.0f, 0.3f, 0.7f, 0.2f, 0.5f);

    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    left[0] = right[0] = 1.0f;
    plate.process (left.data(), right.data(), 4096);

    const auto gain = plate.getDecayGain();
    plate.reset();
    EXPECT_EQ (plate.getDecayGain(), gain);
    EXPECT_EQ (plate.getLfoSin(), 0.0f);
    EXPECT_EQ (plate.getLfoCos(), 1.0f);

    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    plate.process (left.data(), right.data(), 4096);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;
}
