#include "AllocationCounter.h"
#include "TestHelpers.h"
#include "TimelinePlayHead.h"

#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <random>

using namespace testing_helpers;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout l;
    l.inputBuses.add (in);
    l.inputBuses.add (juce::AudioChannelSet::disabled()); // the sidechain, off
    l.outputBuses.add (out);
    return l;
}

} // namespace

TEST (Processor, Identity)
{
    EmberluneAudioProcessor p;
    EXPECT_EQ (p.getName(), "Emberlune");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, BusLayouts)
{
    struct Case { juce::AudioChannelSet in, out; bool supported; };
    const Case cases[] {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    EmberluneAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, MixZeroGivesTheInputBackAndMonoInputReachesBothChannels)
{
    for (bool mono : { false, true })
    {
        EmberluneAudioProcessor p;
        if (mono)
            ASSERT_TRUE (p.setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));

        setParam (p, ParamIDs::mix, 0.0f);
        p.prepareToPlay (48000.0, 256);

        auto input = stereoNoise (4096, 0.5f);
        auto buffer = input;
        if (mono)
            buffer.copyFrom (1, 0, noise (4096, 0.9f, 99).data(), 4096); // leftovers, not input

        processInBlocks (p, buffer, 256);

        for (int i = 0; i < 4096; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (mono ? 0 : 1, i)) << i;
        }
    }
}

TEST (Processor, MonoInputFeedsTheReverbOnBothChannels)
{
    // With mono in, the wet output must match a stereo instance fed the same signal on
    // both channels.
    EmberluneAudioProcessor mono, stereo;
    ASSERT_TRUE (mono.setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    for (auto* p : { &mono, &stereo })
    {
        setParam (*p, ParamIDs::mix, 100.0f);
        p->prepareToPlay (44100.0, 512);
    }

    const auto signal = noise (8192, 0.3f);
    juce::AudioBuffer<float> a (2, 8192), b (2, 8192);
    a.copyFrom (0, 0, signal.data(), 8192);
    a.clear (1, 0, 8192);
    b.copyFrom (0, 0, signal.data(), 8192);
    b.copyFrom (1, 0, signal.data(), 8192);

    processInBlocks (mono, a, 512);
    processInBlocks (stereo, b, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
    EXPECT_GT (rms (a.getReadPointer (0), 8192), 1.0e-3);
}

TEST (Processor, MixChangeRampsLinearlyOverTwentyMilliseconds)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    p.prepareToPlay (48000.0, 2048);

    // Opposite channels cancel in the reverb's mono sum, so the output is the dry part
    // alone: (1 - m) * dry.
    juce::AudioBuffer<float> buffer (2, 2048);
    auto fill = [&buffer]
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, 1.0f);
            buffer.setSample (1, i, -1.0f);
        }
    };

    fill();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 2047), 1.0f - getParam (p, ParamIDs::mix) * 0.01f);

    setParam (p, ParamIDs::mix, 80.0f);
    ASSERT_EQ (getParam (p, ParamIDs::mix), 80.0f);
    fill();
    p.processBlock (buffer, midi);

    const auto step = buffer.getSample (0, 1) - buffer.getSample (0, 0);
    EXPECT_NEAR (step, -0.5f / 960.0f, 1.0e-6f);
    for (int i = 1; i < 959; ++i)
        ASSERT_NEAR (buffer.getSample (0, i) - buffer.getSample (0, i - 1), step, 1.0e-6f) << i;

    // The last step lands on the target exactly, absorbing the rounding the additions
    // accumulated on the way.
    EXPECT_NEAR (buffer.getSample (0, 959) - buffer.getSample (0, 958), step, 2.0e-5f);

    EXPECT_NE (buffer.getSample (0, 958), buffer.getSample (0, 959));
    for (int i = 959; i < 2048; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 1.0f - 80.0f * 0.01f) << i; // 0.79999995f, not 0.8f
    EXPECT_EQ (buffer.getSample (1, 1500), -(1.0f - 80.0f * 0.01f));
}

