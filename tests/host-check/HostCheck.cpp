// A small VST3 host built on JUCE's hosting that checks a built Emberlune.vst3 the way
// a host application meets it: identity, parameters, audio, saved state, editor.
//
// The same source is compiled natively for Linux and, with MinGW, for Windows (run under
// Wine there). The Linux run writes reference files (its input, renders and a saved
// state); the Windows run reads them, so the Windows bundle is held to what the Linux
// bundle does with the same input and settings, and must load the Linux bundle's state.
//
//   emberlune_host_check [--bundle PATH] [--write-reference DIR | --compare-reference DIR]
//                        [--tolerance X] [--editor-picture FILE.png] [--no-editor]
//
// Prints one line per check and a closing "N passed, N failed" line; exits non-zero
// when any check failed.
//
//   emberlune_host_check [--bundle PATH] --render IN.f32 OUT.f32 [--rate HZ] [--block N]
//                        [--tail SECONDS] [--timeline] [--set "Name=normalised"]...
//
// renders a stereo file (32-bit float, left channel then right) through the bundle
// instead, with parameters set by name as a host's automation sets them, for comparing
// with what other hosts render. --timeline plays it on a transport that starts at 0.
//
//   emberlune_host_check [--bundle PATH] --editor-cpu WIDTHxHEIGHT [--scale S] [--seconds S] [--rounds N]
//                        [--limit PERCENT] [--own-limit PERCENT]
//
// measures what the editor costs to keep open (Linux, on an X display): the editor in a
// window at that size (in the editor's own units; at a content scale S, as a host passes
// the desktop's scale, the window is S times as large in pixels) while audio plays in real time (100 ms noise bursts every 250 ms,
// so the spectrum and meters never settle), the process's CPU time (user and system)
// as a share of one core, in N rounds (3) taken in turn: the host alone with no editor
// for S seconds (5), then the editor opened and, after its first 1.5 s, measured for S
// seconds, then closed again; the editor's own share is the median of the rounds' open
// less closed, so that the host's own load, which drifts, falls on both alike. Then,
// with the display settled, the host playing silence and the host stopped. The message
// loop blocks between events as a host application's does. Exits non-zero when the
// share with audio passes PERCENT, when the editor's own passes the own limit, or when
// the settled window with the host stopped still costs more than 2 % of a core over
// the host alone.
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParamIDs.h"
#include "GestureRecorder.h"
#include "PluginHostHelpers.h"
#include "TestFonts.h"
#include "TimelinePlayHead.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <limits>
#include <set>
#include <thread>
#include <algorithm>
#include <vector>

#include "BareXServer.h"

#if EMBERLUNE_SYNTHETIC_INPUT
 #include <chrono>
 #include <sys/resource.h>
 #include "SyntheticInput.h"
 #include "TemporaryDataHome.h"
#endif

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace
{
//==============================================================================
struct Options
{
    juce::String bundle;
    juce::File writeDir, compareDir;
    juce::File editorPicture;
    float tolerance = 1.0e-6f;
    bool editor = true;

    // The render mode.
    juce::File renderInput, renderOutput;
    std::vector<std::pair<juce::String, float>> settings;
    double rate = 48000.0;
    int block = 1024;
    double tailSeconds = 0.0;
    bool timeline = false;

    // The editor's CPU share.
    int cpuWidth = 0, cpuHeight = 0;
    float cpuScale = 1.0f;
    double cpuSeconds = 5.0;
    int cpuRounds = 3;
    double cpuLimitPercent = 0.0;
    double cpuOwnLimitPercent = 0.0;
};

int passed = 0, failed = 0;

/** Runs one named check; a check reports a failure by returning a non-empty reason. */
void check (const juce::String& name, const std::function<juce::String()>& body)
{
    juce::String reason;
    try
    {
        reason = body();
    }
    catch (const std::exception& e)
    {
        reason = juce::String ("exception: ") + e.what();
    }

    if (reason.isEmpty())
    {
        ++passed;
        std::cout << "PASS  " << name << std::endl;
    }
    else
    {
        ++failed;
        std::cout << "FAIL  " << name << ": " << reason << std::endl;
    }
}

void note (const juce::String& text)
{
    std::cout << "      " << text << std::endl;
}

//==============================================================================
constexpr auto& defaults = host_helpers::parameterDefaults;
constexpr int numParams = (int) std::size (ParamIDs::all);
static_assert (std::size (defaults) == std::size (ParamIDs::all));

// The settings the reference renders use: every parameter away from its default, with
// ducking on and a threshold the input's bursts cross.
const std::pair<const char*, const char*> renderSettings[] {
    { "Mix", "45" }, { "Decay", "3.50" }, { "Damping", "45" }, { "Pre-Delay", "35.0" },
    { "Diffusion", "75" }, { "Mod Depth", "40" }, { "Mod Rate", "1.20" }, { "Low Cut", "150" },
    { "High Cut", "8000" }, { "Duck Depth", "18.0" }, { "Duck Threshold", "-30.0" },
    { "Duck Attack", "5.0" }, { "Duck Release", "200" }, { "Ducking", "On" },
};

//==============================================================================
juce::String bundlePath;

using host_helpers::paramValues;
using host_helpers::render;

juce::PluginDescription describe()
{
    return host_helpers::describeBundle (bundlePath);
}

std::unique_ptr<juce::AudioPluginInstance> load (double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), rate, block, error);
    if (instance == nullptr)
        throw std::runtime_error (("could not load the plug-in: " + error).toStdString());
    return instance;
}

juce::AudioProcessorParameter* findParam (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    if (auto* p = host_helpers::findParam (plugin, name))
        return p;
    throw std::runtime_error (("no parameter named " + name).toStdString());
}

