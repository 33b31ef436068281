// The preset file: what it holds, how it reads back to the bit, and files that cannot
// be used, which are never applied, not even in part.

#include "PresetFolderFixture.h"

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace preset_testing;

// Each bad file is listed with what is wrong with it and never applied, not even in
// part; a good file beside it still works.
TEST_F (PresetFolder, BadFilesAreListedAsUnusableWithAReasonAndChangeNothing)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };

    juce::MemoryBlock garbage;
    for (int i = 0; i < 300; ++i)
        garbage.append (&i, 1);

    const Case cases[] {
        { "Empty", "", "empty" },
        { "Cut Short", validText.substring (0, validText.indexOf ("\"diffusion\"")), "damaged or cut short" },
        { "Plain Words", "decay is 4.5, damping 70", "damaged or cut short" },
        { "A List", "[1, 2, 3]", "not an Emberlune preset" },
        { "Other Plugin", validText.replace ("\"Emberlune\"", "\"Other Verb\""), "a preset for \"Other Verb\"" },
        { "No Owner", validText.replace ("\"plugin\": \"Emberlune\",", ""), "not an Emberlune preset" },
        { "No Parameters", R"({ "plugin": "Emberlune", "version": "1.0.0" })", "holds no parameters" },
        { "Nothing Known", R"({ "plugin": "Emberlune", "parameters": { "mix": 50, "shimmer": 3 } })", "none of Emberlune's settings" },
        { "Word For Number", validText.replace ("\"damping\": 70", "\"damping\": \"dark\""), "damping is not a number" },
        { "Bool For Number", validText.replace ("\"lowCut\": 180", "\"lowCut\": true"), "lowCut is not a number" },
        { "Too Large", validText + juce::String::repeatedString (" ", 70000), "too large" },
        // Numbers longer than the framework's parser can gather without overflowing.
        { "Huge Whole Number", validText.replace ("\"decay\": 4.5", "\"decay\": 1234567890123456789012345"), "number too long" },
        { "Huge Exponent", validText.replace ("\"decay\": 4.5", "\"decay\": 4.5e123456789012"), "number too long" },
    };

    for (const auto& c : cases)
        write (c.name, c.text);

    // Bytes that are not text at all, JSON nested deep enough to exhaust a parser's
    // stack, a pipe (whose opening would block), a device that never ends, a folder in
    // a preset's name, and a link to nothing.
    ASSERT_TRUE (folder.getChildFile ("Binary.emberlune-preset").replaceWithData (garbage.getData(), garbage.getSize()));
    write ("Deep", "{ \"plugin\": \"Emberlune\", \"parameters\": " + juce::String::repeatedString ("[", 60000) + " }");
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.emberlune-preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("Zeros.emberlune-preset").getFullPathName().toRawUTF8()), 0);
    folder.getChildFile ("A Folder.emberlune-preset").createDirectory();
    ASSERT_EQ (::symlink ("/nonexistent/emberlune", folder.getChildFile ("Dangling.emberlune-preset").getFullPathName().toRawUTF8()), 0);
    write ("Good One", validText);

    store.rescan();
    ASSERT_EQ (store.getPresets().size(), std::size (cases) + 7);

    EmberluneAudioProcessor p;
    setUnusualSound (p);
    const auto before = snapshot (p);

    std::map<juce::String, juce::String> problems;
    for (const auto& preset : store.getPresets())
    {
        problems[preset.name] = preset.problem;

        if (preset.name == "Good One")
            continue;

        EXPECT_FALSE (preset.isUsable()) << preset.name;
        EXPECT_TRUE (preset.values.empty()) << preset.name;
        applyUserPreset (p.apvts, preset);
        EXPECT_EQ (snapshot (p), before) << preset.name << " changed a parameter";
        EXPECT_FALSE (userPresetMatches (p.apvts, preset)) << preset.name;
    }

    for (const auto& c : cases)
    {
        EXPECT_FALSE (problems[c.name].isEmpty()) << c.name;
        EXPECT_TRUE (problems[c.name].contains (c.reason)) << c.name << ": " << problems[c.name];
    }
    EXPECT_TRUE (problems["A Folder"].contains ("folder")) << problems["A Folder"];
    EXPECT_TRUE (problems["Dangling"].contains ("link to a file that is not there")) << problems["Dangling"];
    EXPECT_TRUE (problems["Binary"].contains ("not text")) << problems["Binary"];
    EXPECT_TRUE (problems["Deep"].contains ("nests too deep")) << problems["Deep"];
    EXPECT_TRUE (problems["Pipe"].contains ("not a regular file")) << problems["Pipe"];
    EXPECT_TRUE (problems["Zeros"].contains ("not a regular file")) << problems["Zeros"];

    // Loading the good one still works after all that.
    EXPECT_TRUE (problems["Good One"].isEmpty()) << problems["Good One"];
    applyUserPreset (p.apvts, *store.find ("Good One"));
    EXPECT_EQ (findMatchingFactoryPreset (p.apvts), 7) << "the good file holds \"Dark Hall\"";
}

