// Loads the built Emberlune.vst3 through JUCE's VST3 hosting, as a host application
// would, and checks what a host sees: identity, parameters, audio and saved state.
#include "AllocationCounter.h"
#include "ClickMeter.h"
#include "PluginHostHelpers.h"
#include "TimelinePlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <pluginterfaces/base/ipluginbase.h>
#endif

#include <iostream>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// The bundle this build made, or another build's (EMBERLUNE_VST3_BUNDLE in the
// environment): these tests meet the plug-in only through it.
const juce::String bundlePath = juce::SystemStats::getEnvironmentVariable ("EMBERLUNE_VST3_BUNDLE", EMBERLUNE_VST3_BUNDLE);

/** Whether the bundle was built with JUCE 8, whose build describes the module in a file
    of its own (JUCE 7's does not). */
bool bundleIsJuce8()
{
    return juce::File (bundlePath).getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile();
}

using host_helpers::findParam;
using host_helpers::paramValues;
using host_helpers::render;

juce::PluginDescription describe()
{
    return host_helpers::describeBundle (bundlePath);
}

std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioBuffer<float> noise (int n, float amplitude, juce::uint32 seed)
{
    juce::AudioBuffer<float> b (2, n);
    juce::Random random ((juce::int64) seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

} // namespace

TEST (Vst3Host, DescribesTheBundle)
{
    ASSERT_TRUE (juce::File (bundlePath).isDirectory()) << bundlePath;

    const auto d = describe();
    EXPECT_EQ (d.name, "Emberlune");
    EXPECT_EQ (d.manufacturerName, "Tarnwick");
    EXPECT_EQ (d.version, EMBERLUNE_VERSION); // the project's version
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx|Reverb");
    EXPECT_FALSE (d.isInstrument);

    // Channel counts come from an instance: JUCE 8 describes a bundle from its
    // moduleinfo.json without loading it, and that file says nothing of channels.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2); // the sidechain starts switched off
}

#if JUCE_LINUX
TEST (Vst3Host, TheFactoryNamesTheMakerAndItsWebAddress)
{
    // What a host reads from the module before it loads any plug-in from it.
    juce::DynamicLibrary module;
    const auto binary = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux/Emberlune.so");
    ASSERT_TRUE (module.open (binary.getFullPathName())) << binary.getFullPathName();

    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<ModuleEntry> (module.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ModuleExit> (module.getFunction ("ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));
    ASSERT_TRUE (entry != nullptr && exit != nullptr && getFactory != nullptr);
    ASSERT_TRUE (entry (module.getNativeHandle()));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    Steinberg::PFactoryInfo info;
    EXPECT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Tarnwick");
    EXPECT_STREQ (info.url, EMBERLUNE_MAKER_URL);
    EXPECT_STREQ (info.email, "");
    factory->release();
    exit();
}
#endif

TEST (Vst3Host, ShowsTheParametersInHostOrder)
{
    const auto& rows = host_helpers::parameterDefaults;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The wrapper adds its own bypass parameter after ours.
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), (int) std::size (rows) + 1);

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        EXPECT_EQ (params[i]->getName (100), rows[i].name) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), rows[i].text) << rows[i].name;
        EXPECT_EQ (params[i]->getLabel(), rows[i].label) << rows[i].name;
        EXPECT_TRUE (params[i]->isAutomatable()) << rows[i].name;
    }

    // The VST3 ID is the hash of the parameter's string ID.
    auto* mix = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[0]);
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->getParameterID(), juce::String ((juce::uint32) juce::String ("mix").hashCode() & 0x7fffffff));

    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 2.2);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST (Vst3Host, ProcessesStereoAndMonoInputs)
{
    auto stereo = load (48000.0, 256);
    auto mono = load (48000.0, 256);
    ASSERT_TRUE (stereo != nullptr && mono != nullptr);

    auto monoLayout = mono->getBusesLayout();
    monoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono->setBusesLayout (monoLayout));

    stereo->prepareToPlay (48000.0, 256);
    mono->prepareToPlay (48000.0, 256);

    // A mono source feeds the mono instance; the stereo one gets it on both channels.
    auto stereoAudio = noise (48000, 0.3f, 1);
    stereoAudio.copyFrom (1, 0, stereoAudio, 0, 0, 48000);
    auto monoAudio = stereoAudio;
    monoAudio.clear (1, 0, 48000);

    render (*stereo, stereoAudio, 256);
    render (*mono, monoAudio, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            ASSERT_EQ (monoAudio.getSample (c, i), stereoAudio.getSample (c, i)) << c << ":" << i;

    // The wet part makes left and right differ although the input was identical.
    float difference = 0.0f;
    for (int i = 0; i < 48000; ++i)
        difference = std::max (difference, std::abs (stereoAudio.getSample (0, i) - stereoAudio.getSample (1, i)));
    EXPECT_GT (difference, 1.0e-3f);
    EXPECT_LT (stereoAudio.getMagnitude (0, 48000), 2.0f);

    stereo->releaseResources();
    mono->releaseResources();
}

