// Drives the built Emberlune.vst3 through the VST3 interfaces themselves, as any VST3
// host does (not only one built on JUCE's hosting): the component and the edit
// controller made from the module's factory, connected to each other, with a component
// handler of our own that records every edit the plug-in reports.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <pluginterfaces/base/ibstream.h>
 #include <pluginterfaces/base/ipluginbase.h>
 #include <pluginterfaces/vst/ivstaudioprocessor.h>
 #include <pluginterfaces/vst/ivstcomponent.h>
 #include <pluginterfaces/vst/ivsteditcontroller.h>
 #include <pluginterfaces/vst/ivsthostapplication.h>
 #include <pluginterfaces/vst/ivstmessage.h>
 #include <pluginterfaces/vst/ivstprocesscontext.h>

 #include <atomic>
 #include <cstring>
 #include <map>
 #include <string>
 #include <vector>

namespace
{
using namespace Steinberg;

const juce::String bundlePath = juce::SystemStats::getEnvironmentVariable ("EMBERLUNE_VST3_BUNDLE", EMBERLUNE_VST3_BUNDLE);

bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

/** The parts of an FUnknown that our host objects share: they live on the test's stack,
    so counting references only has to be right, not to free anything. */
#define EMBERLUNE_HOST_OBJECT(Interface)                                                   \
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override               \
    {                                                                                     \
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, Interface##_iid))                \
        {                                                                                 \
            addRef();                                                                     \
            *obj = static_cast<Interface*> (this);                                        \
            return kResultOk;                                                             \
        }                                                                                 \
        *obj = nullptr;                                                                   \
        return kNoInterface;                                                              \
    }                                                                                     \
    uint32 PLUGIN_API addRef() override { return ++references; }                          \
    uint32 PLUGIN_API release() override { return --references; }                         \
    std::atomic<uint32> references { 1 };

/** A host's stream over memory, as a host keeps a plug-in's state in its project. */
struct MemoryStream : public IBStream
{
    EMBERLUNE_HOST_OBJECT (IBStream)

    std::vector<char> bytes;
    int64 position = 0;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) std::max<int64> (0, std::min<int64> (numBytes, (int64) bytes.size() - position));
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if ((size_t) (position + numBytes) > bytes.size())
            bytes.resize ((size_t) (position + numBytes));
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }
};

/** The host's side of the controller's edits: every one the plug-in reports is kept. */
struct EditRecorder : public Vst::IComponentHandler
{
    EMBERLUNE_HOST_OBJECT (Vst::IComponentHandler)

    std::vector<std::string> edits;

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { edits.push_back ("begin " + std::to_string (id)); return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue v) override
    {
        edits.push_back ("perform " + std::to_string (id) + " " + std::to_string (v));
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { edits.push_back ("end " + std::to_string (id)); return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

struct HostApplication : public Vst::IHostApplication
{
    EMBERLUNE_HOST_OBJECT (Vst::IHostApplication)

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16_t text[] = u"Emberlune interface tests";
        std::memcpy (name, text, sizeof (text));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

#undef EMBERLUNE_HOST_OBJECT

template <typename Interface>
Interface* query (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}

/** The module, loaded once for the test program's life as a host keeps it. */
IPluginFactory* factory()
{
    static juce::DynamicLibrary module;
    static IPluginFactory* loaded = [&]() -> IPluginFactory*
    {
        const auto binary = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux/Emberlune.so");
        if (! module.open (binary.getFullPathName()))
            return nullptr;
        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<ModuleEntry> (module.getFunction ("ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (module.getNativeHandle()))
            return nullptr;
        return getFactory();
    }();
    return loaded;
}

/** One plug-in instance as a VST3 host makes it: the component, its controller, both
    initialised and connected, and our edit recorder as the controller's handler. */
struct Instance
{
    HostApplication host;
    EditRecorder handler;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    Instance()
    {
        auto* f = factory();
        if (f == nullptr)
            return;
        for (int32 i = 0; i < f->countClasses(); ++i)
        {
            PClassInfo info;
            if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                f->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            return;

        TUID controllerId;
        if (component->getControllerClassId (controllerId) != kResultOk
            || f->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller->initialize (&host) != kResultOk)
            return;

        processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        componentPoint = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        controller->setComponentHandler (&handler);
    }

    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* object : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint, (FUnknown*) processor })
            if (object != nullptr)
                object->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool valid() const { return component != nullptr && controller != nullptr && processor != nullptr && controllerPoint != nullptr; }

    /** The automatable parameters the host shows, the bypass left out. */
    std::vector<Vst::ParamID> parameters() const
    {
        std::vector<Vst::ParamID> ids;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;
            if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kCanAutomate) != 0
                && (info.flags & Vst::ParameterInfo::kIsBypass) == 0)
                ids.push_back (info.id);
        }
        return ids;
    }

    /** What the host shows for each parameter, from the controller. */
    std::map<Vst::ParamID, std::string> shown() const
    {
        std::map<Vst::ParamID, std::string> texts;
        for (auto id : parameters())
        {
            Vst::String128 text {};
            controller->getParamStringByValue (id, controller->getParamNormalized (id), text);
            std::string ascii;
            for (int i = 0; text[i] != 0; ++i)
                ascii += (char) text[i];
            texts[id] = ascii;
        }
        return texts;
    }

    std::vector<char> componentState() const
    {
        MemoryStream stream;
        component->getState (&stream);
        return stream.bytes;
    }

    /** Processing started with the transport playing, and one empty block processed:
        from then on the controller leaves values to the process calls. */
    void startPlaying()
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);

        float left[512] {}, right[512] {};
        float* channels[] { left, right };
        Vst::AudioBusBuffers in {}, out {};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = 48000.0;
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 512;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.processContext = &context;
        processor->process (data);
    }

