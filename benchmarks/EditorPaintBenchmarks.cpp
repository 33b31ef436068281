// What the editor costs the software renderer, per frame, at the smallest, the opening
// and the largest size: the whole editor painted (as when it opens or is resized), and
// one frame of the moving spectrum and meters: 1/30 s of noise bursts through the
// processor, the display's timer tick, and a paint of the areas it asked to repaint, as
// the window paints them (one pass, clipped to those areas). The frame also at the
// desktop's scales a host passes on (125 %, 150 %, 175 %, 200 %), painted as a window at
// that pixel density paints the editor.
#include "editor/EmberluneAudioProcessorEditor.h"
#include "dsp/PowerSpectrum.h"
#include "editor/spectrum/SpectrumDisplay.h"
#include "processor/EmberluneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int frameSamples = 1600; // one display frame at 30 Hz

const std::pair<int, int> sizes[] { { 620, 500 }, { 720, 600 }, { 1600, 1200 } };

/** The areas a component asks to have repainted, as a window's peer would gather them. */
struct DirtyAreas : juce::CachedComponentImage
{
    explicit DirtyAreas (juce::Component& c) : owner (c) {}
    juce::Component& owner;
    juce::RectangleList<int> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
    void releaseResources() override {}
};

/** An editor at a size, with its processor prepared, painted once, into an image of the
    window's pixels at `scale` of them to the editor's unit. */
struct EditorAtSize
{
    explicit EditorAtSize (int sizeIndex, float pixelScale = 1.0f)
        : scale (pixelScale)
    {
        processor.setRateAndBufferSizeDetails (rate, frameSamples);
        processor.prepareToPlay (rate, frameSamples);
        editor.reset (dynamic_cast<EmberluneAudioProcessorEditor*> (processor.createEditor()));
        editor->setSize (sizes[sizeIndex].first, sizes[sizeIndex].second);
        editor->setVisible (true); // an invisible component asks for no repaints
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * scale),
                             juce::roundToInt ((float) editor->getHeight() * scale), true);
        paint ({ editor->getLocalBounds() });
    }

    ~EditorAtSize()
    {
        editor.reset();
        processor.releaseResources();
    }

    void paint (const juce::RectangleList<int>& areas)
    {
        // As a window paints: the areas in its pixels, every pixel each touches, then the
        // editor at the window's density.
        juce::Graphics g (image);
        if (scale != 1.0f)
        {
            juce::RectangleList<int> pixels;
            for (const auto& area : areas)
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());
            g.reduceClipRegion (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
        }
        else
        {
            g.reduceClipRegion (areas);
        }
        editor->paintEntireComponent (g, true);
    }

    float scale;
    EmberluneAudioProcessor processor;
    std::unique_ptr<EmberluneAudioProcessorEditor> editor;
    juce::Image image;
};

void wholeEditor (benchmark::State& state)
{
    EditorAtSize e ((int) state.range (0));
    for (auto _ : state)
    {
        e.paint ({ e.editor->getLocalBounds() });
        benchmark::DoNotOptimize (e.image.getPixelAt (0, 0));
    }
    state.SetLabel (std::to_string (e.editor->getWidth()) + "x" + std::to_string (e.editor->getHeight()));
}

void spectrumFrame (benchmark::State& state)
{
    const auto percent = state.range (1);
    EditorAtSize e ((int) state.range (0), (float) percent / 100.0f);
    auto& display = e.editor->getSpectrum();

    auto* dirty = new DirtyAreas (*e.editor);
    e.editor->setCachedComponentImage (dirty); // the editor owns it

    // 100 ms noise bursts every 250 ms: the spectrum and the meters never settle.
    juce::AudioBuffer<float> block (2, frameSamples);
    juce::MidiBuffer midi;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    juce::int64 position = 0;
    std::int64_t frames = 0, areaPixels = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < frameSamples; ++i, ++position)
        {
            const auto on = position % 12000 < 4800;
            block.setSample (0, i, on ? noise (rng) : 0.0f);
            block.setSample (1, i, on ? noise (rng) : 0.0f);
        }
        e.processor.processBlock (block, midi);
        dirty->areas.clear();
        state.ResumeTiming();

        display.tick();
        if (! dirty->areas.isEmpty())
            e.paint (dirty->areas);
        benchmark::DoNotOptimize (e.image.getPixelAt (0, 0));

        ++frames;
        for (const auto& r : dirty->areas)
            areaPixels += (std::int64_t) r.getWidth() * r.getHeight();
    }

    // In the window's pixels.
    state.counters["repainted_px"] = benchmark::Counter ((double) areaPixels * (double) (e.scale * e.scale)
                                                         / (double) std::max<std::int64_t> (1, frames));
    state.SetLabel (std::to_string (e.editor->getWidth()) + "x" + std::to_string (e.editor->getHeight()) + " at "
                    + std::to_string (percent) + " %");
}

/** The display's transform of one channel's 4096 samples into bin powers, ours against
    the framework's transform squared, which the display used before. */
void spectrumTransform (benchmark::State& state)
{
    constexpr int order = SpectrumAnalyser::fftOrder, n = 1 << order;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::vector<float> input (n), data (2 * n), power (n / 2);
    for (auto& v : input)
        v = noise (rng);

    PowerSpectrum ours (order);
    juce::dsp::FFT theirs (order);
    const auto framework = state.range (0) == 1;

    for (auto _ : state)
    {
        if (framework)
        {
            std::copy (input.begin(), input.end(), data.begin());
            std::fill (data.begin() + n, data.end(), 0.0f);
            theirs.performFrequencyOnlyForwardTransform (data.data(), false);
            for (int k = 0; k < n / 2; ++k)
                power[(size_t) k] = data[(size_t) k] * data[(size_t) k];
        }
        else
        {
            ours.perform (input.data(), power.data());
        }
        benchmark::DoNotOptimize (power.data());
    }
    state.SetLabel (framework ? "framework's FFT, squared" : "PowerSpectrum");
}
} // namespace

BENCHMARK (spectrumTransform)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (wholeEditor)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumFrame)->ArgsProduct ({ { 0, 1, 2 }, { 100 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumFrame)->ArgsProduct ({ { 1, 2 }, { 125, 150, 175, 200 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // fonts, the look and feel, timers
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