/** Sets values from their display texts, as a host's automation would. */
void applySettings (juce::AudioPluginInstance& plugin)
{
    for (const auto& [name, text] : renderSettings)
    {
        auto* param = findParam (plugin, name);
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->getValueForText (text));
        param->endChangeGesture();
    }
}

juce::StringArray paramTexts (juce::AudioPluginInstance& plugin)
{
    juce::StringArray texts;
    for (auto* p : plugin.getParameters())
        texts.add (p->getName (100) + "=" + p->getCurrentValueAsText());
    return texts;
}

//==============================================================================
/** Noise bursts with a triangle tone, loud enough to duck the reverb, apart enough for
    the tail to bloom in between, and a silent second at the end for the tail. Built
    from integers and plain arithmetic only, so every platform makes the same samples. */
juce::AudioBuffer<float> makeInput (double rate, double seconds)
{
    const auto n = (int) (rate * seconds);
    const auto silentFrom = (int) (rate * (seconds - 1.0));
    const auto period = (int) (rate * 0.6), burst = (int) (rate * 0.2);
    const auto toneStep = 4.0f * 220.0f / (float) rate;

    juce::AudioBuffer<float> b (2, n);
    juce::Random left (11), right (12);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        phase += toneStep;
        if (phase >= 4.0f)
            phase -= 4.0f;
        const auto triangle = phase < 2.0f ? phase - 1.0f : 3.0f - phase;
        const auto on = i < silentFrom && (i % period) < burst;
        const auto l = 2.0f * left.nextFloat() - 1.0f, r = 2.0f * right.nextFloat() - 1.0f;
        b.setSample (0, i, on ? 0.35f * l + 0.2f * triangle : 0.0f);
        b.setSample (1, i, on ? 0.35f * r + 0.2f * triangle : 0.0f);
    }
    return b;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            out.writeFloat (audio.getSample (c, i));
}

juce::AudioBuffer<float> readAudio (const juce::File& file, int channels)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        throw std::runtime_error (("cannot read " + file.getFullPathName()).toStdString());
    const auto n = (int) (in.getTotalLength() / (4 * channels));
    juce::AudioBuffer<float> audio (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            audio.setSample (c, i, in.readFloat());
    return audio;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}

juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw std::runtime_error (("cannot read " + file.getFullPathName()).toStdString());
    return data;
}

//==============================================================================
void checkIdentity()
{
    check ("bundle describes itself", []() -> juce::String {
        if (! juce::File (bundlePath).exists())
            return "no bundle at " + bundlePath;
        const auto d = describe();
        juce::StringArray wrong;
        if (d.name != "Emberlune")              wrong.add ("name " + d.name);
        if (d.manufacturerName != "Tarnwick")   wrong.add ("manufacturer " + d.manufacturerName);
        if (d.version != EMBERLUNE_VERSION)     wrong.add ("version " + d.version + ", not the project's " EMBERLUNE_VERSION);
        if (d.pluginFormatName != "VST3")       wrong.add ("format " + d.pluginFormatName);
        if (d.category != "Fx|Reverb")          wrong.add ("category " + d.category);
        if (d.isInstrument)                     wrong.add ("is an instrument");
        return wrong.joinIntoString (", ");
    });

    // From an instance: JUCE 8 describes a bundle from its moduleinfo.json without
    // loading it, and that file says nothing of channels.
    check ("stereo in and out once loaded", []() -> juce::String {
        auto plugin = load (48000.0, 512);
        const auto in = plugin->getMainBusNumInputChannels(), out = plugin->getMainBusNumOutputChannels();
        if (in != 2 || out != 2)
            return "inputs " + juce::String (in) + ", outputs " + juce::String (out);
        return {};
    });
}

void checkParameters()
{
    check ("sixteen parameters in host order, with their defaults", []() -> juce::String {
        auto plugin = load (48000.0, 512);
        const auto& params = plugin->getParameters();
        // The wrapper adds its own bypass parameter after ours.
        if (params.size() != numParams + 1)
            return "expected " + juce::String (numParams + 1) + " parameters, got " + juce::String (params.size());

        juce::StringArray wrong;
        for (int i = 0; i < numParams; ++i)
        {
            auto* p = params[i];
            const auto& row = defaults[i];
            if (p->getName (100) != row.name)
                wrong.add (juce::String (i) + ": name " + p->getName (100) + ", expected " + row.name);
            if (p->getCurrentValueAsText() != row.text)
                wrong.add (juce::String (row.name) + ": " + p->getCurrentValueAsText() + ", expected " + row.text);
            if (p->getLabel() != row.label)
                wrong.add (juce::String (row.name) + ": label " + p->getLabel());
            if (! p->isAutomatable())
                wrong.add (juce::String (row.name) + ": not automatable");

            // The VST3 ID is the hash of the parameter's string ID.
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            const auto expectedId = juce::String ((juce::uint32) juce::String (ParamIDs::all[i]).hashCode() & 0x7fffffff);
            if (hosted == nullptr || hosted->getParameterID() != expectedId)
                wrong.add (juce::String (row.name) + ": ID is not the hash of " + ParamIDs::all[i]);
        }
        if (std::abs (plugin->getTailLengthSeconds() - 2.2) > 1.0e-9)
            wrong.add ("tail " + juce::String (plugin->getTailLengthSeconds()));
        if (plugin->getLatencySamples() != 0)
            wrong.add ("latency " + juce::String (plugin->getLatencySamples()));
        return wrong.joinIntoString ("; ");
    });
}

void checkDryPath()
{
    check ("Mix at 0 passes the input through untouched", []() -> juce::String {
        auto plugin = load (44100.0, 512);
        findParam (*plugin, "Mix")->setValueNotifyingHost (0.0f);
        plugin->prepareToPlay (44100.0, 512);
        const auto input = makeInput (44100.0, 2.0);
        auto audio = input;
        render (*plugin, audio, 512);
        plugin->releaseResources();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (audio.getSample (c, i) != input.getSample (c, i))
                    return "sample " + juce::String (i) + " of channel " + juce::String (c) + " changed";
        return {};
    });
}

