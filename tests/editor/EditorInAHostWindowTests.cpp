// The editor embedded in a window of another client's, as a host embeds it: when the host
// hides that window (Ardour unmaps it on close and keeps the editor alive), the editor's
// work stops, and it starts again at once when the window shows; the keys the editor has
// no use for reach the host's window.
#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "MessageLoop.h"
#include "TemporaryDataHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** A press and release of a button (the left one unless told) in the middle of a
    control, through the window's peer as the system delivers them. */
void click (juce::ComponentPeer& peer, juce::Component& c, int button = juce::ModifierKeys::leftButtonModifier)
{
    static juce::int64 time = 0;
    const auto at = peer.getComponent().getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
    for (const auto mods : { juce::ModifierKeys (button), juce::ModifierKeys() })
    {
        time += 1000;
        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    test_loop::pump (50);
}

// Keys as the framework names them, before Xlib's KeyPress macro hides the class.
juce::KeyPress keyOf (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }
const int upKey = juce::KeyPress::upKey, downKey = juce::KeyPress::downKey, spaceKey = juce::KeyPress::spaceKey,
          tabKey = juce::KeyPress::tabKey, returnKey = juce::KeyPress::returnKey;
// A character typed, as the framework names its key.
juce::KeyPress typed (juce::juce_wchar c) { return juce::KeyPress ((int) c, {}, c); }
} // namespace

