// A small LV2 host of our own on Debian's lilv (no JUCE): it discovers the bundle in the
// build tree, checks what the plug-in declares, runs audio through it and moves its
// state between instances, as Linux hosts do.
#include "Lv2TestHost.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace lv2_test_host;

// Builds the stereo test input. The fixed seed gives the same samples on each call, so separate
// instances and the offline renderer can be compared on identical audio. Both channels draw from
// one generator and therefore differ from each other.
std::vector<std::vector<float>> testSignal (size_t length)
{
    std::vector<std::vector<float>> s (2, std::vector<float> (length));
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    // The pattern repeats every 14400 samples: i / 4800 is 0 for the first 4800, which are silent,
    // then 1 and 2 for the next 9600, which carry noise. Sample 14400 gives 3 % 3 == 0, so silence
    // returns.
    for (size_t i = 0; i < length; ++i)
    {
        // Bursts and gaps, so that the ducking works too.
        const auto gate = (i / 4800) % 3 == 0 ? 0.0f : 1.0f;
        s[0][i] = gate * noise (rng);
        s[1][i] = gate * noise (rng);
    }
    return s;
}

// Writes two channels as an interleaved 32-bit float WAV. Both channels must be equally long,
// since the frame count comes from the first alone. Numbers go out in the machine's own byte
// order, which matches the format on little-endian machines. The stream closes on return, so the
// file is complete before another process opens it.
void writeFloatWav (const std::string& path, const std::vector<std::vector<float>>& s)
{
    std::ofstream f (path, std::ios::binary);
    const uint32_t frames = (uint32_t) s[0].size(), dataBytes = frames * 8, rate = (uint32_t) sampleRate;
    auto u32 = [&] (uint32_t v) { f.write (reinterpret_cast<const char*> (&v), 4); };
    auto u16 = [&] (uint16_t v) { f.write (reinterpret_cast<const char*> (&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 100 frames, dataBytes is 800 and the field holds 836.
    f.write ("RIFF", 4); u32 (36 + dataBytes); f.write ("WAVEfmt ", 8);
    // In order: format chunk length, format 3 (IEEE float), two channels, sample rate, bytes per
    // second, bytes per frame (2 channels of 4 bytes) and bits per sample.
    u32 (16); u16 (3); u16 (2); u32 (rate); u32 (rate * 8); u16 (8); u16 (32);
    f.write ("data", 4); u32 (dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            f.write (reinterpret_cast<const char*> (&s[(size_t) c][i]), 4);
}

// Reads the samples back by walking the chunks until "data". The format chunk is not examined, so
// the file has to be stereo 32-bit float already. A file that cannot be opened yields two empty
// channels, which the caller notices by checking the length.
std::vector<std::vector<float>> readFloatWav (const std::string& path)
{
    std::ifstream f (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>());
    std::vector<std::vector<float>> s (2);
    // The first 12 bytes are "RIFF", the size and "WAVE". A chunk header needs 8 bytes, so the
    // walk ends when fewer remain.
    for (size_t pos = 12; pos + 8 <= bytes.size();)
    {
        uint32_t size;
        std::memcpy (&size, bytes.data() + pos + 4, 4);
        if (std::memcmp (bytes.data() + pos, "data", 4) == 0)
        {
            const auto frames = size / 8;
            for (int c = 0; c < 2; ++c)
                s[(size_t) c].resize (frames);
            for (uint32_t i = 0; i < frames; ++i)
                for (int c = 0; c < 2; ++c)
                    std::memcpy (&s[(size_t) c][i], bytes.data() + pos + 8 + (i * 2 + (uint32_t) c) * 4, 4);
            break;
        }
        // Chunks start on even offsets, so an odd size is followed by one padding byte: a 5-byte
        // chunk advances 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return s;
}

// Called by lilv while it saves a state, once for each port value it wants. It finds the port by
// symbol and describes the value as one float, using the type number from the host's own URID map.
// An entry's place in controls is its port index.
const void* getPortValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto& inst = *static_cast<Instance*> (user);
    for (uint32_t i = 0; i < inst.controls.size(); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (inst.host.plugin, i);
        if (std::strcmp (lilv_node_as_string (lilv_port_get_symbol (inst.host.plugin, port)), symbol) == 0)
        {
            *size = sizeof (float);
            *type = inst.host.map.map (inst.host.map.handle, LV2_ATOM__Float);
            // This points into the instance itself, so controls must not be resized while lilv is
            // still reading.
            return &inst.controls[i];
        }
    }
    *size = *type = 0;
    return nullptr;
}

// The counterpart of getPortValue, called by lilv on restoring. A value that is not a single float
// is ignored, and so is a symbol that no port has.
void setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
{
    auto& inst = *static_cast<Instance*> (user);
    if (size != sizeof (float) || type != inst.host.map.map (inst.host.map.handle, LV2_ATOM__Float))
        return;
    for (uint32_t i = 0; i < inst.controls.size(); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (inst.host.plugin, i);
        if (std::strcmp (lilv_node_as_string (lilv_port_get_symbol (inst.host.plugin, port)), symbol) == 0)
            std::memcpy (&inst.controls[i], value, sizeof (float));
    }
}

// Takes a snapshot of the port values, through getPortValue, and of whatever the plug-in saves
// itself. The four null arguments before the callback are directories for files, which are not
// used here. The caller owns the result and releases it with lilv_state_free.
LilvState* saveState (Instance& inst)
{
    return lilv_state_new_from_instance (inst.host.plugin, inst.instance, &inst.host.map, nullptr, nullptr, nullptr,
                                         nullptr, getPortValue, &inst, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                         inst.host.features.data());
}
} // namespace

TEST (Lv2Host, DescribesThePlugin)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundleUnderTest();

    // lilv hands over a new node for the name, which has to be freed; the URI and class below
    // belong to the plug-in and must not be.
    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Emberlune");
    lilv_node_free (name);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_get_uri (host.plugin)), pluginUri);

    // Filed as a reverb, as the VST3's "Fx|Reverb" is.
    const auto* pluginClass = lilv_plugin_get_class (host.plugin);
    ASSERT_NE (pluginClass, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), "http://lv2plug.in/ns/lv2core#ReverbPlugin");

    // The maker, with a real web address and no e-mail address: an empty one would read
    // as the description file's own path.
    auto* maker = lilv_plugin_get_author_name (host.plugin);
    auto* homepage = lilv_plugin_get_author_homepage (host.plugin);
    auto* mailbox = lilv_plugin_get_author_email (host.plugin);
    ASSERT_NE (maker, nullptr);
    ASSERT_NE (homepage, nullptr);
    EXPECT_STREQ (lilv_node_as_string (maker), "Tarnwick");
    EXPECT_STREQ (lilv_node_as_uri (homepage), EMBERLUNE_MAKER_URL);
    EXPECT_EQ (mailbox, nullptr) << lilv_node_as_string (mailbox);
    // The mailbox is expected to be null here, which lilv_node_free accepts.
    for (auto* node : { maker, homepage, mailbox })
        lilv_node_free (node);

    // Audio: two in, two out.
    auto* audioClass = lilv_new_uri (host.world, LV2_CORE__AudioPort);
    auto* inputClass = lilv_new_uri (host.world, LV2_CORE__InputPort);
    int ins = 0, outs = 0;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (host.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
        // The conditional picks which counter to increment. Ports that are not audio are left out
        // of both.
        if (lilv_port_is_a (host.plugin, port, audioClass))
            ++(lilv_port_is_a (host.plugin, port, inputClass) ? ins : outs);
    }
    EXPECT_EQ (ins, 2);
    EXPECT_EQ (outs, 2);
    lilv_node_free (audioClass);
    lilv_node_free (inputClass);

    // The sixteen parameters, by ID, with their ranges and defaults.
    struct Row { const char* id; float min, max, def; };
    const Row rows[] {
        { "mix", 0, 100, 30 }, { "decay", 0.1f, 30, 2 }, { "damping", 0, 100, 30 }, { "predelay", 0, 200, 20 },
        { "diffusion", 0, 100, 70 }, { "modDepth", 0, 100, 20 }, { "modRate", 0.01f, 5, 0.5f }, { "lowCut", 20, 1000, 250 },
        { "highCut", 1000, 20000, 12000 }, { "duckDepth", 0, 60, 24 }, { "duckThreshold", -60, 0, -40 },
        { "duckAttack", 1, 100, 10 }, { "duckRelease", 50, 1000, 250 }, { "duckEnabled", 0, 1, 1 },
        { "predelaySync", 0, 1, 0 }, { "predelayNote", 0, 12, 6 },
    };

    auto* writable = lilv_new_uri (host.world, LV2_PATCH__writable);
    auto* minimum = lilv_new_uri (host.world, LV2_CORE__minimum);
    auto* maximum = lilv_new_uri (host.world, LV2_CORE__maximum);
    auto* defaultValue = lilv_new_uri (host.world, LV2_CORE__default);
    // The null object is a wildcard: this collects everything the plug-in declares as
    // patch:writable.
    auto* params = lilv_world_find_nodes (host.world, lilv_plugin_get_uri (host.plugin), writable, nullptr);
    // The count catches a parameter that is declared but missing from the table; the loop below
    // catches the reverse.
    EXPECT_EQ (lilv_nodes_size (params), std::size (rows));

    for (const auto& r : rows)
    {
        auto* param = lilv_new_uri (host.world, (std::string (pluginUri) + ":" + r.id).c_str());
        EXPECT_TRUE (lilv_nodes_contains (params, param)) << r.id;
        auto value = [&] (LilvNode* predicate)
        {
            auto* node = lilv_world_get (host.world, param, predicate, nullptr);
            // A missing property becomes NaN, which equals nothing, so the comparison fails
            // instead of passing on a default of 0. The number is taken out before the node is
            // freed.
            const auto v = node != nullptr ? lilv_node_as_float (node) : NAN;
            lilv_node_free (node);
            return v;
        };
        EXPECT_FLOAT_EQ (value (minimum), r.min) << r.id;
        EXPECT_FLOAT_EQ (value (maximum), r.max) << r.id;
        EXPECT_FLOAT_EQ (value (defaultValue), r.def) << r.id;
        lilv_node_free (param);
    }

    // The note values by name, each at the plain value a host sends to choose it.
    {
        auto* note = lilv_new_uri (host.world, (std::string (pluginUri) + ":predelayNote").c_str());
        auto* scalePoint = lilv_new_uri (host.world, LV2_CORE__scalePoint);
        auto* label = lilv_new_uri (host.world, LILV_NS_RDFS "label");
        auto* rdfValue = lilv_new_uri (host.world, LILV_NS_RDF "value");
        auto* points = lilv_world_find_nodes (host.world, note, scalePoint, nullptr);
        // Comparing whole maps catches missing, extra and wrongly numbered names together. A point
        // lacking its label or value is not entered, so it shows up as missing.
        std::map<std::string, float> named;
        LILV_FOREACH (nodes, i, points)
        {
            const auto* point = lilv_nodes_get (points, i);
            auto* text = lilv_world_get (host.world, point, label, nullptr);
            auto* v = lilv_world_get (host.world, point, rdfValue, nullptr);
            if (text != nullptr && v != nullptr)
                named[lilv_node_as_string (text)] = lilv_node_as_float (v);
            lilv_node_free (text);
            lilv_node_free (v);
        }
        // Ordered by length, not by name: in quarter notes 1/64 is 0.0625, 1/32 T about 0.083,
        // 1/64 D 0.094 and 1/32 0.125. The default of 6 in the table above is therefore 1/16.
        const std::map<std::string, float> expected {
            { "1/64", 0 }, { "1/32 T", 1 }, { "1/64 D", 2 }, { "1/32", 3 }, { "1/16 T", 4 }, { "1/32 D", 5 }, { "1/16", 6 },
            { "1/8 T", 7 }, { "1/16 D", 8 }, { "1/8", 9 }, { "1/4 T", 10 }, { "1/8 D", 11 }, { "1/4", 12 },
        };
        EXPECT_EQ (named, expected);
        lilv_nodes_free (points);
        for (auto* n : { note, scalePoint, label, rdfValue })
            lilv_node_free (n);
    }

    lilv_nodes_free (params);
    for (auto* n : { writable, minimum, maximum, defaultValue })
        lilv_node_free (n);
}