/** The saved state with the render settings: made here when writing references, the
    Linux bundle's own when comparing. */
juce::MemoryBlock referenceState;
juce::StringArray referenceTexts;

void checkState (const Options& options)
{
    check ("automated settings read back and survive save and restore", []() -> juce::String {
        auto first = load (48000.0, 512);
        applySettings (*first);
        juce::StringArray wrong;
        for (const auto& [name, text] : renderSettings)
            if (findParam (*first, name)->getCurrentValueAsText() != text)
                wrong.add (juce::String (name) + " reads " + findParam (*first, name)->getCurrentValueAsText());

        juce::MemoryBlock state;
        first->getStateInformation (state);
        if (state.isEmpty())
            return "empty state";

        auto second = load (48000.0, 512);
        second->setStateInformation (state.getData(), (int) state.getSize());
        if (paramTexts (*second) != paramTexts (*first))
            wrong.add ("restored: " + paramTexts (*second).joinIntoString (", "));

        // Both instances now sound the same, to the bit.
        first->prepareToPlay (48000.0, 512);
        second->prepareToPlay (48000.0, 512);
        auto x = makeInput (48000.0, 1.5), y = x;
        render (*first, x, 512);
        render (*second, y, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                if (x.getSample (c, i) != y.getSample (c, i))
                    return "restored instance sounds different from sample " + juce::String (i);

        referenceState = state;
        referenceTexts = paramTexts (*first);
        return wrong.joinIntoString ("; ");
    });

    check ("garbage offered as state changes nothing", []() -> juce::String {
        auto plugin = load (48000.0, 512);
        applySettings (*plugin);
        const auto before = paramValues (*plugin);
        juce::MemoryBlock garbage (333);
        juce::Random random (9);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        plugin->setStateInformation (garbage.getData(), (int) garbage.getSize());
        return paramValues (*plugin) == before ? juce::String() : juce::String ("parameters changed");
    });

    if (options.writeDir != juce::File())
    {
        check ("state written for the other platform", [&]() -> juce::String {
            writeBytes (options.writeDir.getChildFile ("state.bin"), referenceState);
            options.writeDir.getChildFile ("state-params.txt").replaceWithText (referenceTexts.joinIntoString ("\n"));
            return {};
        });
    }

    if (options.compareDir != juce::File())
    {
        check ("loads the state saved by the Linux build", [&]() -> juce::String {
            const auto linuxState = readBytes (options.compareDir.getChildFile ("state.bin"));
            juce::StringArray expected;
            expected.addLines (options.compareDir.getChildFile ("state-params.txt").loadFileAsString());

            auto plugin = load (48000.0, 512);
            plugin->setStateInformation (linuxState.getData(), (int) linuxState.getSize());
            const auto texts = paramTexts (*plugin);
            if (texts != expected)
                return "shows " + texts.joinIntoString (", ") + "; the Linux build showed " + expected.joinIntoString (", ");
            if (texts != referenceTexts)
                return "differs from the same settings made here";

            note (linuxState == referenceState ? "the saved state is byte-identical to the Linux build's"
                                               : "the saved state differs in bytes from the Linux build's (same values)");
            referenceState = linuxState;
            return {};
        });
    }
}

void checkRender (const Options& options, double rate, int block)
{
    const auto name = juce::String (juce::roundToInt (rate)) + " Hz";
    check ("renders 4 s at " + name + " in blocks of " + juce::String (block), [&]() -> juce::String {
        if (referenceState.isEmpty())
            return "no state to render with";

        const auto inputFile = "input-" + juce::String (juce::roundToInt (rate)) + ".f32";
        const auto outputFile = "render-" + juce::String (juce::roundToInt (rate)) + ".f32";

        auto input = makeInput (rate, 4.0);
        if (options.compareDir != juce::File())
        {
            const auto linuxInput = readAudio (options.compareDir.getChildFile (inputFile), 2);
            if (linuxInput.getNumSamples() != input.getNumSamples())
                return "the Linux input has " + juce::String (linuxInput.getNumSamples()) + " samples";
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    if (linuxInput.getSample (c, i) != input.getSample (c, i))
                        return "the input made here differs from the Linux one at sample " + juce::String (i);
        }

        auto plugin = load (rate, block);
        plugin->setStateInformation (referenceState.getData(), (int) referenceState.getSize());
        plugin->prepareToPlay (rate, block);
        auto audio = input;
        render (*plugin, audio, block);
        plugin->releaseResources();

        // What holds on any platform: finite, bounded, wet, with a tail after the input.
        const auto n = audio.getNumSamples();
        const auto silentFrom = (int) (rate * 3.0);
        float tail = 0.0f, wet = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto s = audio.getSample (c, i);
                if (! std::isfinite (s) || std::abs (s) > 4.0f)
                    return "sample " + juce::String (i) + " is " + juce::String (s);
                wet = std::max (wet, std::abs (s - input.getSample (c, i)));
                if (i >= silentFrom)
                    tail = std::max (tail, std::abs (s));
            }
        if (wet < 1.0e-3f)
            return "the output is the input";
        if (tail < 1.0e-4f)
            return "no reverb tail after the input stops";

        if (options.writeDir != juce::File())
        {
            writeAudio (options.writeDir.getChildFile (inputFile), input);
            writeAudio (options.writeDir.getChildFile (outputFile), audio);
        }

        if (options.compareDir != juce::File())
        {
            const auto linux = readAudio (options.compareDir.getChildFile (outputFile), 2);
            if (linux.getNumSamples() != n)
                return "the Linux render has " + juce::String (linux.getNumSamples()) + " samples, this one " + juce::String (n);
            double maxDiff = 0.0;
            int differing = 0, worstAt = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto d = std::abs ((double) audio.getSample (c, i) - (double) linux.getSample (c, i));
                    if (d > 0.0)
                        ++differing;
                    if (d > maxDiff)
                    {
                        maxDiff = d;
                        worstAt = i;
                    }
                }
            note ("against the Linux render: max abs difference " + juce::String (maxDiff, 10)
                  + " (at sample " + juce::String (worstAt) + "), " + juce::String (differing) + " of "
                  + juce::String (2 * n) + " samples differ, output peak " + juce::String (audio.getMagnitude (0, n), 4));
            if (maxDiff > options.tolerance)
                return "differs from the Linux render by " + juce::String (maxDiff, 10) + ", more than "
                       + juce::String (options.tolerance, 10);
        }
        return {};
    });
}

