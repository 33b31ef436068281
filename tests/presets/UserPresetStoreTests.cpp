// The user's presets on disk: one readable file per preset in a folder of their own,
// listed, saved, renamed and deleted. Every test works in a fresh temporary folder.

#include "PresetFolderFixture.h"
#include "TemporaryDataHome.h"

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include <stdlib.h>

using namespace preset_testing;

TEST_F (PresetFolder, SavedPresetListsLoadsAndMatchesWithoutTouchingMixOrTheSwitch)
{
    EmberluneAudioProcessor source;
    setUnusualSound (source);
    setParam (source, ParamIDs::mix, 80.0f);
    setParam (source, ParamIDs::duckEnabled, 0.0f);

    // The file is written with a point for decimals whatever locale the host has set
    // for the whole process.
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new Comma));
    std::ostringstream probe;
    probe << 3.5 << " " << 12000.0;
    const auto result = store.save ("Wide Plate", source.apvts, false);
    std::locale::global (previous);
    ASSERT_EQ (probe.str(), "3,5 12.000") << "the locale took";

    ASSERT_TRUE (result.ok()) << result.message;
    ASSERT_EQ (listedNames(), juce::StringArray { "Wide Plate" });

    // Small and readable: the plug-in, the version and the sound parameters by ID: the
    // twelve of a factory preset, then the pre-delay's sync and note.
    const auto text = folder.getChildFile ("Wide Plate.emberlune-preset").loadFileAsString();
    EXPECT_TRUE (text.contains ("\"plugin\": \"Emberlune\"")) << text;
    EXPECT_TRUE (text.contains ("\"version\": \"" EMBERLUNE_VERSION "\"")) << text;
    EXPECT_TRUE (text.contains ("\"decay\": 3.37,")) << text;
    EXPECT_TRUE (text.contains ("\"highCut\": 8123,")) << text;
    EXPECT_TRUE (text.contains ("\"duckThreshold\": -22.5,")) << text;
    EXPECT_FALSE (text.contains ("mix")) << text;
    EXPECT_FALSE (text.contains ("duckEnabled")) << text;
    EXPECT_TRUE (text.contains ("\"predelaySync\": 0,")) << text;
    EXPECT_TRUE (text.contains ("\"predelayNote\": 6\n")) << text;
    EXPECT_LT (text.length(), 650);

    const auto& preset = store.getPresets().front();
    ASSERT_TRUE (preset.isUsable()) << preset.problem;
    EXPECT_EQ (preset.values.size(), 14u);

    // Loaded into another instance with its own balance and switch.
    EmberluneAudioProcessor target;
    setParam (target, ParamIDs::mix, 15.0f);
    EXPECT_FALSE (userPresetMatches (target.apvts, preset));
    applyUserPreset (target.apvts, preset);

    EXPECT_TRUE (userPresetMatches (target.apvts, preset));
    EXPECT_EQ (findMatchingFactoryPreset (target.apvts), -1);
    for (const auto& [id, value] : FactoryPreset {}.values())
        EXPECT_EQ (getParam (target, id), getParam (source, id)) << id;
    EXPECT_FLOAT_EQ (getParam (target, ParamIDs::mix), 15.0f);
    EXPECT_EQ (getParam (target, ParamIDs::duckEnabled), 1.0f);

    // The match follows the factory presets' tolerances: a step of decay breaks it, the
    // mix never does.
    setParam (target, ParamIDs::mix, 100.0f);
    EXPECT_TRUE (userPresetMatches (target.apvts, preset));
    setParam (target, ParamIDs::decay, 3.38f);
    EXPECT_FALSE (userPresetMatches (target.apvts, preset));
}

TEST_F (PresetFolder, ListsInNameOrderAndFindsNamesInAnyCase)
{
    EmberluneAudioProcessor p;
    for (auto name : { "plate 10", "Bright", "plate 9", "airy", "\xc3\x9cmlaut Hall" })
        ASSERT_TRUE (store.save (juce::String::fromUTF8 (name), p.apvts, false).ok()) << name;

    EXPECT_EQ (listedNames().joinIntoString ("|"), juce::String::fromUTF8 ("airy|Bright|plate 9|plate 10|\xc3\x9cmlaut Hall"));
    ASSERT_NE (store.find ("BRIGHT"), nullptr);
    EXPECT_EQ (store.find ("BRIGHT")->name, "Bright");
    EXPECT_EQ (store.find ("nothing"), nullptr);
}

