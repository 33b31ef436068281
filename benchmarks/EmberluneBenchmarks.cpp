// Time per stereo frame at 48 kHz of the plate, the engine and the whole processor,
// against JUCE's own reverb on the same input in the same binary. Repetitions are
// interleaved at random; the summary gives each figure's median and spread and, per
// repetition, the ratio of ours to the peer measured in that same repetition.
#include "dsp/PlateReverb.h"
#include "dsp/ReverbEngine.h"
#include "editor/spectrum/SpectrumDisplay.h"
#include "processor/EmberluneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Every benchmark and both fixed runs prepare at this rate. The burst length, the display's tick
// interval, fixedFrames and the summary's heading have 48 kHz written into them separately, so a
// new rate must be carried to each of those.
constexpr double rate = 48000.0;
constexpr int signalLength = 48000; // one second, played in a loop

enum class Input { quiet, loud, bursts };

/** -60 dBFS noise (ducking idle), -20 dBFS noise (ducking active) or speech-like
    bursts: 250 ms of -20 dBFS noise, 250 ms of silence. */
juce::AudioBuffer<float> makeInput (Input kind)
{
    juce::AudioBuffer<float> b (2, signalLength);
    // The seed is fixed, so each benchmark given the same kind of input hears exactly the same
    // samples, on every run.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < signalLength; ++i)
    {
        // For bursts, i / 12000 numbers the quarter seconds: samples 0 to 11999 are noise, 12000
        // to 23999 silence, and so on. Noise is drawn even where the level is 0, so the generator
        // stays in step and a burst holds the same samples as the loud input at that place.
        const auto level = kind == Input::quiet ? 0.001f : kind == Input::loud ? 0.1f : ((i / 12000) % 2 == 0 ? 0.1f : 0.0f);
        b.setSample (0, i, level * noise (rng));
        b.setSample (1, i, level * noise (rng));
    }
    return b;
}

// The timed loop shared by all benchmarks. The processing works in place, so each iteration first
// copies fresh input into the block; that copy is part of every figure, the peer's included.
template <typename ProcessBlock>
void runBlocks (benchmark::State& state, const juce::AudioBuffer<float>& input, ProcessBlock&& process)
{
    const auto blockSize = (int) state.range (0);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        process (block);
        // These two make the compiler assume the samples are read, so it cannot drop the
        // processing as having no effect.
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        // Wrapping at signalLength - blockSize keeps the next copy inside the input. With 512
        // frames the wrap is at 47488: after 47104 comes 47616, which becomes 128, and even the
        // highest position, 47487, ends at 47999.
        position = (position + blockSize) % (signalLength - blockSize);
    }

    state.SetItemsProcessed (state.iterations() * blockSize); // frames
}

