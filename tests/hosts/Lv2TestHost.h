#pragma once

// A small LV2 host of our own on Debian's lilv (no JUCE), shared by the LV2 host tests
// and the LV2 benchmark: it discovers the bundle in the build tree (or the one named by
// EMBERLUNE_LV2_BUNDLE_UNDER_TEST), gives the plug-in the features a JUCE LV2 plug-in
// requires, and connects every port of an instance. Whoever includes it defines
// EMBERLUNE_LV2_URI and EMBERLUNE_LV2_BUNDLE.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace lv2_test_host
{
inline const char* const pluginUri = EMBERLUNE_LV2_URI;
constexpr double sampleRate = 48000.0;
/** The block the tests run in, and the longest an instance takes unless told. */
constexpr int blockSize = 512;

/** URID map and unmap: a table of URIs, the id being the index plus one. */
struct UridTable
{
    std::vector<std::string> uris;

    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    static LV2_URID mapCallback (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); }
    static const char* unmapCallback (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        auto& t = *static_cast<UridTable*> (h);
        return id >= 1 && id <= t.uris.size() ? t.uris[id - 1].c_str() : nullptr;
    }
};

inline std::string bundleUnderTest()
{
    if (const auto* installed = std::getenv ("EMBERLUNE_LV2_BUNDLE_UNDER_TEST"); installed != nullptr && *installed != 0)
        return installed;
    return EMBERLUNE_LV2_BUNDLE;
}

/** The world, the plug-in and the features a JUCE LV2 plug-in requires, for blocks of
    up to `longestBlock` frames. */
struct Host
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridTable urids;
    LV2_URID_Map map { &urids, UridTable::mapCallback };
    LV2_URID_Unmap unmap { &urids, UridTable::unmapCallback };
    int32_t minBlock = 1, maxBlock, nominalBlock;
    float rate = (float) sampleRate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;

    explicit Host (int longestBlock = blockSize) : maxBlock (longestBlock), nominalBlock (longestBlock)
    {
        const auto atomInt = map.map (map.handle, LV2_ATOM__Int);
        const auto atomFloat = map.map (map.handle, LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), atomInt, &nominalBlock },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature.data = options.data();
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

        // Discover the bundle from the build tree only, not from the user's LV2 path; or,
        // to check an installed copy, from EMBERLUNE_LV2_BUNDLE_UNDER_TEST.
        auto* bundle = lilv_new_file_uri (world, nullptr, (bundleUnderTest() + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        // And LV2's own core description (Debian's lv2-dev), where the plug-in classes a
        // host files plug-ins under are named.
        auto* core = lilv_new_file_uri (world, nullptr, "/usr/lib/lv2/core.lv2/");
        lilv_world_load_bundle (world, core);
        lilv_node_free (core);
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);

        auto* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~Host() { lilv_world_free (world); }
};

/** One running instance with every port connected: audio to our buffers (of the host's
    longest block), the atom input to an empty sequence (or one carrying parameter
    changes), the atom output to a sequence with room. */
struct Instance
{
    Host& host;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<int> audioIn, audioOut;
    std::vector<uint8_t> atomIn = std::vector<uint8_t> (65536), atomOut = std::vector<uint8_t> (65536);
    int atomInPort = -1, atomOutPort = -1;
    LV2_Atom_Forge forge;
    // Mapped once: the map searches its table by name.
    LV2_URID sequenceType, chunkType;

    explicit Instance (Host& h)
        : host (h),
          sequenceType (h.map.map (h.map.handle, LV2_ATOM__Sequence)),
          chunkType (h.map.map (h.map.handle, LV2_ATOM__Chunk))
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features.data());
        if (instance == nullptr)
            return;

        const auto numPorts = lilv_plugin_get_num_ports (host.plugin);
        controls.assign (numPorts, 0.0f);
        audio.assign (numPorts, std::vector<float> ((size_t) host.maxBlock, 0.0f));
        lv2_atom_forge_init (&forge, &host.map);

        auto* audioClass = lilv_new_uri (host.world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (host.world, LV2_CORE__ControlPort);
        auto* atomClass = lilv_new_uri (host.world, LV2_ATOM__AtomPort);
        auto* inputClass = lilv_new_uri (host.world, LV2_CORE__InputPort);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
            const auto isInput = lilv_port_is_a (host.plugin, port, inputClass);

            if (lilv_port_is_a (host.plugin, port, audioClass))
            {
                (isInput ? audioIn : audioOut).push_back ((int) i);
                lilv_instance_connect_port (instance, i, audio[i].data());
            }
            else if (lilv_port_is_a (host.plugin, port, atomClass))
            {
                (isInput ? atomInPort : atomOutPort) = (int) i;
                lilv_instance_connect_port (instance, i, isInput ? atomIn.data() : atomOut.data());
            }
            else if (lilv_port_is_a (host.plugin, port, controlClass))
            {
                LilvNode* def = nullptr;
                lilv_port_get_range (host.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
                lilv_node_free (def);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }

        for (auto* n : { audioClass, controlClass, atomClass, inputClass })
            lilv_node_free (n);

        clearAtoms();
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    void clearAtoms()
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = sequenceType;
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = chunkType;
        out->atom.size = (uint32_t) (atomOut.size() - sizeof (LV2_Atom));
    }

    /** Queues patch:Set messages for the next run, as a host's automation does. */
    void setParameters (const std::map<std::string, float>& values)
    {
        lv2_atom_forge_set_buffer (&forge, atomIn.data(), atomIn.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        const auto& m = host.map;

        for (const auto& [id, value] : values)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, m.map (m.handle, LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, m.map (m.handle, LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, m.map (m.handle, (std::string (pluginUri) + ":" + id).c_str()));
            lv2_atom_forge_key (&forge, m.map (m.handle, LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    /** Sets the output sequence's capacity and runs n frames; afterwards the input
        sequence is empty again, so that queued messages go in once. */
    void run (int n)
    {
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = chunkType;
        out->atom.size = (uint32_t) (atomOut.size() - sizeof (LV2_Atom));

        lilv_instance_run (instance, (uint32_t) n);

        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = sequenceType;
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    }

    /** Runs the whole signal through in blocks of the tests' size; stereo in, stereo out. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input)
    {
        const auto length = input[0].size();
        std::vector<std::vector<float>> output (2, std::vector<float> (length, 0.0f));

        for (size_t start = 0; start < length; start += blockSize)
        {
            const auto n = std::min ((size_t) blockSize, length - start);
            for (size_t c = 0; c < 2; ++c)
                std::copy_n (input[c].data() + start, n, audio[(size_t) audioIn[c]].data());

            run ((int) n);

            for (size_t c = 0; c < 2; ++c)
                std::copy_n (audio[(size_t) audioOut[c]].data(), n, output[c].data() + start);
        }

        return output;
    }
};
} // namespace lv2_test_host
