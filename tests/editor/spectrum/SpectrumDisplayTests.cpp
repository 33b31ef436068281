// The spectrum display as a whole: fed by a real processor, driven frame by frame, painted
// headless; its parts have tests of their own beside these.

#include "EditorTestHelpers.h"
#include "TestHelpers.h"
#include "editor/spectrum/SpectrumSignals.h"

#include "editor/Palette.h"
#include "editor/spectrum/SpectrumDisplay.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace editor_testing;
using namespace testing_helpers;
using Stream = SpectrumAnalyser::Stream;

namespace
{
/** Writes samples into the processor's analysis FIFO as its audio thread does. */
void feed (EmberluneAudioProcessor& p, const std::vector<float>& wet, const std::vector<float>& ducked)
{
    spectrum_signals::feed (p.analysisFifo, wet, ducked);
}

using spectrum_signals::binHz48k;
using spectrum_signals::sine;
} // namespace

TEST (SpectrumDisplay, FlagsTheProcessorOnlyWhileItExists)
{
    EmberluneAudioProcessor p;
    EXPECT_FALSE (p.analysisWanted.load());
    {
        SpectrumDisplay display (p);
        EXPECT_TRUE (p.analysisWanted.load());
    }
    EXPECT_FALSE (p.analysisWanted.load());
}

TEST (SpectrumDisplay, UsesTheProcessorsSampleRate)
{
    EmberluneAudioProcessor p;
    p.setRateAndBufferSizeDetails (96000.0, 512); // what a host does before preparing
    p.prepareToPlay (96000.0, 512);
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);

    double phase = 0.0;
    const auto hz = 100 * 96000.0 / 4096.0;
    for (int tick = 0; tick < 60; ++tick)
    {
        const auto s = sine (4096, hz, 96000.0, phase);
        feed (p, s, s);
        display.tick();
    }
    EXPECT_NEAR (display.getAnalyser().bandLevelDb (Stream::wet, (float) hz - 1.0f, (float) hz + 1.0f, p.getSampleRate()), 0.0f, 0.02f);

    // The curve peaks where the tone's frequency is on the plot, not an octave below,
    // where the bin would lie at 48 kHz.
    const auto& wet = display.getPlot().getShownCurve (Stream::wet);
    ASSERT_FALSE (wet.empty());
    const auto plot = SpectrumDisplay::computeLayout (display.getLocalBounds().toFloat()).plot;
    const auto peak = plot.getX() + SpectrumPlot::pointSpacing * (float) (std::min_element (wet.begin(), wet.end()) - wet.begin());
    EXPECT_NEAR (peak, SpectrumPlot::xForFrequency ((float) hz, plot), SpectrumPlot::pointSpacing);
}

TEST (SpectrumDisplay, MetersRiseAtOnceFallAndHold)
{
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    const std::vector<float> block (1600, 0.0f);

    // At rest the ducking meter reads no ducking, without a minus sign, and so does
    // ducking too small to show.
    EXPECT_EQ (display.getDuckingMeter().readingText(), "0.0 dB");
    p.duckingDb = 0.04f;
    feed (p, block, block);
    display.tick();
    EXPECT_EQ (display.getDuckingMeter().readingText(), "0.0 dB");

    // The ducking meter follows the processor only while samples arrive.
    p.duckingDb = 10.0f;
    feed (p, block, block);
    display.tick();
    EXPECT_EQ (display.getDuckingMeter().getLevelDb(), 10.0f);
    EXPECT_EQ (display.getDuckingMeter().readingText(), "-10.0 dB");

    p.duckingDb = 0.0f;
    for (int tick = 1; tick <= 3; ++tick)
    {
        feed (p, block, block);
        display.tick();
        EXPECT_FLOAT_EQ (display.getDuckingMeter().getLevelDb(), 10.0f - 1.5f * (float) tick);
    }

    p.duckingDb = 20.0f;
    display.tick(); // nothing arrived: the target is 0
    EXPECT_FLOAT_EQ (display.getDuckingMeter().getLevelDb(), 10.0f - 1.5f * 4.0f);

    // Input: rises at once, the reading is taken and reset, the hold stays 45 ticks.
    p.inputPeak = 0.5f;
    display.tick();
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    const auto peakDb = 20.0f * std::log10 (0.5f);
    EXPECT_FLOAT_EQ (display.getInputMeter().getLevelDb(), peakDb);
    EXPECT_FLOAT_EQ (display.getInputMeter().getHoldDb(), peakDb);
    EXPECT_EQ (display.getInputMeter().readingText(), "-6.0 dB");

    for (int tick = 1; tick <= 45; ++tick)
    {
        display.tick();
        EXPECT_FLOAT_EQ (display.getInputMeter().getLevelDb(), peakDb - 1.5f * (float) tick);
        EXPECT_FLOAT_EQ (display.getInputMeter().getHoldDb(), peakDb) << tick;
    }

    display.tick();
    EXPECT_FLOAT_EQ (display.getInputMeter().getHoldDb(), peakDb - 1.5f * 46.0f);
    display.tick();
    EXPECT_FLOAT_EQ (display.getInputMeter().getHoldDb(), display.getInputMeter().getLevelDb());

    for (int tick = 0; tick < 20; ++tick)
        display.tick();
    EXPECT_LE (display.getInputMeter().getHoldDb(), -60.0f);
    EXPECT_EQ (display.getInputMeter().readingText(), "-");
}