void plateAlone (benchmark::State& state)
{
    const auto input = makeInput (Input::loud);
    PlateReverb plate;
    plate.prepare (rate);
    // Decaying reverb tails can sink into denormal numbers, which many processors handle far more
    // slowly; they are flushed to zero until this goes out of scope.
    juce::ScopedNoDenormals noDenormals;
    runBlocks (state, input, [&] (juce::AudioBuffer<float>& b)
    {
        // Setting the parameters is timed with the audio, once per block, so its cost is shared
        // among 64 frames or 512.
        plate.setParameters (2.0f, 0.3f, 0.7f, 0.2f, 0.5f);
        plate.process (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
    });
}

void engine (benchmark::State& state)
{
    const auto input = makeInput (Input::loud);
    ReverbEngine e;
    e.prepare (rate, (int) state.range (0));
    juce::ScopedNoDenormals noDenormals;
    runBlocks (state, input, [&] (juce::AudioBuffer<float>& b)
    {
        e.setParameters (ReverbParams {});
        e.process (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
    });
}

void processor (benchmark::State& state, Input kind, bool withDisplay)
{
    const auto input = makeInput (kind);
    EmberluneAudioProcessor p;
    p.setRateAndBufferSizeDetails (rate, (int) state.range (0));
    p.prepareToPlay (rate, (int) state.range (0));
    // Declared after the processor it is built on, so it is destroyed before it.
    std::unique_ptr<SpectrumDisplay> display (withDisplay ? new SpectrumDisplay (p) : nullptr);
    juce::MidiBuffer midi;
    int sinceTick = 0;

    runBlocks (state, input, [&] (juce::AudioBuffer<float>& b)
    {
        p.processBlock (b, midi);
        // The display drains the FIFO at 30 Hz, as the editor's timer would.
        if (display != nullptr && (sinceTick += b.getNumSamples()) >= 1600)
        {
            // The tick is called by hand, as no message loop runs during the benchmark. Blocks of
            // 64 frames reach 1600 after exactly 25 blocks; blocks of 512 pass it on the fourth,
            // at 2048.
            sinceTick = 0;
            display->tick();
        }
    });
}

void processorDuckingIdle (benchmark::State& s)   { processor (s, Input::quiet, false); }
void processorDuckingActive (benchmark::State& s) { processor (s, Input::loud, false); }
void processorBursts (benchmark::State& s)        { processor (s, Input::bursts, false); }
void processorBurstsDisplay (benchmark::State& s) { processor (s, Input::bursts, true); }

/** The peer: JUCE's own stereo reverb, wet only, on the ducking-active input. */
void peerJuceReverb (benchmark::State& state)
{
    const auto input = makeInput (Input::loud);
    juce::dsp::Reverb reverb;
    reverb.prepare ({ rate, (juce::uint32) state.range (0), 2 });
    juce::dsp::Reverb::Parameters params;
    params.wetLevel = 1.0f;
    params.dryLevel = 0.0f;
    reverb.setParameters (params);
    juce::ScopedNoDenormals noDenormals;

    runBlocks (state, input, [&] (juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> block (b);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

/** Collects every repetition's time per frame, keyed by benchmark family and block. */
class Collector : public benchmark::ConsoleReporter
{
public:
    // Times are appended as they are reported, and the summary pairs a benchmark's i-th time with
    // the peer's i-th.
    std::map<std::string, std::vector<double>> nsPerFrame;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // Repetitions also produce aggregate rows such as mean and deviation, which must not be
        // mixed in with the measurements. The accumulated time is in seconds for all iterations:
        // 0.05 s over 10000 iterations is 5000 ns a block, or 78.1 ns a frame at 64 frames.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nsPerFrame[run.benchmark_name()].push_back (run.real_accumulated_time * 1.0e9 / (double) run.iterations
                                                             / (double) blockOf (run.benchmark_name()));
    }

    // Reads the number after the last slash, so "engine/512" gives 512. The block size must
    // therefore stay the last part of every registered name: an option that appends text there
    // would make stoi throw, and a second argument would be taken for the block.
    static int blockOf (const std::string& name)
    {
        return std::stoi (name.substr (name.rfind ('/') + 1));
    }
};

constexpr int fixedFrames = 48000 * 5;

/** Five seconds at 48 kHz in blocks of `blockSize` (the last one shorter where the block
    does not divide them), for counting instructions under callgrind, which counts only
    inside this function: the set-up and the input are made before. */
__attribute__ ((noinline)) void runFixedSignal (bool peer, int blockSize, const juce::AudioBuffer<float>& input,
                                                EmberluneAudioProcessor& p, juce::dsp::Reverb& reverb)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::ScopedNoDenormals noDenormals;

    for (int done = 0; done < fixedFrames; done += blockSize)
    {
        // At 512 frames, 468 full blocks make 239616 frames and the last one holds the remaining
        // 384. Shrinking the buffer for it reuses the memory already allocated.
        const auto n = std::min (blockSize, fixedFrames - done);
        if (n != block.getNumSamples())
            block.setSize (2, n, false, false, true);

        // main limits the block to half the input's length, so this modulus is at least 24000 and
        // the copy stays inside the input.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, done % (signalLength - blockSize), n);

        if (peer)
        {
            juce::dsp::AudioBlock<float> audioBlock (block);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));
        }
        else
        {
            p.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}

// Takes its own copy because sorting would destroy the repetition order the ratios depend on. An
// even count averages the middle two: 1, 2, 4, 10 gives 3.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]));
}
} // namespace