TEST (Vst3Host, HostAutomationReachesTheAudio)
{
    auto plugin = load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    // Mix at 0 passes the input through untouched.
    auto* mix = findParam (*plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);
    EXPECT_EQ (mix->getCurrentValueAsText(), "0");

    // The same instance prepared again and again, as a host does when its rate or buffer
    // changes: one-sample blocks, large ones, and a random rate with a random size up to
    // the prepared one in every block.
    juce::Random random (0x5ed34ee);
    struct Setting { double rate; int block; bool randomBlocks; };
    for (const auto& setting : { Setting { 44100.0, 512, false }, { 22050.0, 1, false }, { 96000.0, 4096, false },
                                 { 8000.0 + 184000.0 * random.nextDouble(), 1024, true } })
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, block " + juce::String (setting.block)
                      + (setting.randomBlocks ? " at most" : ""));
        plugin->prepareToPlay (setting.rate, setting.block);
        const auto n = (int) (setting.rate * 0.5);
        auto input = noise (n, 0.5f, 2);
        auto audio = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < n;)
        {
            const auto size = std::min (n - start, setting.randomBlocks ? 1 + random.nextInt (setting.block) : setting.block);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, size);
            plugin->processBlock (view, midi);
            start += size;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (audio.getSample (c, i), input.getSample (c, i)) << c << ":" << i;
        plugin->releaseResources();
    }
}

TEST (Vst3Host, RendersFromOneTimelinePositionAreIdentical)
{
    // A host that idles for different lengths before playing from the same position
    // (as before two exports of one session) gets the same samples both times.
    auto renderAfter = [] (double idleSeconds)
    {
        auto plugin = load (48000.0, 512);
        if (plugin == nullptr)
            return juce::AudioBuffer<float> {};

        for (auto [name, value] : { std::pair { "Mod Depth", 0.35f }, { "Mod Rate", 0.6f },
                                    { "Decay", 0.2f }, { "Mix", 0.5f } })
            findParam (*plugin, name)->setValueNotifyingHost (value);

        // While stopped the host streams silence after some earlier noise.
        return renderAfterIdling (*plugin, noise (24000, 0.8f, 9), idleSeconds, noise (72000, 0.5f, 4), 480000);
    };

    const auto first = renderAfter (9.0);
    const auto second = renderAfter (12.3);
    ASSERT_EQ (first.getNumSamples(), 72000);
    ASSERT_EQ (second.getNumSamples(), 72000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 72000; ++i)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << c << ":" << i;
}