TEST (SpectrumDisplay, AnIdleDisplayStopsRepaintingUntilSomethingMoves)
{
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);
    auto& repaints = countRepaints (display);

    // Fresh and silent: one paint, then none.
    display.tick();
    EXPECT_EQ (repaints.count, 1);
    for (int i = 0; i < 5; ++i)
        display.tick();
    EXPECT_EQ (repaints.count, 1);

    setParam (p, ParamIDs::duckThreshold, -30.0f);
    display.tick();
    EXPECT_EQ (repaints.count, 2);
    display.tick();
    EXPECT_EQ (repaints.count, 2);

    setParam (p, ParamIDs::duckEnabled, 0.0f);
    display.tick();
    EXPECT_EQ (repaints.count, 3);

    // Sound: the meter repaints as it falls (and only then: not while nothing it shows
    // moves); once everything has died away, one more whole repaint shows the settled
    // state, and then nothing.
    p.inputPeak = 0.3f;
    int repaintingTicks = 0;
    juce::RectangleList<int> lastAreas;
    for (int tick = 0; tick < 200; ++tick)
    {
        const auto before = repaints.count;
        repaints.areas.clear();
        display.tick();
        if (repaints.count > before)
        {
            ++repaintingTicks;
            lastAreas = repaints.areas;
        }
    }
    EXPECT_GT (repaintingTicks, 30);
    EXPECT_LT (repaintingTicks, 100);
    EXPECT_TRUE (lastAreas.containsRectangle (display.getLocalBounds())) << "the settling repaint was not whole";
    const auto settled = repaints.count;
    for (int i = 0; i < 5; ++i)
        display.tick();
    EXPECT_EQ (repaints.count, settled);
}

TEST (SpectrumDisplay, LayoutOfTheOpeningSize)
{
    const auto l = SpectrumDisplay::computeLayout ({ 0.0f, 0.0f, 704.0f, 260.0f });
    EXPECT_EQ (l.legendRow, juce::Rectangle<float> (8, 6, 688, 18));
    EXPECT_EQ (l.plot, juce::Rectangle<float> (38, 28, 540, 210));
    EXPECT_EQ (l.inputArea, juce::Rectangle<float> (584, 28, 56, 226));
    EXPECT_EQ (l.duckingArea, juce::Rectangle<float> (640, 28, 56, 226));
    EXPECT_EQ (l.scaleArea, juce::Rectangle<float> (8, 28, 30, 226));

    EXPECT_EQ (l.labelStrip, juce::Rectangle<float> (38, 238, 540, 16));

    // The meters sit where the layout puts them.
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);
    EXPECT_EQ (display.getInputMeter().getBounds(), l.inputArea.toNearestInt());
    EXPECT_EQ (display.getDuckingMeter().getBounds(), l.duckingArea.toNearestInt());

    // Too small to hold anything: nothing negative.
    const auto tiny = SpectrumDisplay::computeLayout ({ 0.0f, 0.0f, 50.0f, 20.0f });
    for (auto r : { tiny.legendRow, tiny.plot, tiny.inputArea, tiny.duckingArea, tiny.scaleArea })
        EXPECT_TRUE (r.getWidth() >= 0.0f && r.getHeight() >= 0.0f);
}