TEST_F (PresetFolder, SavingOverAnExistingPresetIsOfferedNotDone)
{
    EmberluneAudioProcessor p;
    ASSERT_TRUE (store.save ("Keeper", p.apvts, false).ok());
    const auto file = folder.getChildFile ("Keeper.emberlune-preset");
    const auto before = file.loadFileAsString();

    setParam (p, ParamIDs::decay, 9.0f);
    const auto refused = store.save ("keeper", p.apvts, false);
    EXPECT_EQ (refused.outcome, Outcome::exists);
    EXPECT_TRUE (refused.message.contains ("\"Keeper\"")) << refused.message;
    EXPECT_EQ (file.loadFileAsString(), before);

    ASSERT_TRUE (store.save ("Keeper", p.apvts, true).ok());
    EXPECT_TRUE (file.loadFileAsString().contains ("\"decay\": 9,"));
    EXPECT_EQ (listedNames(), juce::StringArray { "Keeper" });

    // No file of the save is left beside the preset.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (PresetFolder, RenameKeepsTheFileAndDeleteRemovesIt)
{
    EmberluneAudioProcessor p;
    ASSERT_TRUE (store.save ("First", p.apvts, false).ok());
    ASSERT_TRUE (store.save ("Second", p.apvts, false).ok());

    // A rename moves the file as it is, parts a newer version wrote included.
    const auto original = write ("First", validText.replace ("\"version\": \"1.0.0\"", "\"version\": \"3.0.0\", \"colour\": \"red\""));
    const auto bytes = original.loadFileAsString();

    ASSERT_TRUE (store.rename ("First", "Renamed").ok());
    EXPECT_FALSE (original.exists());
    EXPECT_EQ (folder.getChildFile ("Renamed.emberlune-preset").loadFileAsString(), bytes);
    EXPECT_EQ (listedNames(), (juce::StringArray { "Renamed", "Second" }));

    struct Case
    {
        const char* from;
        const char* to;
        Outcome outcome;
    };
    for (const auto& c : { Case { "Renamed", "second", Outcome::exists }, Case { "Renamed", "a/b", Outcome::nameRefused },
                           Case { "Renamed", "Drum Room", Outcome::nameRefused }, Case { "Gone", "Other", Outcome::notFound } })
    {
        const auto result = store.rename (c.from, c.to);
        EXPECT_EQ (result.outcome, c.outcome) << c.from << " -> " << c.to;
        EXPECT_TRUE (result.message.isNotEmpty());
    }
    EXPECT_EQ (listedNames(), (juce::StringArray { "Renamed", "Second" }));

    // A change of letter case only is a rename too.
    ASSERT_TRUE (store.rename ("Second", "SECOND").ok());
    EXPECT_EQ (listedNames(), (juce::StringArray { "Renamed", "SECOND" }));

    ASSERT_TRUE (store.remove ("renamed").ok());
    EXPECT_EQ (listedNames(), juce::StringArray { "SECOND" });
    EXPECT_EQ (store.remove ("Renamed").outcome, Outcome::notFound);
}

TEST (PresetStore, AFolderThatCannotBeMadeSaysSoAndTheStoreStaysEmpty)
{
    // A plain file where the folder's parent should be: no user, root included, can
    // make the folder there.
    const auto blocker = juce::File::createTempFile ("emberlune-blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    UserPresetStore store (blocker.getChildFile ("Presets"));

    EmberluneAudioProcessor p;
    const auto result = store.save ("Anything", p.apvts, false);
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.message.contains (blocker.getChildFile ("Presets").getFullPathName())) << result.message;

    store.rescan();
    EXPECT_TRUE (store.getPresets().empty());
    EXPECT_EQ (store.rename ("Anything", "Else").outcome, Outcome::notFound);
    EXPECT_EQ (store.remove ("Anything").outcome, Outcome::notFound);
    blocker.deleteFile();
}

TEST (PresetStore, TheFolderFollowsXdgDataHome)
{
    TemporaryDataHome home;
    EXPECT_EQ (UserPresetStore::defaultFolder(), home.folder.getChildFile ("Tarnwick/Emberlune/Presets"));

    EmberluneAudioProcessor p;
    EXPECT_EQ (p.getPresetStore().getFolder(), home.presetFolder());

    // XDG has a relative path ignored, and an empty one too.
    for (auto value : { "relative/path", "" })
    {
        ::setenv ("XDG_DATA_HOME", value, 1);
        EXPECT_EQ (UserPresetStore::defaultFolder(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Tarnwick/Emberlune/Presets"))
            << value;
    }
}