TEST (Vst3Host, ASidechainKeysTheDucking)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    // Mix 100 %, a 12 dB deep, fast ducking with the threshold at -30 dB.
    auto loadKeyed = [&] (const juce::AudioChannelSet& key)
    {
        auto plugin = load (48000.0, 512);
        if (plugin == nullptr)
            return plugin;
        auto layout = plugin->getBusesLayout();
        layout.inputBuses.getReference (1) = key;
        EXPECT_TRUE (plugin->setBusesLayout (layout)) << key.getDescription();
        for (auto [name, value] : { std::pair { "Mix", 1.0f }, { "Duck Depth", 0.2f }, { "Duck Threshold", 0.5f },
                                    { "Duck Attack", 0.0f }, { "Duck Release", 0.0f } })
            findParam (*plugin, name)->setValueNotifyingHost (value);
        plugin->prepareToPlay (48000.0, 512);
        return plugin;
    };

    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getBusCount (true), 2);
        EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
        EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());

        // Offered one after another through the wrapper, as a host probes: a refused
        // layout leaves the one in use as it was.
        const auto fivePointOne = juce::AudioChannelSet::create5point1();
        for (const auto& [in, key, accepted] : { std::tuple { stereo, disabled, true }, { mono, disabled, true },
                                                 { stereo, stereo, true }, { stereo, mono, true },
                                                 { mono, stereo, true }, { mono, mono, true },
                                                 { stereo, fivePointOne, false }, { mono, fivePointOne, false } })
        {
            const auto description = in.getDescription() + " + " + key.getDescription();
            auto layout = plugin->getBusesLayout();
            const auto before = layout;
            layout.inputBuses.getReference (0) = in;
            layout.inputBuses.getReference (1) = key;
            EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), accepted) << description;
            EXPECT_EQ (plugin->setBusesLayout (layout), accepted) << description;
            EXPECT_TRUE (plugin->getBusesLayout() == (accepted ? layout : before)) << description;
        }
    }

    // A quiet input below the threshold, and a key that bursts from 0.5 s to 1.5 s.
    const int n = 96000;
    auto input = noise (n, 0.02f, 3);
    auto key = noise (n, 0.9f, 4);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            if (i < 24000 || i >= 72000)
                key.setSample (c, i, 0.0f);

    auto renderWith = [&] (const juce::AudioBuffer<float>& keySignal)
    {
        auto plugin = loadKeyed (stereo);
        juce::AudioBuffer<float> buffer (4, n);
        for (int c = 0; c < 2; ++c)
        {
            buffer.copyFrom (c, 0, input, c, 0, n);
            buffer.copyFrom (2 + c, 0, keySignal, c, 0, n);
        }
        if (plugin != nullptr)
            render (*plugin, buffer, 512);
        return buffer;
    };

    juce::AudioBuffer<float> silence (2, n);
    silence.clear();
    const auto ducked = renderWith (key);
    const auto reference = renderWith (silence);

    // The key does not change the wet signal, so the ratio of the two is the gain.
    const auto expected = std::pow (10.0, -12.0 / 20.0);
    int compared = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 28800; i < 72000; ++i)
            if (std::abs (reference.getSample (c, i)) > 1.0e-4f)
            {
                ASSERT_NEAR (ducked.getSample (c, i) / reference.getSample (c, i), expected, 1.0e-3 * expected) << c << ":" << i;
                ++compared;
            }
    EXPECT_GT (compared, 40000);

    // The sidechain changes nothing in the saved state.
    auto unkeyed = loadKeyed (disabled);
    auto keyed = loadKeyed (stereo);
    ASSERT_NE (unkeyed, nullptr);
    ASSERT_NE (keyed, nullptr);
    juce::MemoryBlock withKey, withoutKey;
    keyed->getStateInformation (withKey);
    unkeyed->getStateInformation (withoutKey);
    EXPECT_EQ (withKey, withoutKey);
}

TEST (Vst3Host, StateMovesBetweenInstances)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    const std::pair<const char*, float> changes[] { { "Mix", 0.42f }, { "Decay", 0.77f }, { "Pre-Delay", 0.31f },
                                                    { "Low Cut", 0.9f }, { "Duck Threshold", 0.12f }, { "Ducking", 0.0f } };
    for (const auto& [name, value] : changes)
        findParam (*first, name)->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The host's copy of a value it set is unsnapped, so compare what both instances
    // show for every parameter.
    const auto& a = first->getParameters();
    const auto& b = second->getParameters();
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i]->getCurrentValueAsText(), b[i]->getCurrentValueAsText()) << a[i]->getName (100);

    EXPECT_EQ (findParam (*second, "Ducking")->getCurrentValueAsText(), "Off");
    EXPECT_NE (findParam (*second, "Decay")->getCurrentValueAsText(), "2.00");

    // Both instances now sound the same.
    first->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 512);
    auto x = noise (24000, 0.4f, 3);
    auto y = x;
    render (*first, x, 512);
    render (*second, y, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (x.getSample (c, i), y.getSample (c, i)) << c << ":" << i;

    // Garbage offered as state changes nothing.
    const auto before = paramValues (*second);
    juce::MemoryBlock garbage (333);
    juce::Random random (9);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    second->setStateInformation (garbage.getData(), (int) garbage.getSize());
    EXPECT_EQ (paramValues (*second), before);
}