// The argument is the block size. Each size used here needs a peerJuceReverb run of the same size,
// as the summary looks the peer up by block.
BENCHMARK (plateAlone)->Arg (64)->Arg (512);
BENCHMARK (engine)->Arg (64)->Arg (512);
BENCHMARK (processorDuckingIdle)->Arg (64)->Arg (512);
BENCHMARK (processorDuckingActive)->Arg (64)->Arg (512);
BENCHMARK (processorBursts)->Arg (64)->Arg (512);
BENCHMARK (processorBurstsDisplay)->Arg (64)->Arg (512);
BENCHMARK (peerJuceReverb)->Arg (64)->Arg (512);

int main (int argc, char** argv)
{
    // Comes first so that it outlives every processor and display made below.
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // the display's parameter state and timer

    // --fixed-processor (ducking active), --fixed-processor-idle, --fixed-peer, each in
    // blocks of 64 or of the frames given after it
    if (argc >= 2 && std::string (argv[1]).rfind ("--fixed-", 0) == 0)
    {
        const std::string mode = argv[1];
        const auto blockSize = argc >= 3 ? std::atoi (argv[2]) : 64;
        // atoi gives 0 for text that is not a number, so the lower bound turns that away too.
        if ((mode != "--fixed-processor" && mode != "--fixed-processor-idle" && mode != "--fixed-peer")
            || argc > 3 || blockSize < 1 || blockSize > signalLength / 2)
        {
            std::fprintf (stderr, "usage: %s --fixed-processor|--fixed-processor-idle|--fixed-peer [BLOCK]\n", argv[0]);
            return 2;
        }

        const auto input = makeInput (mode == "--fixed-processor-idle" ? Input::quiet : Input::loud);
        EmberluneAudioProcessor p;
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        juce::dsp::Reverb reverb;
        reverb.prepare ({ rate, (juce::uint32) blockSize, 2 });
        juce::dsp::Reverb::Parameters params;
        params.wetLevel = 1.0f;
        params.dryLevel = 0.0f;
        reverb.setParameters (params);

        runFixedSignal (mode == "--fixed-peer", blockSize, input, p, reverb);
        return 0;
    }

    std::vector<char*> args (argv, argv + argc);
    // Individual repetitions must be reported, not just aggregates, because the collector keeps
    // only those. Nine is odd, so the median is a time that was really measured.
    std::string repetitions = "--benchmark_repetitions=9", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=false", minTime = "--benchmark_min_time=0.05";
    // Inserted right after the program's name, ahead of the user's own flags, so a flag given on
    // the command line is parsed later and wins. The arguments point into the strings above, which
    // must stay alive while they are parsed.
    for (auto* extra : { &repetitions, &interleave, &aggregates, &minTime })
        args.insert (args.begin() + 1, extra->data());
    auto count = (int) args.size();

    benchmark::Initialize (&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    std::printf ("\n%-34s %10s %10s %12s %10s\n", "ns per stereo frame at 48 kHz", "median", "spread", "vs peer", "spread");
    for (const auto& [name, times] : collector.nsPerFrame)
    {
        const auto peerName = "peerJuceReverb/" + std::to_string (Collector::blockOf (name));
        const auto& peer = collector.nsPerFrame[peerName];
        // Each ratio is taken within a pair before the median: 30 ns against the peer's 60 gives
        // 0.5, and below 1 means less time than the peer. The median of these ratios need not
        // equal the ratio of the two medians.
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min (times.size(), peer.size()); ++i)
            ratios.push_back (times[i] / peer[i]);

        // The spread is the full range, highest minus lowest, so one disturbed repetition widens
        // it while the median hardly moves.
        const auto [lo, hi] = std::minmax_element (times.begin(), times.end());
        const auto [rlo, rhi] = std::minmax_element (ratios.begin(), ratios.end());
        std::printf ("%-34s %10.2f %10.2f %12.3f %10.3f\n", name.c_str(), median (times), *hi - *lo,
                     median (ratios), ratios.empty() ? 0.0 : *rhi - *rlo);
    }
    return 0;
}