TEST (Processor, MixHundredIsTheDuckedWetSignalAlone)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 100.0f);
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    p.prepareToPlay (44100.0, 512);

    // A left/right-opposite input has a silent wet signal: nothing of the dry passes.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.5f);
    }
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (Processor, DuckingMeterFollowsTheBlocksSmallestGain)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::duckDepth, 60.0f);
    setParam (p, ParamIDs::duckThreshold, -60.0f);
    setParam (p, ParamIDs::duckAttack, 1.0f);
    setParam (p, ParamIDs::duckRelease, 50.0f);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.duckingDb.load(), 0.0f);

    auto loud = stereoNoise (48000, 1.0f);
    processInBlocks (p, loud, 512);
    EXPECT_NEAR (p.duckingDb.load(), 60.0f, 0.1f);

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_NEAR (p.duckingDb.load(), 60.0f, 0.1f);

    // Ducking off: depth 0, the reduction releases and the meter reads exactly 0.
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    auto more = stereoNoise (48000, 1.0f, 3);
    processInBlocks (p, more, 512);
    EXPECT_EQ (p.duckingDb.load(), 0.0f);

    // prepareToPlay resets the meter.
    setParam (p, ParamIDs::duckEnabled, 1.0f);
    processInBlocks (p, loud, 512);
    EXPECT_GT (p.duckingDb.load(), 50.0f);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.duckingDb.load(), 0.0f);
}

TEST (Processor, InputPeakOnlyRisesUntilTheConsumerTakesIt)
{
    EmberluneAudioProcessor p;
    p.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (1, 10, -0.7f);
    buffer.setSample (0, 20, 0.3f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.inputPeak.load(), 0.7f);

    buffer.clear();
    buffer.setSample (0, 5, 0.2f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.inputPeak.load(), 0.7f);

    EXPECT_EQ (p.inputPeak.exchange (0.0f), 0.7f);
    buffer.clear();
    buffer.setSample (0, 5, 0.2f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.inputPeak.load(), 0.2f);

    // Neither empty nor one-channel blocks touch the meters or the audio.
    p.inputPeak.store (0.0f);
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 3, 0.9f);
    p.processBlock (mono, midi);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (mono.getSample (0, 3), 0.9f);
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.9f);
}

TEST (Processor, AnalysisIsWrittenOnlyWhileWantedAndNeverOverwritesUnreadSamples)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 100.0f);
    p.prepareToPlay (48000.0, 1024);
    auto& fifo = p.analysisFifo.fifo;

    auto signal = stereoNoise (4096, 0.5f);
    processInBlocks (p, signal, 1024);
    EXPECT_EQ (fifo.getNumReady(), 0);

    p.analysisWanted = true;
    auto block = stereoNoise (1024, 0.5f, 11);
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    ASSERT_EQ (fifo.getNumReady(), 1024);

    // Ducked samples are the wet samples times this block's gains; the output at mix
    // 100 is the ducked wet signal, so its mono sum matches the ducked stream.
    for (int i = 0; i < 1024; ++i)
    {
        const auto wet = p.analysisFifo.wetSamples[(size_t) i];
        const auto ducked = p.analysisFifo.duckedSamples[(size_t) i];
        const auto outMono = (block.getSample (0, i) + block.getSample (1, i)) * 0.5f;
        ASSERT_LE (std::abs (ducked), std::abs (wet) + 1.0e-7f) << i;
        ASSERT_NEAR (outMono, ducked, 1.0e-6f) << i;
    }
    const auto firstWet = p.analysisFifo.wetSamples[0];

    // Nobody drains: at most capacity - 1 samples wait, and later blocks drop theirs.
    for (int b = 0; b < 40; ++b)
    {
        auto more = stereoNoise (1024, 0.5f, 20u + (std::uint32_t) b);
        p.processBlock (more, midi);
    }
    EXPECT_EQ (fifo.getNumReady(), AnalysisFifo::capacity - 1);
    EXPECT_EQ (p.analysisFifo.wetSamples[0], firstWet);

    // Draining frees space for the next block; it lands after the wrap.
    fifo.finishedRead (4096);
    p.processBlock (block, midi);
    EXPECT_EQ (fifo.getNumReady(), AnalysisFifo::capacity - 1 - 4096 + 1024);
}

TEST (Processor, TailLengthFollowsDecay)
{
    EmberluneAudioProcessor p;
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), (double) 2.0f + 0.2);
    setParam (p, ParamIDs::decay, 30.0f);
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 30.2);
}

