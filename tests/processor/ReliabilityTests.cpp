// Scenario runs through the processor: everything a host might do to it, at every rate
// and block size, with parameters thrown around between blocks.
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "editor/EmberluneAudioProcessorEditor.h"
#include "editor/spectrum/SpectrumDisplay.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace testing_helpers;

namespace
{
/** Sets every parameter to a random value, or with some probability to an end of its range. */
void throwParameters (EmberluneAudioProcessor& p, std::mt19937& rng)
{
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    for (auto* param : p.getParameters())
    {
        const auto roll = uniform (rng);
        param->setValueNotifyingHost (roll < 0.2f ? 0.0f : roll < 0.4f ? 1.0f : uniform (rng));
    }
}

void fillNoise (juce::AudioBuffer<float>& b, int n, std::mt19937& rng, float amplitude)
{
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, dist (rng));
}

float blockPeak (const juce::AudioBuffer<float>& b, int n)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
        {
            const auto s = b.getSample (c, i);
            if (! std::isfinite (s))
                return std::numeric_limits<float>::infinity();
            m = std::max (m, std::abs (s));
        }
    return m;
}
} // namespace

TEST (Reliability, EveryRateAndBlockSizeWithParametersThrownAround)
{
    // 0: a random rate, not necessarily a whole number of hertz, as some hosts send.
    const double rates[] { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 0.0 };
    const int blockSizes[] { 1, 2, 3, 17, 64, 511, 4096, 8192, -1 }; // -1: a random size every block

    for (auto tableRate : rates)
    {
        for (auto blockSize : blockSizes)
        {
            EmberluneAudioProcessor p;
            std::mt19937 rng ((unsigned) tableRate + (unsigned) blockSize);
            const auto rate = tableRate > 0.0 ? tableRate : std::uniform_real_distribution<double> (8000.0, 384000.0) (rng);
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
            // The random block size runs up to sixteen times the prepared size.
            p.prepareToPlay (rate, std::max (blockSize, 512));

            juce::AudioBuffer<float> buffer (2, 8192);
            juce::MidiBuffer midi;
            const auto total = (int) (rate * 0.3);
            float loudest = 0.0f;

            for (int done = 0; done < total;)
            {
                const auto n = blockSize > 0 ? blockSize : std::uniform_int_distribution<int> (1, 8192) (rng);
                if (std::uniform_int_distribution<int> (0, 3) (rng) == 0)
                    throwParameters (p, rng);

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                fillNoise (block, n, rng, 1.0f);
                p.processBlock (block, midi);
                loudest = std::max (loudest, blockPeak (block, n));
                ASSERT_TRUE (std::isfinite (loudest)) << "after " << done << " samples";
                done += n;
            }

            // Full-scale noise in, every setting at random: switching tone filters
            // leave transients, but nothing grows.
            EXPECT_LT (loudest, 32.0f);
        }
    }
}

TEST (Reliability, PrepareAgainMidStream)
{
    EmberluneAudioProcessor p;
    std::mt19937 rng (11);
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;

    struct Setting { double rate; int block; };
    const Setting settings[] { { 44100.0, 512 }, { 96000.0, 64 }, { 8000.0, 8192 }, { 384000.0, 1 }, { 48000.0, 333 }, { 22050.0, 4096 } };

    for (int round = 0; round < 3; ++round)
    {
        for (const auto& s : settings)
        {
            p.prepareToPlay (s.rate, s.block);
            throwParameters (p, rng);
            for (int b = 0; b < 20; ++b)
            {
                // Hosts sometimes send more than they announced.
                const auto n = b == 7 ? std::min (8192, s.block * 3) : s.block;
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                fillNoise (block, n, rng, 0.8f);
                p.processBlock (block, midi);
                ASSERT_LT (blockPeak (block, n), 32.0f) << s.rate << " Hz, block " << s.block;
            }
        }
    }
}

TEST (Reliability, TailDiesAwayToExactZeros)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        EmberluneAudioProcessor p;
        p.prepareToPlay (rate, 512);
        const auto tailSeconds = p.getTailLengthSeconds();

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        std::mt19937 rng (3);

        for (int done = 0; done < (int) rate; done += 512)
        {
            fillNoise (block, 512, rng, 0.5f);
            p.processBlock (block, midi);
        }

        // Silence from here: below -100 dBFS within twice the tail, exact zeros within 30 s.
        const auto threshold = std::pow (10.0f, -100.0f / 20.0f);
        double quietAt = -1.0, zeroAt = -1.0;
        for (int done = 0; done < (int) (rate * 30.0); done += 512)
        {
            block.clear();
            p.processBlock (block, midi);
            const auto peakNow = block.getMagnitude (0, 512);
            const auto seconds = (double) done / rate;
            if (quietAt < 0.0 && peakNow < threshold)
                quietAt = seconds;
            if (peakNow >= threshold)
                quietAt = -1.0;
            if (peakNow == 0.0f && zeroAt < 0.0)
                zeroAt = seconds;
            if (peakNow != 0.0f)
                zeroAt = -1.0;
        }

        EXPECT_GE (quietAt, 0.0);
        EXPECT_LE (quietAt, 2.0 * tailSeconds);
        EXPECT_GE (zeroAt, 0.0) << "still not exactly silent after 30 s";
    }
}

TEST (Reliability, TenMinuteSoakWithAutomationAndADisplay)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    EmberluneAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 480);
    p.prepareToPlay (48000.0, 480);
    SpectrumDisplay display (p);

    std::mt19937 rng (2026);
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    size_t allocations = 0;
    float loudest = 0.0f;
    const int blocks = 48000 * 600 / 480;

    for (int b = 0; b < blocks; ++b)
    {
        if (b % 5 == 0) // automation every 50 ms, off the audio path
        {
            auto* param = p.getParameters()[std::uniform_int_distribution<int> (0, 13) (rng)];
            param->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        }

        // Bursts and gaps, so the ducker works.
        fillNoise (block, 480, rng, (b / 40) % 3 == 0 ? 0.0f : 0.4f);

        {
            AllocationCounter counter;
            p.processBlock (block, midi);
            allocations += counter.count();
        }

        loudest = std::max (loudest, blockPeak (block, 480));
        if (b % 3 == 0)
            display.tick();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (std::isfinite (loudest));
    EXPECT_LT (loudest, 16.0f);
}

// The threads a host runs at once: its audio thread processing while its automation
// thread throws every parameter around and the message thread opens and closes
// editors, picks presets, drives the display and saves the state.
TEST (Threads, EditorPresetsAndDisplayAgainstTheAudioThread)
{
    EmberluneAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    float loudest = 0.0f; // the audio thread's alone until it is joined

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::mt19937 rng (1);
        while (running.load())
        {
            fillNoise (buffer, 256, rng, 0.5f);
            p.processBlock (buffer, midi);
            loudest = std::max (loudest, blockPeak (buffer, 256));
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        std::mt19937 rng (2);
        while (running.load())
        {
            throwParameters (p, rng);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto* e = dynamic_cast<EmberluneAudioProcessorEditor*> (editor.get());
        EXPECT_NE (e, nullptr);
        if (e == nullptr)
            break; // the threads are still to be joined below

        for (int tick = 0; tick < 6; ++tick)
        {
            e->getPresetBox().setSelectedId (1 + (round + tick) % 10, juce::sendNotificationSync);
            e->tick();
            e->getSpectrum().tick();
            juce::MemoryBlock state;
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    running = false;
    audio.join();
    automation.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (std::isfinite (loudest));
    EXPECT_LT (loudest, 32.0f);
    EXPECT_FALSE (p.analysisWanted.load());
}