TEST_F (PresetFolder, UnknownIdsAreIgnoredMissingOnesKeptAndValuesLimitedToTheirRange)
{
    struct Case
    {
        const char* what;
        juce::String parameters;
        std::vector<std::pair<const char*, float>> expected; // everything else unchanged
    };

    const Case cases[] {
        { "unknown IDs, the mix and the switch are passed over",
          R"("decay": 3, "shimmer": 5, "mix": 10, "duckEnabled": 0, "Decay": 9)", { { ParamIDs::decay, 3.0f } } },
        { "long but harmless numbers: a fraction's digits, a short exponent",
          R"("decay": 2.50000000000000000000001, "lowCut": 4.0e2, "highCut": 123456789012345678)",
          { { ParamIDs::decay, 2.5f }, { ParamIDs::lowCut, 400.0f }, { ParamIDs::highCut, 20000.0f } } },
        { "only two held: the rest keep their values",
          R"("lowCut": 400, "duckRelease": 900)", { { ParamIDs::lowCut, 400.0f }, { ParamIDs::duckRelease, 900.0f } } },
        { "out of range: limited",
          R"("decay": 1000, "lowCut": -5, "highCut": 1e300, "duckThreshold": 12)",
          { { ParamIDs::decay, 30.0f }, { ParamIDs::lowCut, 20.0f }, { ParamIDs::highCut, 20000.0f }, { ParamIDs::duckThreshold, 0.0f } } },
        { "off the interval: snapped", R"("decay": 2.3456, "duckRelease": 300.4)",
          { { ParamIDs::decay, 2.35f }, { ParamIDs::duckRelease, 300.0f } } },
    };

    for (const auto& c : cases)
    {
        const auto file = write ("Case", "{ \"plugin\": \"Emberlune\", \"version\": \"1.0.0\", \"parameters\": { " + c.parameters + " } }");
        const auto preset = PresetFileFormat::read (file);
        ASSERT_TRUE (preset.isUsable()) << c.what << ": " << preset.problem;

        EmberluneAudioProcessor p;
        setUnusualSound (p);
        setParam (p, ParamIDs::mix, 42.0f);
        setParam (p, ParamIDs::duckEnabled, 1.0f);
        auto expected = snapshot (p);
        for (const auto& [id, value] : c.expected)
        {
            auto* param = p.apvts.getParameter (id);
            expected[(size_t) param->getParameterIndex()] = param->convertTo0to1 (value);
        }

        applyUserPreset (p.apvts, preset);
        EXPECT_EQ (snapshot (p), expected) << c.what;
        EXPECT_TRUE (userPresetMatches (p.apvts, preset)) << c.what;
    }
}