void checkTimeline()
{
    // A host that idles for different lengths before it plays from one position, as
    // before two exports of a session, gets the same samples both times: the modulation
    // follows the host's timeline.
    check ("renders from one timeline position are identical after different idling", []() -> juce::String {
        auto renderAfter = [] (double idleSeconds)
        {
            auto plugin = load (48000.0, 512);
            for (const auto& [name, value] : { std::pair { "Mod Depth", 0.35f }, { "Decay", 0.2f }, { "Mix", 0.5f } })
                findParam (*plugin, name)->setValueNotifyingHost (value);

            return renderAfterIdling (*plugin, makeInput (48000.0, 0.5), idleSeconds, makeInput (48000.0, 1.5), 480000);
        };

        const auto first = renderAfter (9.0), second = renderAfter (12.3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < first.getNumSamples(); ++i)
                if (first.getSample (c, i) != second.getSample (c, i))
                    return "the two renders differ from sample " + juce::String (i);
        return {};
    });
}

void checkLoadUnload()
{
    check ("loads and unloads twenty times", []() -> juce::String {
        for (int i = 0; i < 20; ++i)
        {
            auto plugin = load (44100.0, 128);
            if (i % 5 == 0)
            {
                plugin->prepareToPlay (44100.0, 128);
                auto audio = makeInput (44100.0, 1.1);
                render (*plugin, audio, 128);
                plugin->releaseResources();
            }
        }
        return {};
    });
}

//==============================================================================
#if JUCE_WINDOWS
/** Finds a window the plug-in's DLL created inside the host's window. */
HWND findPluginWindow (HWND top)
{
    struct Search { HMODULE module; HWND found; } search { GetModuleHandleW (L"Emberlune.vst3"), nullptr };
    if (search.module == nullptr)
        return nullptr;
    EnumChildWindows (top, [] (HWND h, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*> (param);
        if ((HMODULE) GetWindowLongPtrW (h, GWLP_HINSTANCE) == s.module && IsWindowVisible (h))
        {
            s.found = h;
            return FALSE;
        }
        return TRUE;
    }, (LPARAM) &search);
    return search.found;
}

/** Reads back what the plug-in's window shows. */
juce::Image capture (HWND window)
{
    RECT r {};
    GetClientRect (window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC source = GetDC (window);
    HDC memory = CreateCompatibleDC (source);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto old = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    GdiFlush();

    juce::Image image (juce::Image::RGB, w, h, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        auto* pixels = static_cast<const uint32_t*> (bits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data.setPixelColour (x, y, juce::Colour ((juce::uint32) (pixels[y * w + x] | 0xff000000u)));
    }

    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (window, source);
    return image;
}
#endif

void checkEditor (const Options& options)
{
    check ("editor opens in a window and closes", [&]() -> juce::String {
        auto plugin = load (48000.0, 512);
        if (! plugin->hasEditor())
            return "the plug-in says it has no editor";

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return "no editor created";

        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

        const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
        note ("editor size " + size);
        juce::StringArray wrong;
        if (editor->getWidth() < 200 || editor->getHeight() < 150)
            wrong.add ("editor is only " + size);

        if (options.writeDir != juce::File())
            options.writeDir.getChildFile ("editor-size.txt").replaceWithText (size);
        if (options.compareDir != juce::File())
        {
            const auto linuxSize = options.compareDir.getChildFile ("editor-size.txt").loadFileAsString().trim();
            if (linuxSize != size)
                wrong.add ("editor is " + size + ", the Linux build's " + linuxSize);
        }

       #if JUCE_WINDOWS
        auto* peer = editor->getPeer();
        auto window = findPluginWindow (peer != nullptr ? (HWND) peer->getNativeHandle() : nullptr);
        if (window == nullptr)
        {
            wrong.add ("the plug-in made no window inside the host's");
        }
        else
        {
            // A painted editor shows many colours; a blank or unpainted one a few.
            const auto image = capture (window);
            std::set<juce::uint32> colours;
            for (int y = 0; y < image.getHeight(); y += 2)
                for (int x = 0; x < image.getWidth(); x += 2)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            note ("plug-in window " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight())
                  + ", " + juce::String ((int) colours.size()) + " distinct colours");
            if (colours.size() < 32)
                wrong.add ("the plug-in's window looks unpainted (" + juce::String ((int) colours.size()) + " colours)");

            if (options.editorPicture != juce::File() && image.isValid())
            {
                options.editorPicture.deleteFile();
                juce::FileOutputStream out (options.editorPicture);
                juce::PNGImageFormat png;
                if (! out.openedOk() || ! png.writeImageToStream (image, out))
                    wrong.add ("cannot write " + options.editorPicture.getFullPathName());
            }
        }
       #endif

        // Closed as a host closes it: the plug-in's view is removed while the window it
        // lives in still exists, and the window goes after.
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        // Hosts open and close the editor whenever the user asks, while the audio thread
        // runs on: ten more times, with every block's output checked.
        plugin->prepareToPlay (48000.0, 512);
        std::atomic<bool> running { true };
        float loudest = 0.0f; // the audio thread's alone until it is joined
        int blocks = 0;
        std::thread audioThread ([&]
        {
            const auto input = makeInput (48000.0, 2.0);
            juce::AudioBuffer<float> block (input.getNumChannels(), 512);
            juce::MidiBuffer midi;
            for (int start = 0; running.load(); start = (start + 512) % (input.getNumSamples() - 512))
            {
                for (int c = 0; c < block.getNumChannels(); ++c)
                    block.copyFrom (c, 0, input, c, start, 512);
                plugin->processBlock (block, midi);
                ++blocks;
                for (int c = 0; c < block.getNumChannels(); ++c)
                    for (int i = 0; i < 512; ++i)
                        loudest = std::isfinite (block.getSample (c, i)) ? std::max (loudest, std::abs (block.getSample (c, i)))
                                                                         : std::numeric_limits<float>::infinity();
            }
        });
        for (int round = 0; round < 10; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> again (plugin->createEditorIfNeeded());
            if (again == nullptr)
            {
                wrong.add ("no editor created the " + juce::String (round + 2) + "th time, while audio ran");
                break;
            }
            again->setTopLeftPosition (40, 40);
            again->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
            again->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
            again.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        }
        running = false;
        audioThread.join();
        note ("opened and closed ten more times while " + juce::String (blocks) + " blocks played, peak "
              + juce::String (loudest, 3));
        if (blocks == 0)
            wrong.add ("no audio ran while the editor came and went");
        if (! (loudest < 8.0f))
            wrong.add ("while the editor came and went the output reached " + juce::String (loudest));

        // Still processes after the editor went away.
        plugin->prepareToPlay (48000.0, 512);
        auto audio = makeInput (48000.0, 1.1);
        render (*plugin, audio, 512);
        plugin->releaseResources();
        return wrong.joinIntoString ("; ");
    });
}


//==============================================================================
#if EMBERLUNE_SYNTHETIC_INPUT
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Steps the message loop until `arrived` holds or the deadline passes: the X server and
    the message loop deliver real input when they get to it, so a check waits for the
    event it expects rather than for a fixed time. */
template <typename Condition>
bool pumpUntil (Condition arrived, int deadlineMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;
    while (! arrived())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (10);
    }
    return true;
}

