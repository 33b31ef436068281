// The spectrum display's analyser, headless: samples written into an analysis FIFO as the
// audio thread writes them, frames run by hand, and the spectra and band levels read.

#include "editor/spectrum/SpectrumSignals.h"

#include "editor/spectrum/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace spectrum_signals;
using Stream = SpectrumAnalyser::Stream;

TEST (SpectrumAnalyser, SineOnABinReadsZeroDecibels)
{
    SpectrumAnalyser analyser;
    AnalysisFifo fifo;

    const auto hz = 100 * binHz48k;
    double phase = 0.0;
    for (int frame = 0; frame < 60; ++frame)
    {
        feed (fifo, sine (4096, hz, 48000.0, phase), std::vector<float> (4096, 0.0f));
        EXPECT_TRUE (analyser.runFrame (fifo));
    }

    const auto& power = analyser.getPower (Stream::wet);
    EXPECT_NEAR (power[100], 1.0f, 1.0e-3f);
    EXPECT_NEAR (power[101], 0.25f, 1.0e-3f); // the Hann window's neighbouring bin
    EXPECT_LT (analyser.getPower (Stream::ducked)[100], 1.0e-12f);

    // A processor not prepared has a sample rate of 0, taken as 48 kHz. A band narrower
    // than a bin interpolates: a quarter of the way to the next bin.
    const auto quarter = (float) (100.25 * binHz48k);
    EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, quarter - 1.0f, quarter + 1.0f, 0.0), 10.0f * std::log10 (0.8125f), 0.02f);
    EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, (float) hz - 0.5f, (float) hz + 0.5f, 0.0), 0.0f, 0.01f);

    // A band over several bins averages them: bins 99, 100 and 101.
    EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, (float) (98.6 * binHz48k), (float) (101.4 * binHz48k), 0.0),
                 10.0f * std::log10 (0.5f), 0.02f);
    EXPECT_EQ (analyser.bandLevelDb (Stream::ducked, 1000.0f, 2000.0f, 0.0), SpectrumAnalyser::floorDb);
}

TEST (SpectrumAnalyser, ReadsBandsAtTheSampleRateItIsGiven)
{
    // A sine on bin 100 at each rate reads 0 dB in its band at that rate, and nothing
    // like it where another rate would put bin 100.
    struct Case { double rate, sineRate; };
    for (const auto& c : { Case { 0.0, 48000.0 }, Case { 44100.0, 44100.0 }, Case { 96000.0, 96000.0 } })
    {
        SpectrumAnalyser analyser;
        AnalysisFifo fifo;
        double phase = 0.0;
        const auto hz = 100.0 * c.sineRate / 4096.0;
        for (int frame = 0; frame < 60; ++frame)
        {
            const auto s = sine (4096, hz, c.sineRate, phase);
            feed (fifo, s, s);
            analyser.runFrame (fifo);
        }
        EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, (float) hz - 1.0f, (float) hz + 1.0f, c.rate), 0.0f, 0.02f) << c.sineRate;
        EXPECT_LT (analyser.bandLevelDb (Stream::wet, (float) hz - 1.0f, (float) hz + 1.0f, 2.0 * c.sineRate), -60.0f) << c.sineRate;
    }
}

TEST (SpectrumAnalyser, BinZeroNeverEntersACurve)
{
    SpectrumAnalyser analyser;
    AnalysisFifo fifo;

    // A DC level of 0.5 puts power 1 in bin 0 and 0.25 in bin 1 (Hann leakage).
    for (int frame = 0; frame < 60; ++frame)
    {
        feed (fifo, std::vector<float> (4096, 0.5f), std::vector<float> (4096, 0.5f));
        analyser.runFrame (fifo);
    }
    ASSERT_NEAR (analyser.getPower (Stream::wet)[0], 1.0f, 1.0e-3f);

    EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, 0.1f, 2.0f, 0.0), 20.0f * std::log10 (0.5f), 0.02f);
    EXPECT_NEAR (analyser.bandLevelDb (Stream::wet, 0.0f, (float) (3.0 * binHz48k), 0.0), 10.0f * std::log10 (0.25f / 3.0f), 0.05f);
}