TEST_F (PresetFolder, TheTempoSyncIsSavedAndAFileFromBeforeItTurnsItOff)
{
    // Saved with the pre-delay on a dotted eighth, it loads so into another instance.
    EmberluneAudioProcessor source;
    setParam (source, ParamIDs::predelaySync, 1.0f);
    setParam (source, ParamIDs::predelayNote, 11.0f);
    ASSERT_TRUE (store.save ("Synced", source.apvts, false).ok());

    // A file saved before the pre-delay could follow the tempo holds neither.
    write ("Before Sync", R"({
  "plugin": "Emberlune",
  "version": "1.0.0",
  "parameters": {
    "decay": 3.2,
    "predelay": 45
  }
})");
    store.rescan();

    EmberluneAudioProcessor p;
    applyUserPreset (p.apvts, *store.find ("Synced"));
    EXPECT_EQ (getParam (p, ParamIDs::predelaySync), 1.0f);
    EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 11.0f);
    EXPECT_TRUE (userPresetMatches (p.apvts, *store.find ("Synced")));

    const auto& before = *store.find ("Before Sync");
    ASSERT_TRUE (before.isUsable()) << before.problem;
    EXPECT_FALSE (userPresetMatches (p.apvts, before));
    applyUserPreset (p.apvts, before);
    EXPECT_EQ (getParam (p, ParamIDs::predelaySync), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::predelayNote), 6.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::predelay), 45.0f);
    EXPECT_TRUE (userPresetMatches (p.apvts, before));
    // With the sync off the note is not heard: another note is still the preset.
    setParam (p, ParamIDs::predelayNote, 2.0f);
    EXPECT_TRUE (userPresetMatches (p.apvts, before));
    // Sync on again: that is no longer the preset.
    setParam (p, ParamIDs::predelaySync, 1.0f);
    EXPECT_FALSE (userPresetMatches (p.apvts, before));
}

TEST_F (PresetFolder, AFileFromANewerVersionLoadsWhatItCan)
{
    write ("From The Future", R"({
  "plugin": "Emberlune",
  "version": "4.2.0",
  "format": 3,
  "author": { "name": "someone" },
  "parameters": {
    "decay": 6.5,
    "damping": 12,
    "shimmerAmount": 40,
    "freeze": true,
    "stereoWidth": [1, 2]
  },
  "tags": ["vocal", "plate"]
}
)");

    store.rescan();
    ASSERT_EQ (store.getPresets().size(), 1u);
    const auto& preset = store.getPresets().front();
    ASSERT_TRUE (preset.isUsable()) << preset.problem;

    EmberluneAudioProcessor p;
    applyUserPreset (p.apvts, preset);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::decay), 6.5f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::damping), 12.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::diffusion), 70.0f) << "not in the file: kept";
}

// Numbers as the knobs show them, wherever that loads back the same: a preset of the
// defaults says 30 and 0.5, not 30.000002 and 0.49999997; and whatever the settings,
// loading the file again gives the values held when it was saved, to the bit, both the
// processor's and those the host sees.
TEST_F (PresetFolder, ValuesAreWrittenAsShownAndLoadBackToTheBit)
{
    {
        EmberluneAudioProcessor defaults;
        ASSERT_TRUE (store.save ("Defaults", defaults.apvts, false).ok());
        const auto text = folder.getChildFile ("Defaults.emberlune-preset").loadFileAsString();
        for (const auto* line : { "\"damping\": 30,", "\"modRate\": 0.5,", "\"decay\": 2,", "\"predelay\": 20,",
                                  "\"highCut\": 12000,", "\"duckThreshold\": -40,", "\"duckRelease\": 250,",
                                  "\"predelaySync\": 0,", "\"predelayNote\": 6\n" })
            EXPECT_TRUE (text.contains (line)) << line << " in\n" << text;
    }
    ASSERT_TRUE (store.remove ("Defaults").ok());

    juce::Random random (11);
    for (int round = 0; round < 200; ++round)
    {
        EmberluneAudioProcessor source;
        for (const auto& [id, unused] : FactoryPreset {}.values())
        {
            auto* param = source.apvts.getParameter (id);
            // Knob positions anywhere, and now and then a value typed in as shown.
            auto normalised = random.nextFloat();
            if (round % 3 == 0)
                normalised = param->getValueForText (param->getText (normalised, 0));
            param->setValueNotifyingHost (normalised);
        }

        ASSERT_TRUE (store.save ("Round", source.apvts, true).ok());
        store.rescan();
        ASSERT_EQ (store.getPresets().size(), 1u);
        EmberluneAudioProcessor target;
        applyUserPreset (target.apvts, store.getPresets().front());

        for (const auto& [id, unused] : FactoryPreset {}.values())
        {
            const auto held = source.apvts.getRawParameterValue (id)->load();
            const auto loaded = target.apvts.getRawParameterValue (id)->load();
            ASSERT_EQ (juce::String (loaded, 9), juce::String (held, 9)) << id << ", round " << round;
            ASSERT_EQ (target.apvts.getParameter (id)->getValue(), source.apvts.getParameter (id)->getValue())
                << id << ", round " << round;
        }
        ASSERT_TRUE (folder.getChildFile ("Round.emberlune-preset").deleteFile());
    }
}