TEST (SpectrumDisplay, MetersOnThePaintedImage)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::duckThreshold, -30.0f);
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);

    p.inputPeak = 1.0f;
    p.duckingDb = 60.0f;
    const std::vector<float> block (1600, 0.0f);
    feed (p, block, block);
    display.tick();

    const auto l = SpectrumDisplay::computeLayout ({ 0.0f, 0.0f, 704.0f, 260.0f });
    const auto input = LevelMeter::geometry (l.inputArea).segments;
    const auto ducking = LevelMeter::geometry (l.duckingArea).segments;

    auto centre = [] (const juce::Image& image, juce::Rectangle<float> r)
    {
        return image.getPixelAt ((int) r.getCentreX(), (int) r.getCentreY());
    };

    auto image = render (display);
    // Full-scale input: segments above the threshold lit orange, below it neutral.
    EXPECT_TRUE (near (centre (image, LevelMeter::segmentBounds (input, 5)), Palette::duckOrange, 30));
    EXPECT_TRUE (near (centre (image, LevelMeter::segmentBounds (input, 18)), Palette::meterNeutral, 30));
    // 60 dB of reduction lights every ducking segment.
    EXPECT_TRUE (near (centre (image, LevelMeter::segmentBounds (ducking, 23)), Palette::duckOrange, 30));

    // Ducking off: the input meter is all neutral.
    setParam (p, ParamIDs::duckEnabled, 0.0f);
    image = render (display);
    EXPECT_TRUE (near (centre (image, LevelMeter::segmentBounds (input, 5)), Palette::meterNeutral, 30));
}