/** The plug-in's editor in a window of its own at (40, 40), shown and settled. */
std::unique_ptr<juce::AudioProcessorEditor> openOnScreen (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (1500);
    }
    return editor;
}

/** The editor as a user meets it: real pointer and key events from the X server reach the
    plug-in's own window inside ours. The positions are the editor's layout at its
    opening size, 720 x 600: the spectrum display fills the top, and the Reverb panel's
    knobs sit in 93 px columns from x = 18 with their rotary centres at y = 395. */
void checkEditorHandling()
{
    check ("editor: Tab, arrow keys, undo and redo keys and a Shift-drag from real input reach the host as gestures", [&]() -> juce::String {
        test_input::SyntheticInput input;
        if (! input.isAvailable())
            return "no XTest extension on this display";

        auto plugin = load (48000.0, 512);
        auto editor = openOnScreen (*plugin);
        if (editor == nullptr)
            return "no editor created";

        if (editor->getWidth() != 720 || editor->getHeight() != 600)
            return "the editor opened at " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());

        const auto origin = editor->getScreenPosition();
        const auto moveTo = [&] (float x, float y) { input.moveTo (origin.x + juce::roundToInt (x), origin.y + juce::roundToInt (y)); pump (30); };
        const auto tap = [&] (const char* key) { input.key (key, true); pump (30); input.key (key, false); pump (150); };
        const auto knobX = [] (int column) { return 18.0f + 93.0f * (float) column + 3.0f + 43.5f; };
        constexpr float knobY = 395.0f;

        auto& mix = *findParam (*plugin, "Mix");
        auto& damping = *findParam (*plugin, "Damping");
        auto& diffusion = *findParam (*plugin, "Diffusion");
        juce::StringArray wrong;

        // A click on the spectrum gives the plug-in's window the keyboard focus; Tab walks
        // the header's controls (preset arrows, selector and menu, the A/B switch and its
        // copy button; undo and redo have nothing to do yet, so they are passed over),
        // the seventh Tab lands on Mix, and Up steps Mix by 1 %.
        moveTo (300.0f, 150.0f);
        input.button (1, true);
        pump (50);
        input.button (1, false);
        pump (300);
        {
            GestureRecorder host (*plugin, GestureRecorder::Naming::byName);
            for (int i = 0; i < 7; ++i)
                tap ("Tab");
            tap ("Up");
            pumpUntil ([&] { return host.count ("end Mix") > 0; });
            if (std::abs (mix.getValue() - 0.31f) > 1.0e-4f)
                wrong.add ("7 x Tab, Up left Mix at " + mix.getCurrentValueAsText() + " %, not 31 %");
            if (! host.isOneGestureOn ("Mix"))
                wrong.add ("the arrow key: the host heard " + host.heard());
        }

        // Ctrl+Z undoes the step, and Ctrl+Shift+Z redoes it, each as one gesture.
        for (const auto redo : { false, true })
        {
            GestureRecorder host (*plugin, GestureRecorder::Naming::byName);
            input.key ("Control_L", true);
            if (redo)
                input.key ("Shift_L", true);
            pump (30);
            tap ("z");
            if (redo)
                input.key ("Shift_L", false);
            input.key ("Control_L", false);
            pump (30);
            pumpUntil ([&] { return host.count ("end Mix") > 0; });
            const auto expected = redo ? 0.31f : 0.30f;
            const auto what = juce::String (redo ? "Ctrl+Shift+Z" : "Ctrl+Z");
            if (std::abs (mix.getValue() - expected) > 1.0e-4f)
                wrong.add (what + " left Mix at " + mix.getCurrentValueAsText() + " %");
            if (! host.isOneGestureOn ("Mix"))
                wrong.add (what + ": the host heard " + host.heard());
        }

        // The same 40 px drag up, plain on Damping and with Shift on Diffusion: a full
        // drag is 250 px, so +16 % and +1.6 %.
        const auto dragUp = [&] (int column, bool shift, juce::AudioProcessorParameter& param) -> float
        {
            GestureRecorder host (*plugin, GestureRecorder::Naming::byName);
            const auto before = param.getValue();
            moveTo (knobX (column), knobY);
            if (shift)
                input.key ("Shift_L", true);
            pump (50);
            input.button (1, true);
            pump (50);
            for (int dy = 4; dy <= 40; dy += 4)
                moveTo (knobX (column), knobY - (float) dy);
            input.button (1, false);
            pumpUntil ([&] { return host.count ("end " + param.getName (64)) > 0; });
            if (shift)
                input.key ("Shift_L", false);
            pump (50);
            if (! host.isOneGestureOn (param.getName (64)))
                wrong.add ((shift ? "the Shift-drag: the host heard " : "the drag: the host heard ") + host.heard());
            return param.getValue() - before;
        };

        const auto plain = dragUp (3, false, damping);
        const auto fine = dragUp (4, true, diffusion);
        note ("a 40 px drag moved Damping by " + juce::String (plain * 100.0f, 2) + " %, with Shift Diffusion by "
              + juce::String (fine * 100.0f, 2) + " %");
        if (std::abs (plain - 0.16f) > 0.005f)
            wrong.add ("the plain drag moved Damping by " + juce::String (plain * 100.0f, 2) + " %, not 16 %");
        if (std::abs (fine - 0.016f) > 0.002f)
            wrong.add ("the Shift-drag moved Diffusion by " + juce::String (fine * 100.0f, 2) + " %, not 1.6 %");

        editor.reset();
        pump (200);
        return wrong.joinIntoString ("; ");
    });

    // Twice: as the window manager here leaves the focus, and with the host's window
    // taking the system's focus back once the menu has closed, as hosts' windows do;
    // the plug-in's window then still gets the keys (it is under the pointer), but the
    // framework cannot move the keyboard focus within it.
    for (const auto hostTakesFocus : { false, true })
    check (juce::String ("editor: Save Preset... chosen from the header's menu by keys takes a typed name and saves it")
               + (hostTakesFocus ? ", with the host's window holding the system's focus" : ""), [&]() -> juce::String {
        test_input::SyntheticInput input;
        if (! input.isAvailable())
            return "no XTest extension on this display";

        // The preset goes to a folder of this check's own, never the user's.
        testing_helpers::TemporaryDataHome dataHome;
        auto plugin = load (48000.0, 512);
        auto editor = openOnScreen (*plugin);
        if (editor == nullptr)
            return "no editor created";

        const auto origin = editor->getScreenPosition();
        const auto tap = [&] (const char* key) { input.key (key, true); pump (30); input.key (key, false); pump (150); };

        // The focus into the plug-in's window, four Tabs to the menu button (previous,
        // selector, next, menu), Return opens the menu, Down and Return choose its first
        // item, "Save Preset...". The dialog opens while the menu's window still has the
        // system's focus: the name field must get the keys once the host's window has it
        // back.
        input.moveTo (origin.x + 300, origin.y + 150);
        pump (30);
        input.button (1, true);
        pump (50);
        input.button (1, false);
        pump (300);
        for (int i = 0; i < 4; ++i)
            tap ("Tab");
        tap ("Return");
        pump (500);
        tap ("Down");
        tap ("Return");
        // The dialog opens once the menu has closed, on a later turn of the message loop;
        // on a busy machine that has come more than half a second after the Return, and
        // the first letter typed went nowhere ("eys"). The check cannot see inside the
        // plug-in to wait for the name field, so it waits as long as a user would.
        pump (1500);
        if (hostTakesFocus)
        {
            if (auto* peer = editor->getPeer())
                peer->grabFocus();
            pump (300);
        }
        for (const auto* key : { "k", "e", "y", "s" })
            tap (key);
        tap ("Return");

        const auto saved = dataHome.presetFolder().getChildFile ("keys.emberlune-preset");
        pumpUntil ([&] { return saved.existsAsFile(); });
        juce::String wrong;
        if (! saved.existsAsFile())
        {
            juce::StringArray found;
            for (const auto& f : dataHome.presetFolder().findChildFiles (juce::File::findFiles, false))
                found.add (f.getFileName());
            wrong = "typing \"keys\" and Return in the dialog saved no preset \"keys\" (the folder holds: "
                    + (found.isEmpty() ? juce::String ("nothing") : found.joinIntoString (", ")) + ")";
        }

        // Whatever happened, nothing may stay open over the next check.
        tap ("Escape");
        tap ("Escape");
        editor.reset();
        pump (200);
        return wrong;
    });
}
#endif