TEST (Vst3Host, AutomatedPresetValuesReadBack)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The "Vocal Plate" values, written as a host's automation would write them.
    const std::pair<const char*, const char*> values[] {
        { "Decay", "1.80" }, { "Pre-Delay", "60.0" }, { "Damping", "35" }, { "Diffusion", "80" },
        { "Mod Depth", "15" }, { "Mod Rate", "0.60" }, { "Low Cut", "200" }, { "High Cut", "9000" },
        { "Duck Depth", "12.0" }, { "Duck Threshold", "-36.0" }, { "Duck Attack", "10.0" }, { "Duck Release", "300" },
    };

    for (const auto& [name, text] : values)
    {
        auto* param = findParam (*plugin, name);
        ASSERT_NE (param, nullptr) << name;
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->getValueForText (text));
        param->endChangeGesture();
    }

    for (const auto& [name, text] : values)
        EXPECT_EQ (findParam (*plugin, name)->getCurrentValueAsText(), text) << name;

    // They survive the host's save and restore.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto other = load();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    for (const auto& [name, text] : values)
        EXPECT_EQ (findParam (*other, name)->getCurrentValueAsText(), text) << name;
}

TEST (Vst3Host, LoadsAndUnloadsAHundredTimes)
{
    for (int i = 0; i < 100; ++i)
    {
        auto plugin = load (44100.0, 128);
        ASSERT_NE (plugin, nullptr) << "load " << i;
        if (i % 10 == 0)
        {
            plugin->prepareToPlay (44100.0, 128);
            auto audio = noise (1024, 0.5f, (juce::uint32) i);
            render (*plugin, audio, 128);
            plugin->releaseResources();
        }
    }
}

TEST (Vst3Host, SeveralInstancesProcessOnTheirOwnThreads)
{
    constexpr int count = 4;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < count; ++i)
    {
        plugins.push_back (load (48000.0, 256));
        ASSERT_NE (plugins.back(), nullptr);
        plugins.back()->prepareToPlay (48000.0, 256);
    }

    // The same input everywhere: every instance must produce the same output, whatever
    // the others are doing at the same time.
    const auto input = noise (48000, 0.4f, 17);
    std::vector<juce::AudioBuffer<float>> outputs (count, input);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i] { render (*plugins[(size_t) i], outputs[(size_t) i], 256); });
    for (auto& t : threads)
        t.join();

    for (int i = 1; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 48000; ++s)
                ASSERT_EQ (outputs[(size_t) i].getSample (c, s), outputs[0].getSample (c, s)) << i;

    for (auto& p : plugins)
        p->releaseResources();
}

TEST (Vst3Host, HostedProcessCallsAllocateOnlyWhatTheWrapperDoes)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    // Without and with the sidechain fed.
    for (const auto& key : { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo() })
    {
        auto plugin = load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        auto layout = plugin->getBusesLayout();
        layout.inputBuses.getReference (1) = key;
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (48000.0, 512);

        auto audio = noise (512, 0.5f, 3);
        audio.setSize (plugin->getTotalNumInputChannels(), 512, true, true);
        juce::MidiBuffer midi;
        plugin->processBlock (audio, midi); // the first call may set things up

        constexpr int calls = 200;
        size_t allocations = 0;
        for (int i = 0; i < calls; ++i)
        {
            AllocationCounter counter;
            plugin->processBlock (audio, midi);
            allocations += counter.count();
        }

        // Our processBlock allocates nothing (the processor's own tests count around it),
        // and neither does JUCE's hosting side. JUCE 7's VST3 wrapper copies each input
        // bus's channel mapping by value on every call, whether the bus is active or
        // not: one allocation per input bus. JUCE 8's takes a reference. (The framework
        // that counts is the bundle's, whichever built these tests.) Any other count
        // is an allocation of ours, or a change in the framework worth knowing about.
        const auto wrapperPerCall = bundleIsJuce8() ? (size_t) 0 : (size_t) plugin->getBusCount (true);
        std::cout << "allocations per hosted process call, sidechain " << key.getDescription() << ": "
                  << (double) allocations / calls << std::endl;
        EXPECT_EQ (allocations, calls * wrapperPerCall) << "sidechain " << key.getDescription();
        plugin->releaseResources();
    }
}