TEST (SpectrumAnalyser, SpectraDecayWithoutNewSamples)
{
    SpectrumAnalyser analyser;
    AnalysisFifo fifo;

    double phase = 0.0;
    const auto hz = 200 * binHz48k;
    for (int frame = 0; frame < 40; ++frame)
    {
        const auto s = sine (4096, hz, 48000.0, phase, 0.5f);
        feed (fifo, s, s);
        analyser.runFrame (fifo);
    }

    const auto level = [&] (Stream s) { return analyser.bandLevelDb (s, (float) hz - 1.0f, (float) hz + 1.0f, 0.0); };
    auto wet = level (Stream::wet), ducked = level (Stream::ducked);

    for (int frame = 0; frame < 10; ++frame)
    {
        const auto before = analyser.getPower (Stream::wet);
        EXPECT_FALSE (analyser.runFrame (fifo));

        // Each bin keeps its share, to the bit, which is 1.25 dB lower a frame.
        const auto& after = analyser.getPower (Stream::wet);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ (after[i], SpectrumAnalyser::keptShare * before[i]) << "bin " << i;
        EXPECT_NEAR (level (Stream::wet), wet - 1.2494f, 0.001f);
        EXPECT_NEAR (level (Stream::ducked), ducked - 1.2494f, 0.001f);
        wet = level (Stream::wet);
        ducked = level (Stream::ducked);
    }
}

TEST (SpectrumAnalyser, AnEmptyFifoKeepsTheLastSamples)
{
    // Two analysers hear the same tone and then the same few samples of silence; one of
    // them runs ten frames with nothing in between. Its history still holds the tone, so
    // its next transform is the other's: each bin gains the very same power from it.
    SpectrumAnalyser paused, straight;
    AnalysisFifo pausedFifo, straightFifo;
    double phase = 0.0;
    for (int frame = 0; frame < 20; ++frame)
    {
        const auto s = sine (1600, 100 * binHz48k, 48000.0, phase);
        feed (pausedFifo, s, s);
        feed (straightFifo, s, s);
        paused.runFrame (pausedFifo);
        straight.runFrame (straightFifo);
    }

    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE (paused.runFrame (pausedFifo));

    const std::vector<float> silence (160, 0.0f);
    const auto pausedBefore = paused.getPower (Stream::wet), straightBefore = straight.getPower (Stream::wet);
    feed (pausedFifo, silence, silence);
    feed (straightFifo, silence, silence);
    EXPECT_TRUE (paused.runFrame (pausedFifo));
    EXPECT_TRUE (straight.runFrame (straightFifo));

    const auto gained = [] (const SpectrumAnalyser& a, const std::vector<float>& before, size_t bin)
    {
        return a.getPower (Stream::wet)[bin] - SpectrumAnalyser::keptShare * before[bin];
    };
    EXPECT_GT (gained (paused, pausedBefore, 100), 0.2f * SpectrumAnalyser::newShare); // the tone, not silence
    for (size_t bin = 0; bin < (size_t) SpectrumAnalyser::numBins; ++bin)
    {
        const auto expected = gained (straight, straightBefore, bin);
        ASSERT_NEAR (gained (paused, pausedBefore, bin), expected, 1.0e-6f * std::max (1.0f, straightBefore[bin])) << "bin " << bin;
    }
}

TEST (SpectrumAnalyser, OnlyTheLast4096WaitingSamplesReachTheTransform)
{
    for (bool toneLast : { false, true })
    {
        SpectrumAnalyser analyser;
        AnalysisFifo fifo;

        double phase = 0.0;
        const auto tone = sine (6000, 100 * binHz48k, 48000.0, phase);
        const std::vector<float> silence (4096, 0.0f);

        // 10096 samples wait: three reads of the FIFO in one frame.
        feed (fifo, toneLast ? std::vector<float> (6000, 0.0f) : tone, toneLast ? std::vector<float> (6000, 0.0f) : tone);
        feed (fifo, toneLast ? std::vector<float> (tone.end() - 4096, tone.end()) : silence,
              toneLast ? std::vector<float> (tone.end() - 4096, tone.end()) : silence);
        EXPECT_TRUE (analyser.runFrame (fifo));

        EXPECT_EQ (fifo.fifo.getNumReady(), 0);
        const auto peak = analyser.getPower (Stream::wet)[100];
        if (toneLast)
            EXPECT_NEAR (peak, 0.25f, 1.0e-3f); // one analysis, smoothed in by a quarter
        else
            EXPECT_EQ (peak, 0.0f);
    }
}

TEST (SpectrumAnalyser, FallsBelowTheFloorOnlyOnceItHasDecayed)
{
    SpectrumAnalyser analyser;
    AnalysisFifo fifo;
    EXPECT_TRUE (analyser.isBelowFloor());

    // A full-scale tone's bin decays from 1 by a quarter a frame: under the floor's
    // power (-96 dB, 2.5e-10) after 77 frames.
    double phase = 0.0;
    for (int frame = 0; frame < 60; ++frame)
    {
        const auto s = sine (4096, 100 * binHz48k, 48000.0, phase);
        feed (fifo, s, s);
        analyser.runFrame (fifo);
    }
    EXPECT_FALSE (analyser.isBelowFloor());

    int frames = 0;
    while (! analyser.isBelowFloor() && frames < 200)
    {
        analyser.runFrame (fifo);
        ++frames;
    }
    EXPECT_GE (frames, 76);
    EXPECT_LE (frames, 78);
}