//==============================================================================
#if EMBERLUNE_SYNTHETIC_INPUT
/** The process's CPU time so far, user and system, in seconds. */
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
           + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

/** Runs the message loop the way a host application does, blocking until the next event,
    through a list of steps, each after a delay: `runDispatchLoopUntil` wakes every
    millisecond, which would cost more than the editor being measured. */
class TimedSteps
{
public:
    void add (int delayMs, std::function<void()> action) { steps.push_back ({ delayMs, std::move (action) }); }

    void run()
    {
        next = 0;
        schedule();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

private:
    void schedule()
    {
        if (next >= steps.size())
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        juce::Timer::callAfterDelay (steps[next].first, [this]
        {
            steps[next++].second();
            schedule();
        });
    }

    std::vector<std::pair<int, std::function<void()>>> steps;
    size_t next = 0;
};

int measureEditorCpu (const Options& options)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    try
    {
        plugin = load (rate, block);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    plugin->prepareToPlay (rate, block);

    // The host's audio thread: a block every 512 samples' time, 100 ms of noise every
    // 250 ms while playing, silence while not; a stopped host calls nothing at all.
    enum class Transport { playing, silent, stopped };
    std::atomic<Transport> transport { Transport::playing };
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (7);
        juce::int64 position = 0;
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> ((double) block / rate));