TEST (SpectrumDisplay, DisplaysComeAndGoWhileTheAudioThreadRuns)
{
    EmberluneAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto input = noise (256, 0.5f);
        while (running.load())
        {
            buffer.copyFrom (0, 0, input.data(), 256);
            buffer.copyFrom (1, 0, input.data(), 256);
            p.processBlock (buffer, midi);
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        SpectrumDisplay display (p);
        for (int tick = 0; tick < 5; ++tick)
        {
            display.tick();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    running = false;
    audio.join();
    EXPECT_FALSE (p.analysisWanted.load());
}

TEST (SpectrumDisplay, RenderOfDrumsThroughTheProcessor)
{
    EmberluneAudioProcessor p;
    setParam (p, ParamIDs::mix, 35.0f);
    p.setRateAndBufferSizeDetails (48000.0, 1600);
    p.prepareToPlay (48000.0, 1600);
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);

    // Four bars of a simple beat: kick on 1 and 3, snare on 2 and 4, hats on eighths.
    juce::AudioBuffer<float> block (2, 1600);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const int beat = 24000; // 120 BPM
    int sample = 0;
    for (int tick = 0; tick < 30 * 4; ++tick)
    {
        for (int i = 0; i < 1600; ++i, ++sample)
        {
            const auto inBeat = sample % beat;
            const auto beatIndex = (sample / beat) % 4;
            const auto t = (float) inBeat / 48000.0f;
            float s = 0.0f;
            if (beatIndex % 2 == 0)
                s += 0.9f * std::exp (-t * 18.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * (50.0f + 80.0f * std::exp (-t * 40.0f)) * t);
            else
                s += 0.5f * std::exp (-t * 25.0f) * (random.nextFloat() * 2.0f - 1.0f);
            const auto tHat = (float) (sample % (beat / 2)) / 48000.0f;
            s += 0.12f * std::exp (-tHat * 120.0f) * (random.nextFloat() * 2.0f - 1.0f);
            block.setSample (0, i, s);
            block.setSample (1, i, s);
        }
        p.processBlock (block, midi);
        display.tick();
    }

    const auto image = render (display);
    savePng (image, "spectrum-display");

    // Both curves are on the plot and the ducked one lies under the other somewhere.
    const auto l = SpectrumDisplay::computeLayout ({ 0.0f, 0.0f, 704.0f, 260.0f });
    EXPECT_GT (display.getAnalyser().bandLevelDb (Stream::wet, 200.0f, 300.0f, p.getSampleRate()), -60.0f);
    EXPECT_LT (display.getAnalyser().bandLevelDb (Stream::ducked, 200.0f, 300.0f, p.getSampleRate()), display.getAnalyser().bandLevelDb (Stream::wet, 200.0f, 300.0f, p.getSampleRate()));
    EXPECT_GT (display.getDuckingMeter().getLevelDb(), 0.0f);
    bool blue = false;
    for (int y = (int) l.plot.getY(); y < (int) l.plot.getBottom() && ! blue; ++y)
        for (int x = (int) l.plot.getX(); x < (int) l.plot.getRight() && ! blue; ++x)
            blue = near (image.getPixelAt (x, y), Palette::accent.brighter (0.35f), 25);
    EXPECT_TRUE (blue);

    // At twice the pixel density the same picture, finer: every 2 x 2 block of it comes
    // to its pixel of the picture above, but where edges are anti-aliased at each density.
    juce::Image twice (juce::Image::ARGB, 1408, 520, true);
    {
        juce::Graphics g (twice);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        display.paintEntireComponent (g, true);
    }
    savePng (twice, "spectrum-display-2x");
    int alike = 0, all = 0;
    for (int y = (int) l.plot.getY(); y < (int) l.plot.getBottom(); ++y)
    {
        for (int x = (int) l.plot.getX(); x < (int) l.plot.getRight(); ++x, ++all)
        {
            int sum[3] {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto c = twice.getPixelAt (2 * x + dx, 2 * y + dy);
                    sum[0] += c.getRed();
                    sum[1] += c.getGreen();
                    sum[2] += c.getBlue();
                }
            const auto one = image.getPixelAt (x, y);
            alike += std::abs (sum[0] / 4 - one.getRed()) <= 24 && std::abs (sum[1] / 4 - one.getGreen()) <= 24
                     && std::abs (sum[2] / 4 - one.getBlue()) <= 24 ? 1 : 0;
        }
    }
    EXPECT_GT (alike, all * 97 / 100) << alike << " of " << all;
}

namespace
{
/** The display's picture after the repaints it asked for were painted over the picture
    before, as a window paints only what it is told is dirty. */
void paintAreas (juce::Image& picture, SpectrumDisplay& display, const juce::RectangleList<int>& areas)
{
    for (const auto& area : areas)
    {
        juce::Graphics g (picture);
        g.reduceClipRegion (area);
        display.paintEntireComponent (g, true);
    }
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            largest = std::max (largest, channelDifference (a.getPixelAt (x, y), b.getPixelAt (x, y)));
    return largest;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int>* where = nullptr)
{
    int count = 0;
    juce::Rectangle<int> bounds;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                ++count;
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
            }
    if (where != nullptr)
        *where = bounds;
    return count;
}
} // namespace