// Xlib's macros last: they would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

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
        XSelectInput (display, window, KeyPressMask | KeyReleaseMask);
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

    /** Gives the system's keyboard focus to a window, as a host or its window manager
        does on a click. */
    void focus (::Window w)
    {
        XSetInputFocus (display, w, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    void show (bool shown)
    {
        if (shown)
            XMapWindow (display, window);
        else
            XUnmapWindow (display, window);
        XSync (display, False);
    }

    /** The keys the host's window has been sent since last asked, as X's key symbols. */
    std::vector<KeySym> keysPressed()
    {
        XSync (display, False);
        std::vector<KeySym> keys;
        XEvent event;
        while (XCheckWindowEvent (display, window, KeyPressMask | KeyReleaseMask, &event))
            if (event.type == KeyPress)
                keys.push_back (XLookupKeysym (&event.xkey, 0));
        return keys;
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
    // runs no frame and asks for no repaint, nor does anything else in the editor. (The
    // keyboard focus, which would leave with the window and have the control that held
    // it repaint once, as the framework does, is given up first.)
    juce::Component::unfocusAllComponents();
    test_loop::pump (100);
    host.show (false);
    test_loop::pump (400);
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

TEST (EditorInAHostWindow, KeysTheEditorDoesNotUseGoOnToTheHostsWindow)
{
    testing_helpers::TemporaryDataHome home;

    // Embedded as it is, and inside a wrapper of the framework's, as a plug-in format
    // wraps it: the keys no control uses end at the editor, or at the wrapper.
    for (const bool wrapped : { false, true })
    {
        SCOPED_TRACE (wrapped ? "in a wrapper" : "embedded itself");
        HostWindow host;
        ASSERT_NE (host.display, nullptr);
        EmberluneAudioProcessor processor;
        auto editor = openEditor (processor);
        juce::Component wrapper;
        juce::Component* outermost = editor.get();
        if (wrapped)
        {
            wrapper.setSize (editor->getWidth(), editor->getHeight());
            wrapper.addAndMakeVisible (*editor);
            outermost = &wrapper;
        }
        outermost->setVisible (true);
        outermost->addToDesktop (0, (void*) (juce::pointer_sized_uint) host.window);
        test_loop::pump (200);
        auto* peer = outermost->getPeer();
        ASSERT_NE (peer, nullptr);
        host.keysPressed();

        // The keys as X gives them to the editor's window with the mouse over it.
        auto& mix = knobFor (*editor, "Mix", editor->getReverbKnobs());
        mix.grabKeyboardFocus();
        const auto before = mix.getValue();

        // A knob's own key stays with the knob.
        EXPECT_TRUE (peer->handleKeyPress (keyOf (upKey)));
        EXPECT_GT (mix.getValue(), before);
        EXPECT_TRUE (host.keysPressed().empty());

        // Space, with a knob focused and with nothing focused at all, goes to the host.
        EXPECT_TRUE (peer->handleKeyPress (keyOf (spaceKey)));
        EXPECT_EQ (host.keysPressed(), std::vector<KeySym> { XK_space });
        mix.giveAwayKeyboardFocus();
        EXPECT_TRUE (peer->handleKeyPress (keyOf (spaceKey)));
        EXPECT_EQ (host.keysPressed(), std::vector<KeySym> { XK_space });

        // Undo is the editor's while it has something to undo (Mix moved above), and the
        // host's once there is nothing left.
        mix.grabKeyboardFocus();
        peer->handleKeyPress (keyOf ('z', juce::ModifierKeys::commandModifier));
        EXPECT_TRUE (host.keysPressed().empty());
        EXPECT_EQ (mix.getValue(), before);
        peer->handleKeyPress (keyOf ('z', juce::ModifierKeys::commandModifier));
        EXPECT_EQ (host.keysPressed(), std::vector<KeySym> { XK_z });

        // Tab moves the focus within the editor, and is not the host's.
        peer->handleKeyPress (keyOf (tabKey));
        EXPECT_TRUE (host.keysPressed().empty());
        EXPECT_FALSE (mix.hasKeyboardFocus (false));
        EXPECT_TRUE (editor->isParentOf (juce::Component::getCurrentlyFocusedComponent()));

        outermost->removeFromDesktop();
        test_loop::pump (50);
    }
}

namespace
{
/** An editor embedded in a host's window, as a host embeds it, and taken out again. */
struct EmbeddedEditor
{
    EmbeddedEditor()
    {
        if (host.display == nullptr)
            return;
        editor->setVisible (true);
        editor->addToDesktop (0, (void*) (juce::pointer_sized_uint) host.window);
        test_loop::pump (200);
        peer = editor->getPeer();
    }

    ~EmbeddedEditor()
    {
        editor->removeFromDesktop();
        test_loop::pump (50);
    }

    bool ready() const { return host.display != nullptr && peer != nullptr; }

    testing_helpers::TemporaryDataHome home;
    HostWindow host;
    EmberluneAudioProcessor processor;
    std::unique_ptr<EmberluneAudioProcessorEditor> editor = openEditor (processor);
    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST (EditorInAHostWindow, TheKnobClickedTakesTheKeysWhileTheHostHoldsTheSystemsFocus)
{
    // As in Ardour: the host's window around the editor takes the system's focus back as
    // each click lands, and the framework's focus goes with it, while X still gives the
    // keys typed over the editor to the editor's window.
    EmbeddedEditor embedded;
    ASSERT_TRUE (embedded.ready());
    auto& host = embedded.host;
    auto& editor = embedded.editor;
    auto* peer = embedded.peer;
    const auto ours = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    const auto clickAsInArdour = [&] (juce::Component& c)
    {
        host.focus (ours);
        test_loop::pump (50);
        click (*peer, c);
        // The framework's own request for the focus, made on the click, reaches the
        // server before the host's takes it back, as in Ardour: asking the server
        // whether the window has the focus waits for the reply, and so sends what the
        // framework's connection held.
        (void) peer->isFocused();
        host.focus (host.window);
        // The window's focus-out, as the framework takes it from the server: given here
        // at once rather than waited for, which a busy machine may deliver late.
        peer->handleFocusLoss();
        test_loop::pump (50);
        ASSERT_FALSE (editor->hasKeyboardFocus (true)) << "the host's window should hold the focus";
    };

    auto& decay = knobFor (*editor, "Decay", editor->getReverbKnobs());
    auto& mix = knobFor (*editor, "Mix", editor->getReverbKnobs());
    auto& damping = knobFor (*editor, "Damping", editor->getReverbKnobs());
    const auto decayBefore = decay.getValue(), mixBefore = mix.getValue(), dampingBefore = damping.getValue();

    clickAsInArdour (decay);
    clickAsInArdour (mix);
    host.keysPressed();

    // The keys go to the knob clicked last, not to the one before, nor to the host.
    EXPECT_TRUE (peer->handleKeyPress (keyOf (upKey)));
    EXPECT_GT (mix.getValue(), mixBefore);
    EXPECT_EQ (decay.getValue(), decayBefore);
    EXPECT_TRUE (host.keysPressed().empty());
    EXPECT_TRUE (HardwareLookAndFeel::isFocusRingVisible (mix)) << "used from the keyboard, it shows a ring";

    // Tab moves them on to the next control, as it would move the focus.
    auto* next = editor->createKeyboardFocusTraverser()->getNextComponent (&mix);
    ASSERT_NE (next, nullptr);
    peer->handleKeyPress (keyOf (tabKey));
    EXPECT_EQ (next, editor->keysTarget());
    EXPECT_FALSE (HardwareLookAndFeel::isFocusRingVisible (mix));
    EXPECT_TRUE (host.keysPressed().empty());

    // Another knob clicked takes them; Space, which no control uses, goes to the host.
    clickAsInArdour (damping);
    EXPECT_TRUE (peer->handleKeyPress (keyOf (downKey)));
    EXPECT_LT (damping.getValue(), dampingBefore);
    EXPECT_TRUE (peer->handleKeyPress (keyOf (spaceKey)));
    EXPECT_EQ (host.keysPressed(), std::vector<KeySym> { XK_space });
    EXPECT_EQ (decay.getValue(), decayBefore);

}

TEST (EditorInAHostWindow, AValueBoxStaysOpenWhenTheHostTakesTheFocusBack)
{
    // Ardour takes the system's focus back just after the menu that opened a knob's box
    // has closed; the box must stay open and take the digits typed for it.
    EmbeddedEditor embedded;
    ASSERT_TRUE (embedded.ready());
    auto& host = embedded.host;
    auto& editor = embedded.editor;
    auto* peer = embedded.peer;

    auto& mix = knobFor (*editor, "Mix", editor->getReverbKnobs());
    click (*peer, mix);
    mix.typeValue();
    test_loop::pump (50);
    auto* box = valueBox (mix);
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (box->isBeingEdited());

    host.focus (host.window);
    peer->handleFocusLoss();
    test_loop::pump (100);
    EXPECT_TRUE (box->isBeingEdited()) << "the box closed as the host took the focus";

    for (const auto c : juce::String ("55"))
        peer->handleKeyPress (typed (c));
    peer->handleKeyPress (keyOf (returnKey));
    test_loop::pump (50);
    EXPECT_FALSE (box->isBeingEdited());
    EXPECT_NEAR (mix.getValue(), 55.0, 1.0e-6);

}

TEST (EditorInAHostWindow, AKnobsMenuStaysOpenWhileTheHostsWindowHoldsTheFocus)
{
    // Ardour gives the system's focus back to its window around the editor as a
    // right-click lands, now and then only after the menu the click opened has looked at
    // the focus once, with the editor's window holding it and no control the framework's
    // keyboard. The menu must stay open then, and close as before when the focus goes to
    // another window, as on a switch to another application.
    struct Case
    {
        const char* focusGoesTo;
        bool staysOpen;
    };

    for (const auto& c : { Case { "the host's window", true }, Case { "another window", false } })
    {
        SCOPED_TRACE (c.focusGoesTo);
        EmbeddedEditor embedded;
        ASSERT_TRUE (embedded.ready());
        auto& host = embedded.host;
        auto* peer = embedded.peer;
        const auto ours = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        const auto other = XCreateSimpleWindow (host.display, DefaultRootWindow (host.display), 800, 0, 100, 100, 0, 0, 0);
        XMapWindow (host.display, other);
        XSync (host.display, False);

        const auto menusOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
        auto& mix = knobFor (*embedded.editor, "Mix", embedded.editor->getReverbKnobs());
        host.focus (ours);
        test_loop::pump (50);
        click (*peer, mix, juce::ModifierKeys::rightButtonModifier);
        ASSERT_EQ (menusOpen(), 1) << "the right-click opened no menu";
        juce::Component::unfocusAllComponents();
        test_loop::pump (150);
        ASSERT_EQ (menusOpen(), 1);

        host.focus (c.staysOpen ? host.window : other);
        peer->handleFocusLoss();
        test_loop::pump (300);
        EXPECT_EQ (menusOpen(), c.staysOpen ? 1 : 0);

        juce::PopupMenu::dismissAllActiveMenus();
        test_loop::pump (50);
        XDestroyWindow (host.display, other);
        XSync (host.display, False);
    }
}
