#include "dsp/ToneFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

TEST (ToneFilter, MatchesJucesFilterToTheBitWhileCoefficientsStandStill)
{
    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;

    for (const auto& raw : { Coeffs::makeHighPass (48000.0, 20.0f), Coeffs::makeHighPass (44100.0, 250.0f),
                             Coeffs::makeLowPass (48000.0, 12000.0f), Coeffs::makeLowPass (32000.0, 15680.0f) })
    {
        ToneFilter ours;
        ours.setCoefficients (raw);

        juce::dsp::IIR::Filter<float> theirs;
        *theirs.coefficients = raw;
        theirs.reset();

        juce::Random random (5);
        for (int i = 0; i < 20000; ++i)
        {
            const auto x = random.nextFloat() * 2.0f - 1.0f;
            ASSERT_EQ (ours.processSample (x), theirs.processSample (x)) << i;
        }
    }
}

TEST (ToneFilter, CutoffsJumpingAtTheEnginesFastestRateStayBounded)
{
    // Cutoffs that jump between extremes every few samples pump these filters up
    // without bound; jumping every 64 samples, with the state rebuilt at each change,
    // they stay near their input. (The engine's own changes are far gentler: small steps
    // along a glide.)
    using Coeffs = juce::dsp::IIR::ArrayCoefficients<float>;
    juce::ScopedNoDenormals noDenormals;

    for (double rate : { 8000.0, 22050.0, 48000.0 })
    {
        ToneFilter highPass, lowPass;
        std::mt19937 rng ((unsigned) rate);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        float loudest = 0.0f;

        for (int i = 0; i < (int) rate; ++i)
        {
            if (i % 64 == 0)
            {
                const auto pick = [&] (float lo, float hi) { const auto r = unit (rng); return r < 0.3f ? lo : r < 0.6f ? hi : lo + (hi - lo) * unit (rng); };
                // The ranges the parameters allow.
                highPass.setCoefficients (Coeffs::makeHighPass (rate, std::min (pick (20.0f, 1000.0f), 0.49f * (float) rate)));
                lowPass.setCoefficients (Coeffs::makeLowPass (rate, std::min (pick (1000.0f, 20000.0f), 0.49f * (float) rate)));
            }

            const auto y = lowPass.processSample (highPass.processSample (unit (rng) * 2.0f - 1.0f));
            ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, sample " << i;
            loudest = std::max (loudest, std::abs (y));
        }

        EXPECT_LT (loudest, 32.0f) << rate << " Hz";
    }
}