        while (running.load())
        {
            const auto now = transport.load();
            if (now != Transport::stopped)
            {
                for (int i = 0; i < block; ++i, ++position)
                {
                    const auto on = now == Transport::playing && position % 12000 < 4800;
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, on ? 0.6f * (random.nextFloat() - 0.5f) : 0.0f);
                }
                plugin->processBlock (buffer, midi);
            }
            next += period;
            std::this_thread::sleep_until (next);
        }
    });

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double cpuBefore = 0.0, wallBefore = 0.0;
    const auto startMeasure = [&]
    {
        cpuBefore = processCpuSeconds();
        wallBefore = juce::Time::getMillisecondCounterHiRes();
    };
    const auto share = [&]
    {
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        return 100.0 * (processCpuSeconds() - cpuBefore) / wall;
    };
    const auto ms = [] (double seconds) { return juce::roundToInt (seconds * 1000.0); };
    const auto settleSeconds = std::min (options.cpuSeconds, 5.0);
    std::vector<double> alone, open;
    double idle = 0.0, stopped = 0.0;
    juce::String sizeText, failure;

    const auto openEditor = [&]
    {
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            failure = "no editor created";
            return;
        }
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The content scale goes to the plug-in's view as a host passes the desktop's, and
        // the window is then sized in pixels, the editor's size times the scale.
        if (options.cpuScale != 1.0f)
            editor->setScaleFactor (options.cpuScale);
        editor->setSize (juce::roundToInt ((float) options.cpuWidth * options.cpuScale),
                         juce::roundToInt ((float) options.cpuHeight * options.cpuScale));
        sizeText = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
    };

    TimedSteps steps;
    // Rounds in turn: the host alone, playing, with no editor (what is not the editor),
    // then the editor open (its first 1.5 s, opening and first paints, left out), then
    // closed again as a host closes it.
    const auto rounds = std::max (1, options.cpuRounds);
    for (int round = 0; round < rounds; ++round)
    {
        steps.add (round == 0 ? 1000 : 500, startMeasure);
        steps.add (ms (options.cpuSeconds), [&] { alone.push_back (share()); openEditor(); });
        steps.add (1500, startMeasure);
        steps.add (ms (options.cpuSeconds), [&, last = round == rounds - 1]
        {
            open.push_back (share());
            if (last)
                transport = Transport::silent;
            else
                editor.reset();
        });
    }
    // The host runs on with silence, the editor open: once the tails have died away and
    // the display has settled, nothing repaints.
    steps.add (4000, startMeasure);
    steps.add (ms (settleSeconds), [&] { idle = share(); transport = Transport::stopped; });
    // The host stopped: no audio reaches the plug-in at all.
    steps.add (1000, startMeasure);
    steps.add (ms (settleSeconds), [&] { stopped = share(); });
    steps.run();

    running = false;
    audio.join();
    editor.reset();
    plugin->releaseResources();

    if (failure.isNotEmpty())
    {
        std::cerr << failure << std::endl;
        return 1;
    }

    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
    };
    std::vector<double> own;
    for (size_t i = 0; i < open.size() && i < alone.size(); ++i)
        own.push_back (open[i] - alone[i]);
    const auto withAudio = median (open), baseline = median (alone), ownShare = median (own);

    std::printf ("editor at %s (%dx%d at scale %.2f): %.2f %% of a core with audio playing (the host alone: %.2f %%, so the editor's own %.2f %%); "
                 "settled %.2f %% with the host running on silence (%.2f %% its own), %.2f %% with the host stopped\n",
                 sizeText.toRawUTF8(), options.cpuWidth, options.cpuHeight, (double) options.cpuScale, withAudio, baseline, ownShare, idle, idle - baseline, stopped);
    std::printf ("  rounds, the editor open / the host alone / the editor's own:");
    for (size_t i = 0; i < own.size(); ++i)
        std::printf (" %.2f / %.2f / %.2f%s", open[i], alone[i], own[i], i + 1 < own.size() ? "," : "\n");

    if (sizeText != juce::String (juce::roundToInt ((float) options.cpuWidth * options.cpuScale)) + "x"
                        + juce::String (juce::roundToInt ((float) options.cpuHeight * options.cpuScale)))
    {
        std::cerr << "the editor took the size " << sizeText << ", not the size asked for" << std::endl;
        return 1;
    }
    if (options.cpuLimitPercent > 0.0 && withAudio > options.cpuLimitPercent)
    {
        std::cerr << "the editor costs more than " << options.cpuLimitPercent << " % of a core" << std::endl;
        return 1;
    }
    if (options.cpuOwnLimitPercent > 0.0 && ownShare > options.cpuOwnLimitPercent)
    {
        std::cerr << "the editor's own share is more than " << options.cpuOwnLimitPercent << " % of a core" << std::endl;
        return 1;
    }
    // Settled with the host stopped, the window repaints nothing: what it costs over the
    // host alone is the framework's timers and the screen's blanks, well under 1 % of a
    // core; this fails at twice that, and the host alone moves by about as much.
    constexpr double settledLimitPercent = 2.0;
    if (options.cpuLimitPercent > 0.0 && stopped - baseline > settledLimitPercent)
    {
        std::cerr << "the settled editor still costs " << (stopped - baseline) << " % of a core over the host alone" << std::endl;
        return 1;
    }
    return 0;
}
#endif