    void stopPlaying()
    {
        processor->setProcessing (false);
        component->setActive (false);
    }
};

} // namespace

TEST (Vst3Interfaces, AStateLoadBringsEveryParameterBackAndReportsNoEdit)
{
    // The saved project: every parameter moved by the host, then the component's state.
    Instance saved;
    ASSERT_TRUE (saved.valid());
    juce::Random random (0x509f484);
    for (auto id : saved.parameters())
        saved.controller->setParamNormalized (id, random.nextDouble());
    const auto state = saved.componentState();
    const auto expected = saved.shown();
    ASSERT_GT (state.size(), 8u);
    ASSERT_GE (expected.size(), 16u);

    // The project reopened into instances in several conditions: fresh, with edits of
    // the host's own just before the load, and with those edits made while the
    // transport plays, so that the controller holds them for a process call that has
    // not come. The controller's state is loaded too, or not, as hosts differ there.
    struct Case { const char* name; bool editFirst, playing, controllerState; };
    for (const auto& c : { Case { "fresh", false, false, true }, Case { "edited", true, false, true },
                           Case { "edited while playing", true, true, true },
                           Case { "edited while playing, component only", true, true, false } })
    {
        SCOPED_TRACE (c.name);
        Instance loaded;
        ASSERT_TRUE (loaded.valid());
        if (c.playing)
            loaded.startPlaying();
        if (c.editFirst)
            for (auto id : loaded.parameters())
                loaded.controller->setParamNormalized (id, random.nextDouble());

        loaded.handler.edits.clear();
        MemoryStream stream;
        stream.bytes = state;
        ASSERT_EQ (loaded.component->setState (&stream), kResultOk);
        if (c.controllerState)
        {
            stream.position = 0;
            loaded.controller->setComponentState (&stream);
        }

        EXPECT_TRUE (loaded.handler.edits.empty()) << ::testing::PrintToString (loaded.handler.edits);
        // What the component saves again is what was loaded, to the byte.
        EXPECT_EQ (loaded.componentState(), state);
        if (c.controllerState)
            EXPECT_EQ (loaded.shown(), expected);
        if (c.playing)
            loaded.stopPlaying();
    }
}

TEST (Vst3Interfaces, AStateSavedBeforeTheNextProcessCallHoldsTheHostsEdits)
{
    // While the transport plays, the controller leaves a host's value to the next process
    // call; a project saved before that call (the host suspends a silent track, or has
    // stopped calling) must still hold what the controller reports.
    Instance instance;
    ASSERT_TRUE (instance.valid());
    instance.startPlaying();
    juce::Random random (77);
    for (auto id : instance.parameters())
        instance.controller->setParamNormalized (id, random.nextDouble());
    const auto state = instance.componentState();
    const auto expected = instance.shown();
    EXPECT_TRUE (instance.handler.edits.empty()) << ::testing::PrintToString (instance.handler.edits);
    instance.stopPlaying();

    Instance reopened;
    ASSERT_TRUE (reopened.valid());
    MemoryStream stream;
    stream.bytes = state;
    ASSERT_EQ (reopened.component->setState (&stream), kResultOk);
    stream.position = 0;
    reopened.controller->setComponentState (&stream);
    EXPECT_EQ (reopened.shown(), expected);
}
#endif