TEST (Lv2Host, SoundsLikeTheProcessorEverywhereElse)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance inst (host);
    ASSERT_NE (inst.instance, nullptr);

    const auto input = testSignal ((size_t) sampleRate * 3);
    // No parameters are set on this side and none are passed to the renderer below, so both run at
    // their defaults.
    const auto output = inst.process (input);

    // The offline renderer runs the same processor code; its output for the same input
    // and settings is the reference.
    const auto dir = std::string (EMBERLUNE_LV2_TEST_DIR);
    writeFloatWav (dir + "/lv2-in.wav", input);
    const auto command = std::string (EMBERLUNE_RENDER_EXE) + " '" + dir + "/lv2-in.wav' '" + dir
                       + "/lv2-reference.wav' --float --tail 0 --block " + std::to_string (blockSize) + " --force > /dev/null";
    ASSERT_EQ (std::system (command.c_str()), 0) << command;
    const auto reference = readFloatWav (dir + "/lv2-reference.wav");
    // The comparison indexes the reference by the input's length, so a shorter file must stop the
    // test here. Checking one channel is enough, as readFloatWav sizes both alike.
    ASSERT_EQ (reference[0].size(), input[0].size());

    float largest = 0.0f, difference = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
        {
            largest = std::max (largest, std::abs (reference[(size_t) c][i]));
            difference = std::max (difference, std::abs (output[(size_t) c][i] - reference[(size_t) c][i]));
        }
    // Without this, two silent outputs would agree and pass.
    EXPECT_GT (largest, 0.05f);
    EXPECT_LE (difference, 1.0e-6f);
}