TEST (SpectrumDisplay, AFrameRepaintsOnlyWhatMovedAndThatIsEnough)
{
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);
    auto& repaints = countRepaints (display);
    const auto layout = SpectrumDisplay::computeLayout (display.getLocalBounds().toFloat());
    const auto plot = layout.plot.getSmallestIntegerContainer();
    const auto meters = layout.inputArea.getUnion (layout.duckingArea).getSmallestIntegerContainer();

    display.tick();
    auto shown = render (display);

    // Frames of a rising and falling tone, with the meters moving: each asks for parts
    // of the plot and the meters, never the still parts (the legend, the scales, the
    // frame), and painting just those areas over the last picture gives the picture a
    // whole repaint would. Of the plot, a frame asks only for where the curves moved:
    // here, where the tone's pitch and level change in every frame, still a good deal
    // less than all of it below their highest point.
    double phase = 0.0;
    juce::int64 plotRepainted = 0, belowTheTop = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        const auto amplitude = frame < 6 ? 0.02f * (float) (frame + 1) : 0.3f / (float) (frame * frame);
        const auto wet = sine (1600, 300.0 * (frame + 1), 48000.0, phase, amplitude);
        const auto ducked = sine (1600, 300.0 * (frame + 1), 48000.0, phase, 0.5f * amplitude);
        feed (p, wet, ducked);
        p.inputPeak = amplitude;
        p.duckingDb = 3.0f * (float) frame;

        repaints.areas.clear();
        display.tick();
        ASSERT_FALSE (repaints.areas.isEmpty()) << "frame " << frame;
        for (const auto& area : repaints.areas)
        {
            EXPECT_TRUE (plot.contains (area) || meters.contains (area))
                << "frame " << frame << " repainted " << area.toString();
            EXPECT_NE (area, display.getLocalBounds()) << "frame " << frame;
        }

        juce::RectangleList<int> inPlot (repaints.areas);
        inPlot.clipTo (plot);
        for (const auto& area : inPlot)
            plotRepainted += (juce::int64) area.getWidth() * area.getHeight();
        auto top = (float) plot.getBottom();
        for (const auto* curve : { &display.getPlot().getShownCurve (Stream::wet), &display.getPlot().getShownCurve (Stream::ducked) })
            for (auto y : *curve)
                top = std::min (top, y);
        belowTheTop += (juce::int64) plot.getWidth() * (plot.getBottom() - (int) top);

        paintAreas (shown, display, repaints.areas);
        juce::Rectangle<int> where;
        EXPECT_EQ (differingPixels (shown, render (display), &where), 0)
            << "frame " << frame << ": the repainted areas missed " << where.toString();
        shown = render (display);

        // What the display keeps up frame by frame is what it would draw afresh from the
        // curves it shows, but for the rows of the fill, each held while within a step of
        // its colour: no channel of any pixel is more than two steps out.
        if (frame % 4 == 3)
        {
            display.getPlot().forgetCurveLayer();
            const auto afresh = render (display);
            EXPECT_LE (largestChannelDifference (shown, afresh), 2) << "frame " << frame;
            shown = afresh;
        }
    }
    EXPECT_LT (plotRepainted, belowTheTop * 4 / 5) << "of " << belowTheTop << " pixels below the curves' top";

    // Curves that moved by less than a pixel are left as they are shown: a steady tone,
    // on a bin so that every window is alike, then the same tone 2 % louder (0.04 dB,
    // a tenth of a pixel here).
    // (long enough for what the frames above left in other bands to sink below the floor)
    for (int frame = 0; frame < 150; ++frame)
    {
        const auto tone = sine (4096, 85.0 * binHz48k, 48000.0, phase, 0.1f);
        feed (p, tone, tone);
        display.tick();
    }
    const auto before = display.getAnalyser().getPower (Stream::ducked);
    const auto louder = sine (4096, 85.0 * binHz48k, 48000.0, phase, 0.102f);
    feed (p, louder, louder);
    repaints.areas.clear();
    display.tick();
    EXPECT_NE (display.getAnalyser().getPower (Stream::ducked), before);
    for (const auto& area : repaints.areas)
        EXPECT_FALSE (area.intersects (plot)) << area.toString();
}

TEST (SpectrumDisplay, IsOpaqueAndDrawsItsStillLayerOnceForASize)
{
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);
    EXPECT_TRUE (display.isOpaque());

    // Every pixel is the display's own: nothing behind it shows through.
    juce::Image picture (juce::Image::ARGB, 704, 260, true);
    {
        juce::Graphics g (picture);
        display.paintEntireComponent (g, true);
    }
    for (int y = 0; y < 260; y += 7)
        for (int x = 0; x < 704; x += 7)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;

    // A new size is drawn anew: the picture at the new size equals a fresh display's.
    display.setBounds (0, 0, 900, 300);
    SpectrumDisplay fresh (p);
    fresh.setBounds (0, 0, 900, 300);
    EXPECT_EQ (differingPixels (render (display), render (fresh)), 0);
}

TEST (SpectrumDisplay, TheMetersArePartsOfItsPicture)
{
    // A click on a meter is a click on the display, and a screen reader meets the
    // display alone, described with its meters.
    EmberluneAudioProcessor p;
    SpectrumDisplay display (p);
    display.setBounds (0, 0, 704, 260);
    display.setVisible (true);
    for (const auto* meter : { &display.getInputMeter(), &display.getDuckingMeter() })
    {
        EXPECT_EQ (meter->getParentComponent(), &display);
        EXPECT_EQ (display.getComponentAt (meter->getBounds().getCentre()), &display);
        EXPECT_FALSE (meter->isAccessible());
    }
    EXPECT_TRUE (display.getDescription().contains ("meters"));
}
