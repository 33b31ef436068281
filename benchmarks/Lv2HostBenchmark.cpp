// The LV2 bundle in a plain lilv host, for counting instructions under callgrind
// (scripts/count-instructions.sh): the same five seconds at 48 kHz the processor's
// fixed-signal mode runs, in blocks of 64 or of the frames given, with every control
// at its default and no parameter moving. What it counts is the whole run call: the
// framework's LV2 wrapper and our processor, which callgrind's per-function
// breakdown tells apart.
#include "hosts/Lv2TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace lv2_test_host;

constexpr int signalLength = 48000; // one second, played in a loop
constexpr int fixedFrames = 48000 * 5;

/** -60 dBFS noise (ducking idle) or -20 dBFS noise (ducking active), as the processor's
    benchmark makes them. */
std::vector<std::vector<float>> makeInput (bool loud)
{
    std::vector<std::vector<float>> s (2, std::vector<float> ((size_t) signalLength));
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto level = loud ? 0.1f : 0.001f;
    for (size_t i = 0; i < (size_t) signalLength; ++i)
    {
        s[0][i] = level * noise (rng);
        s[1][i] = level * noise (rng);
    }
    return s;
}

/** Callgrind counts only inside this function. */
__attribute__ ((noinline)) void runFixedSignal (Instance& inst, int blockSize, const std::vector<std::vector<float>>& input)
{
    auto* left = inst.audio[(size_t) inst.audioIn[0]].data();
    auto* right = inst.audio[(size_t) inst.audioIn[1]].data();

    for (int done = 0; done < fixedFrames; done += blockSize)
    {
        const auto n = std::min (blockSize, fixedFrames - done);
        const auto from = (size_t) (done % (signalLength - blockSize));
        std::copy_n (input[0].data() + from, n, left);
        std::copy_n (input[1].data() + from, n, right);
        inst.run (n);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    const auto blockSize = argc >= 3 ? std::atoi (argv[2]) : 64;

    if ((mode != "--fixed-processor" && mode != "--fixed-processor-idle") || argc > 3
        || blockSize < 1 || blockSize > signalLength / 2)
    {
        std::fprintf (stderr, "usage: %s --fixed-processor|--fixed-processor-idle [BLOCK]\n", argv[0]);
        return 2;
    }

    Host host (blockSize);
    if (host.plugin == nullptr)
    {
        std::fprintf (stderr, "no plug-in %s in %s\n", pluginUri, bundleUnderTest().c_str());
        return 1;
    }

    Instance inst (host);
    if (inst.instance == nullptr || inst.audioIn.size() < 2 || inst.audioOut.size() < 2)
    {
        std::fprintf (stderr, "the plug-in did not instantiate with two inputs and two outputs\n");
        return 1;
    }

    const auto input = makeInput (mode == "--fixed-processor");
    runFixedSignal (inst, blockSize, input);
    return 0;
}
