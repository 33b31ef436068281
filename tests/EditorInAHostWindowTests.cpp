// The editor embedded in a window of another client's, as a host embeds it: when the host
// hides that window (Ardour unmaps it on close and keeps the editor alive), the editor's
// work stops, and it starts again at once when the window shows.
#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "MessageLoop.h"
#include "TemporaryDataHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Xlib's macros last: they would break the headers above.
#include <X11/Xlib.h>

using namespace editor_testing;

namespace
{
/** A host's window, made on a connection of its own, that the editor is embedded in. */
struct HostWindow
{
    HostWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 720, 600, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    void show (bool shown)
    {
        if (shown)
            XMapWindow (display, window);
        else
            XUnmapWindow (display, window);
        XSync (display, False);
    }

    Display* display = nullptr;
    ::Window window = 0;
};
} // namespace

TEST (EditorInAHostWindow, AHiddenWindowStopsTheEditorsWorkAndShowingItStartsItAgain)
{
    testing_helpers::TemporaryDataHome home;
    HostWindow host;
    ASSERT_NE (host.display, nullptr);

    // Audio playing throughout, as the host's audio thread plays it: noise, so that the
    // spectrum moves in every frame the display runs.
    EmberluneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);
        while (playing)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    auto editor = openEditor (processor);
    editor->setVisible (true);
    editor->addToDesktop (0, (void*) (juce::pointer_sized_uint) host.window);
    test_loop::pump (300);

    auto& display = editor->getSpectrum();
    const auto running = [&] (int ms)
    {
        const auto before = display.getFrameCount();
        test_loop::pump (ms);
        return display.getFrameCount() - before;
    };

    // Shown: the display runs its frames, and the audio thread feeds it.
    EXPECT_GE (running (500), 10);
    EXPECT_TRUE (processor.analysisWanted.load());

    // Hidden by the host: within a frame the display stops asking for samples, and then
    // runs no frame and asks for no repaint, nor does anything else in the editor.
    host.show (false);
    test_loop::pump (150);
    EXPECT_FALSE (processor.analysisWanted.load());
    auto& repaints = countRepaints (*editor);
    EXPECT_EQ (running (600), 0);
    EXPECT_EQ (repaints.count, 0) << repaints.areas.getBounds().toString();
    editor->setCachedComponentImage (nullptr);

    // Shown again: at once (within a frame or two) the display runs and is fed again.
    host.show (true);
    test_loop::pump (120);
    EXPECT_TRUE (processor.analysisWanted.load());
    EXPECT_GE (running (500), 10);

    editor->removeFromDesktop();
    test_loop::pump (50);
    editor.reset();
    playing = false;
    audio.join();
}