//==============================================================================
bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        auto next = [&]() -> juce::String {
            if (i + 1 >= argc)
                throw std::runtime_error ((arg + " needs a value").toStdString());
            return juce::String (argv[++i]);
        };
        if (arg == "--bundle")                  options.bundle = next();
        else if (arg == "--write-reference")    options.writeDir = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--compare-reference")  options.compareDir = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--tolerance")          options.tolerance = next().getFloatValue();
        else if (arg == "--editor-picture")     options.editorPicture = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--no-editor")          options.editor = false;
        else if (arg == "--render")
        {
            options.renderInput = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            options.renderOutput = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        }
        else if (arg == "--rate")               options.rate = next().getDoubleValue();
        else if (arg == "--block")              options.block = next().getIntValue();
        else if (arg == "--tail")               options.tailSeconds = next().getDoubleValue();
        else if (arg == "--timeline")           options.timeline = true;
        else if (arg == "--editor-cpu")
        {
            const auto size = next();
            options.cpuWidth = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            options.cpuHeight = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
            if (options.cpuWidth <= 0 || options.cpuHeight <= 0)
                throw std::runtime_error (("--editor-cpu wants WIDTHxHEIGHT, not " + size).toStdString());
        }
        else if (arg == "--scale")
        {
            options.cpuScale = next().getFloatValue();
            if (! (options.cpuScale >= 1.0f && options.cpuScale <= 4.0f))
                throw std::runtime_error ("--scale wants a content scale from 1 to 4");
        }
        else if (arg == "--seconds")            options.cpuSeconds = next().getDoubleValue();
        else if (arg == "--limit")              options.cpuLimitPercent = next().getDoubleValue();
        else if (arg == "--own-limit")          options.cpuOwnLimitPercent = next().getDoubleValue();
        else if (arg == "--rounds")             options.cpuRounds = next().getIntValue();
        else if (arg == "--set")
        {
            const auto setting = next();
            if (! setting.containsChar ('='))
                throw std::runtime_error (("--set wants Name=value, not " + setting).toStdString());
            options.settings.emplace_back (setting.upToLastOccurrenceOf ("=", false, false),
                                           setting.fromLastOccurrenceOf ("=", false, false).getFloatValue());
        }
        else
        {
            std::cerr << "unknown argument " << arg << std::endl;
            return false;
        }
    }
    return true;
}
/** The render mode: the input file through the bundle, its tail appended. */
int renderFile (const Options& options)
{
    if (options.rate < 8000.0 || options.block < 1 || options.tailSeconds < 0.0)
    {
        std::cerr << "--rate, --block or --tail out of range" << std::endl;
        return 2;
    }

    try
    {
        const auto input = readAudio (options.renderInput, 2);
        const auto tail = (int) std::ceil (options.tailSeconds * options.rate);
        juce::AudioBuffer<float> audio (2, input.getNumSamples() + tail);
        audio.clear();
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, 0, input, c, 0, input.getNumSamples());

        auto plugin = load (options.rate, options.block);
        for (const auto& [name, value] : options.settings)
        {
            auto* param = findParam (*plugin, name);
            param->beginChangeGesture();
            param->setValueNotifyingHost (value);
            param->endChangeGesture();
        }

        // What the plug-in made of the settings (it snaps values to its steps), as any
        // host finds them after saving and restoring its state.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        for (const auto& setting : options.settings)
            std::printf ("holds '%s' = %.9g\n", setting.first.toRawUTF8(),
                         (double) findParam (*plugin, setting.first)->getValue());

        TimelinePlayHead head;
        head.playing = options.timeline;
        head.sampleRate = options.rate;
        plugin->setPlayHead (&head);
        plugin->prepareToPlay (options.rate, options.block);
        head.render (*plugin, audio, options.block);
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);

        writeAudio (options.renderOutput, audio);
        std::cout << "rendered " << audio.getNumSamples() << " frames to "
                  << options.renderOutput.getFullPathName() << std::endl;
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
} // namespace

int main (int argc, char** argv)
{
    // The editor it opens draws text in the fonts the tests chose.
    testing_helpers::useChosenFonts();
    Options options;
   #ifdef EMBERLUNE_VST3_BUNDLE
    options.bundle = EMBERLUNE_VST3_BUNDLE;
   #endif
    try
    {
        if (! parse (argc, argv, options))
            return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
        return 2;
    }
    if (options.bundle.isEmpty())
    {
        std::cerr << "no bundle given (--bundle PATH)" << std::endl;
        return 2;
    }
    if (options.writeDir != juce::File() && ! options.writeDir.createDirectory())
    {
        std::cerr << "cannot create " << options.writeDir.getFullPathName() << std::endl;
        return 2;
    }

   #if JUCE_LINUX
    if (options.editor)
        test_display::createWindowManagerAtoms();
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (options.bundle);
   #if JUCE_WINDOWS
    // JUCE 7's hosting on Windows opens the path it is given as the DLL itself, as its
    // scanner finds it: the module inside the bundle's architecture folder.
    if (bundle.isDirectory())
        bundle = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
   #endif
    bundlePath = bundle.getFullPathName();

    if (options.renderInput != juce::File())
        return renderFile (options);
    if (options.cpuWidth > 0)
    {
       #if EMBERLUNE_SYNTHETIC_INPUT
        return measureEditorCpu (options);
       #else
        std::cerr << "--editor-cpu needs an X display (Linux)" << std::endl;
        return 2;
       #endif
    }

    std::cout << "Checking " << bundlePath << std::endl;

    checkIdentity();
    checkParameters();
    checkDryPath();
    checkState (options);
    checkRender (options, 44100.0, 441);
    checkRender (options, 48000.0, 512);
    checkTimeline();
    checkLoadUnload();
    if (options.editor)
    {
        checkEditor (options);
       #if EMBERLUNE_SYNTHETIC_INPUT
        checkEditorHandling();
       #endif
    }

    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 && passed > 0 ? 0 : 1;
}