TEST (Processor, OversizedBlocksGrowTheScratchAndProcessNormally)
{
    EmberluneAudioProcessor a, b;
    a.prepareToPlay (48000.0, 64);
    b.prepareToPlay (48000.0, 8192);

    auto big = stereoNoise (8192, 0.5f);
    auto same = big;
    juce::MidiBuffer midi;
    a.processBlock (big, midi);
    b.processBlock (same, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (big.getSample (c, i), same.getSample (c, i));
}

TEST (Processor, BlockSizeDoesNotChangeTheOutput)
{
    // Parameters are read per block but the audio path has no block-dependent state
    // beyond that: with steady parameters any blocking gives the same samples.
    auto render = [] (int blockSize)
    {
        EmberluneAudioProcessor p;
        // The oscillator's amplitude is corrected once per block, so only a still
        // modulation makes the output independent of the blocking.
        setParam (p, ParamIDs::modDepth, 0.0f);
        p.prepareToPlay (44100.0, 512);
        auto signal = stereoNoise (9000, 0.4f);
        processInBlocks (p, signal, blockSize);
        return signal;
    };

    const auto reference = render (512);
    for (int blockSize : { 1, 17, 333 })
    {
        const auto other = render (blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 9000; ++i)
                ASSERT_EQ (other.getSample (c, i), reference.getSample (c, i)) << blockSize << " " << c << ":" << i;
    }
}

TEST (Processor, ProcessingAllocatesNothingOncePrepared)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    EmberluneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    // A transport that starts, stops and jumps, so the modulation is realigned now and then.
    TimelinePlayHead head;
    p.setPlayHead (&head);

    auto signal = stereoNoise (512, 0.5f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::mt19937 rng (5);

    size_t allocations = 0;
    for (int round = 0; round < 200; ++round)
    {
        // Parameter changes happen off the audio thread, outside the counted region.
        if (round % 10 == 0)
            for (auto* prm : p.getParameters())
                prm->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));

        p.analysisWanted = (round / 50) % 2 == 1;
        if (round % 60 == 0)
            p.analysisFifo.fifo.reset();

        const auto n = round % 3 == 0 ? 512 : std::uniform_int_distribution<int> (0, 512) (rng);
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, signal, c, 0, n);

        head.playing = round % 13 != 0;
        head.position = round % 17 == 0 ? head.position + 48000 : head.position + n;

        AllocationCounter counter;
        p.processBlock (buffer, midi);
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u) << (AllocationCounter::countsMalloc() ? "" : "(operator new only)");
}

TEST (Processor, EveryParameterAtItsExtremesStaysFiniteAndBounded)
{
    const auto& ids = ParamIDs::all;

    for (int combination = 0; combination < 64; ++combination)
    {
        EmberluneAudioProcessor p;
        std::mt19937 rng ((unsigned) combination);
        for (auto* id : ids)
        {
            auto* prm = p.apvts.getParameter (id);
            const auto extreme = combination == 0 ? 0.0f : combination == 1 ? 1.0f
                               : (float) std::uniform_int_distribution<int> (0, 1) (rng);
            prm->setValueNotifyingHost (extreme);
        }

        p.prepareToPlay (96000.0, 1024);
        auto signal = stereoNoise (96000, 1.0f, (std::uint32_t) combination);
        processInBlocks (p, signal, 1024);

        ASSERT_TRUE (allFinite (signal)) << combination;
        EXPECT_LT (signal.getMagnitude (0, 96000), 8.0f) << combination;
    }
}

#if defined (__GLIBC__)
 #include <malloc.h>

TEST (Processor, MemoryPerInstanceStaysSmallAtEveryRate)
{
    // The C library's own count, which a sanitizer's allocator does not keep.
    if (! AllocationCounter::countsMalloc())
        GTEST_SKIP() << "the C library's allocator is not the one in use";

    // What one prepared instance holds on the heap, as the allocator counts it: most of
    // it the predelay's line, long enough for a quarter note at 30 BPM (2 s).
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // In use from the heap, and in the blocks large allocations get of their own.
        const auto inUse = [] { const auto m = mallinfo2(); return (double) m.uordblks + (double) m.hblkhd; };
        const auto before = inUse();
        auto p = std::make_unique<EmberluneAudioProcessor>();
        p->prepareToPlay (rate, 512);
        const auto bytes = inUse() - before;
        std::cout << "one instance prepared at " << rate << " Hz: " << juce::String (bytes / 1048576.0, 2) << " MiB\n";
        // The line alone is 2 s of floats, rounded up to a power of two.
        EXPECT_GT (bytes, 2.0 * rate * 4.0);
        EXPECT_LT (bytes, 8.0 * rate * 4.0 + 1048576.0);
    }
}
#endif