TEST (Vst3Host, AutomationAndTheHostsBypassAddNoClick)
{
    // Through the wrapper, as hosts send automation: one value per parameter per block,
    // at the block's start, and the wrapper's own bypass switched on and off.
    struct Row
    {
        const char* name;
        juce::String from, to; // as the host shows them
        bool sweep;
    };
    const Row rows[] {
        { "Pre-Delay", "0.0", "200.0", true }, { "Pre-Delay", "20.0", "200.0", false },
        { "Decay", "0.10", "30.00", true },    { "Decay", "2.00", "30.00", false },
        { "Diffusion", "0", "100", true },      { "Low Cut", "20", "1000", false },
        { "Bypass", "0", "1", false },
    };
    const auto rate = 48000.0;

    for (const auto block : { 64, 512 })
    {
        for (const auto& row : rows)
        {
            auto plugin = load (rate, block);
            ASSERT_NE (plugin, nullptr);
            for (auto [name, text] : { std::pair { "Mix", "100" }, { "Mod Depth", "0" }, { "Ducking", "Off" },
                                       { "Low Cut", "20" }, { "High Cut", "20000" } })
            {
                auto* param = findParam (*plugin, name);
                ASSERT_NE (param, nullptr) << name;
                param->setValueNotifyingHost (param->getValueForText (text));
            }
            auto* param = findParam (*plugin, row.name);
            ASSERT_NE (param, nullptr) << row.name;
            const auto from = param->getValueForText (row.from), to = param->getValueForText (row.to);
            param->setValueNotifyingHost (from);
            plugin->prepareToPlay (rate, block);

            auto audio = ClickMeter::steadyTone (rate, 5.0);
            juce::MidiBuffer midi;
            for (int start = 0; start < audio.getNumSamples(); start += block)
            {
                const auto t = start / rate;
                // Swept from 1.5 s to 3.5 s, or switched at 2.5 s (the bypass back at 3.5 s).
                const auto value = row.sweep ? from + (to - from) * (float) std::clamp ((t - 1.5) / 2.0, 0.0, 1.0)
                                             : (t >= 2.5 && (juce::String (row.name) != "Bypass" || t < 3.5) ? to : from);
                if (param->getValue() != value)
                    param->setValueNotifyingHost (value);
                juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, std::min (block, audio.getNumSamples() - start));
                plugin->processBlock (view, midi);
            }
            plugin->releaseResources();

            const auto worst = ClickMeter::worstWindowDb (audio, rate, (int) rate, audio.getNumSamples());
            EXPECT_LE (worst, -80.0) << row.name << (row.sweep ? " swept" : " switched") << ", blocks of " << block;
        }
    }
}

namespace
{
/** A validator's state-restoration check as it runs: the state is read once; then for
    each automatable parameter but the bypass, in host order, the parameter is set to a
    random value and the state loaded again, and the parameter must read back what it
    read before. Returns those that did not, with both values. */
std::vector<std::string> restorationFailures (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    std::vector<std::string> failures;
    for (auto* param : plugin.getParameters())
    {
        if (! param->isAutomatable() || param == plugin.getBypassParameter())
            continue;
        const auto before = param->getValue();
        param->setValue (random.nextFloat());
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        if (std::abs (param->getValue() - before) > 0.1f)
            failures.push_back ((param->getName (100) + ": " + juce::String (before) + " became "
                                 + juce::String (param->getValue())).toStdString());
    }
    return failures;
}
} // namespace

TEST (Vst3Host, StateRestorationHoldsWhatTheHostSetBeforeTheNextProcessCall)
{
    // The host moves every parameter (the bypass too) and, before any process call
    // delivers the values, reads the state and restores it parameter by parameter. The
    // host's values reach the plug-in's controller at once, or (set on another thread)
    // when the host next hands them on; while the transport plays the controller leaves
    // them to the next process call, which does not come.
    struct Case { const char* name; bool playing, fromAnotherThread; };
    for (const auto& c : { Case { "stopped", false, false }, Case { "playing", true, false },
                           Case { "stopped, set on another thread", false, true },
                           Case { "playing, set on another thread", true, true } })
    {
        for (int seed = 0; seed < 12; ++seed)
        {
            SCOPED_TRACE (std::string (c.name) + ", seed " + std::to_string (seed));
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            TimelinePlayHead head;
            head.playing = c.playing;
            plugin->setPlayHead (&head);
            plugin->prepareToPlay (48000.0, 512);
            auto audio = noise (4096, 0.3f, 5);
            head.render (*plugin, audio, 512);

            juce::Random random (0x509f484 + 7919 * seed);
            const auto moveAll = [&] { for (auto* param : plugin->getParameters()) param->setValue (random.nextFloat()); };
            if (c.fromAnotherThread)
                std::thread (moveAll).join();
            else
                moveAll();

            const auto failures = restorationFailures (*plugin, random);
            EXPECT_TRUE (failures.empty()) << ::testing::PrintToString (failures);
            plugin->setPlayHead (nullptr);
            plugin->releaseResources();
        }
    }
}