TEST (Lv2Host, StateRestoresEveryParameterInAFreshInstance)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    Instance first (host);
    ASSERT_NE (first.instance, nullptr);
    // Half of the sixteen parameters move away from their defaults, including the on/off switch.
    // The reference instance below repeats these values, and the two lists must stay the same.
    first.setParameters ({ { "mix", 64.0f }, { "decay", 5.5f }, { "predelay", 80.0f }, { "lowCut", 400.0f },
                           { "highCut", 6000.0f }, { "duckThreshold", -25.0f }, { "duckEnabled", 0.0f }, { "modRate", 1.5f } });
    const auto input = testSignal ((size_t) sampleRate);
    first.process (input);

    auto* state = saveState (first);
    ASSERT_NE (state, nullptr);

    Instance second (host);
    ASSERT_NE (second.instance, nullptr);
    lilv_state_restore (state, second.instance, setPortValue, &second, 0, host.features.data());

    // Saving again from the restored instance compares the settings without relying on the sound.
    auto* again = saveState (second);
    EXPECT_TRUE (lilv_state_equals (state, again));

    // A fresh instance left at its defaults saves something else.
    Instance fresh (host);
    auto* defaults = saveState (fresh);
    EXPECT_FALSE (lilv_state_equals (state, defaults));

    // And the restored instance sounds like the one it came from.
    Instance reference (host);
    // The first instance has already played a second of audio, and its reverb could still be
    // ringing. A new one with the same settings starts as empty as the restored one, so their
    // outputs can be compared sample by sample.
    reference.setParameters ({ { "mix", 64.0f }, { "decay", 5.5f }, { "predelay", 80.0f }, { "lowCut", 400.0f },
                               { "highCut", 6000.0f }, { "duckThreshold", -25.0f }, { "duckEnabled", 0.0f }, { "modRate", 1.5f } });
    const auto a = reference.process (input);
    const auto b = second.process (input);
    const auto c = fresh.process (input);
    float restoredDiff = 0.0f, defaultDiff = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[0].size(); ++i)
        {
            restoredDiff = std::max (restoredDiff, std::abs (a[(size_t) ch][i] - b[(size_t) ch][i]));
            defaultDiff = std::max (defaultDiff, std::abs (a[(size_t) ch][i] - c[(size_t) ch][i]));
        }
    // Exact equality is expected, because both run the same code on the same input with the same
    // settings.
    EXPECT_EQ (restoredDiff, 0.0f);
    // Shows that these settings change the sound audibly, so that the zero difference above means
    // something.
    EXPECT_GT (defaultDiff, 0.01f);

    lilv_state_free (state);
    lilv_state_free (again);
    lilv_state_free (defaults);
}
