// The user's presets on disk: one readable file per preset in a folder of their own.
// Every test works in a fresh temporary folder.

#include "TemporaryDataHome.h"
#include "TestHelpers.h"

#include "processor/FactoryPresets.h"
#include "processor/ParamIDs.h"
#include "processor/UserPresetStore.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_helpers;

namespace
{
using Outcome = UserPresetStore::Outcome;

struct PresetFolder : ::testing::Test
{
    // Named for this test alone: test programs run side by side, and two that picked the
    // same free name at once would make, and delete, one folder between them.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("emberlune-presets-" + juce::Uuid().toString(), {}, false);
    UserPresetStore store { folder };

    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Goes round the store, so a test can plant text that save would never produce. An existing
    // file of that name is replaced. The arguments ask for plain UTF-8 without a byte order mark
    // and with "\n" line ends. The check is EXPECT rather than ASSERT because ASSERT returns
    // without a value, which a function returning a File cannot do.
    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name + UserPresetStore::fileExtension);
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    // Rescans first, so the answer shows the disk as it is now. The store's order is kept, so
    // comparing with a StringArray checks the sorting as well as the names. Unusable files would
    // show up here too.
    juce::StringArray listedNames()
    {
        store.rescan();
        juce::StringArray names;
        for (const auto& p : store.getPresets())
            names.add (p.name);
        return names;
    }
};

/** Every parameter's normalised value, to show that something changed nothing. */
std::vector<float> snapshot (EmberluneAudioProcessor& p)
{
    // The values stand in host order, which lets a test replace one entry by using a parameter's
    // getParameterIndex() as the position.
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** A setting unlike any factory preset's, on every parameter's interval. */
void setUnusualSound (EmberluneAudioProcessor& p)
{
    // These are the twelve parameters a preset holds. The mix and the ducking switch are left out,
    // so callers set those two themselves when they matter.
    const std::pair<const char*, float> sound[] { { ParamIDs::decay, 3.37f }, { ParamIDs::predelay, 47.3f },
                                                 { ParamIDs::damping, 61.25f }, { ParamIDs::diffusion, 58.5f },
                                                 { ParamIDs::modDepth, 33.0f }, { ParamIDs::modRate, 1.23f },
                                                 { ParamIDs::lowCut, 177.0f }, { ParamIDs::highCut, 8123.0f },
                                                 { ParamIDs::duckDepth, 17.25f }, { ParamIDs::duckThreshold, -22.5f },
                                                 { ParamIDs::duckAttack, 7.3f }, { ParamIDs::duckRelease, 612.0f } };
    for (const auto& [id, value] : sound)
        setParam (p, id, value);
}

// A complete good file, from which the bad-file cases are made by replacing exact pieces such as
// "damping": 70. A change of spacing or value here would make such a replace find nothing, and the
// case would then test a good file. The values also have to stay those of the factory preset that
// the bad-file test expects to match at its end.
const juce::String validText = R"({
  "plugin": "Emberlune",
  "version": "1.0.0",
  "parameters": {
    "decay": 4.5,
    "predelay": 35,
    "damping": 70,
    "diffusion": 80,
    "modDepth": 20,
    "modRate": 0.4,
    "lowCut": 180,
    "highCut": 5000,
    "duckDepth": 12,
    "duckThreshold": -40,
    "duckAttack": 15,
    "duckRelease": 400
  }
}
)";
} // namespace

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
    // Saved out of order, so the listing has to sort. Letter case is ignored, which puts airy
    // before Bright, and digits count as whole numbers, which puts plate 9 before plate 10
    // although the character 1 comes before 9. Names outside ASCII go through fromUTF8 so their
    // bytes are read as UTF-8.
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
    // The name differs from the saved one only in case and still counts as taken, even where the
    // file system would keep the two apart. The message has to quote the stored spelling, not the
    // one just typed.
    const auto refused = store.save ("keeper", p.apvts, false);
    EXPECT_EQ (refused.outcome, Outcome::exists);
    EXPECT_TRUE (refused.message.contains ("\"Keeper\"")) << refused.message;
    EXPECT_EQ (file.loadFileAsString(), before);

    ASSERT_TRUE (store.save ("Keeper", p.apvts, true).ok());
    EXPECT_TRUE (file.loadFileAsString().contains ("\"decay\": 9,"));
    EXPECT_EQ (listedNames(), juce::StringArray { "Keeper" });

    // No file of the save is left beside the preset.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above leaves hidden files out, so this looks for names starting with a dot, which
    // is how the file written during a save is named.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (PresetFolder, NamesAFileSystemRefusesOrAFactoryPresetHasAreRefusedWithAReason)
{
    EmberluneAudioProcessor p;
    // Besides characters and endings, the list covers device names that Windows reserves, factory
    // names in any case, and length in two ways. 65 letters are too many characters. The 60 music
    // notes are fewer, but take 4 bytes each in UTF-8: 240 bytes plus 17 for the extension make
    // 257, over the 255 bytes that common Linux file systems allow for a name.
    const juce::String refused[] { "", "   ", "a/b", "..\\up", "../escape", "what?", "x:y", "star*", "pipe|",
                                   "quote\"", "<tag>", "tab\there", ".hidden", "trailing.", "CON", "nul.txt", "com1",
                                   juce::String::repeatedString ("x", 65),
                                   juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x1f3b5), 60), "Default", "vocal plate", "AMBIENT WASH" };

    for (const auto& name : refused)
    {
        // Overwriting is allowed here, so a refusal can only be about the name and never about an
        // existing preset.
        const auto result = store.save (name, p.apvts, true);
        EXPECT_EQ (result.outcome, Outcome::nameRefused) << "'" << name << "'";
        EXPECT_TRUE (result.message.endsWithChar ('.') || result.message.endsWith ("|")) << result.message;
        EXPECT_EQ (UserPresetStore::checkName (name), result.message);
    }

    EXPECT_TRUE (UserPresetStore::checkName ("Default").contains ("factory preset"));
    EXPECT_TRUE (UserPresetStore::checkName ("a/b").contains ("/"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "nothing is written";

    // Near misses of the refused names: a factory name with more after it, a dot in the middle,
    // and punctuation that file systems accept. There is no rescan before find, so a saved preset
    // has to be known to the store at once.
    for (auto name : { "Vocal Plate 2", "a.b", "Bright \xe2\x80\x93 Hall", "(1) [x] {y} #2 & 50%",
                       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" })
    {
        const auto name8 = juce::String::fromUTF8 (name);
        EXPECT_EQ (UserPresetStore::checkName (name8), "") << name;
        EXPECT_TRUE (store.save (name8, p.apvts, false).ok()) << name;
        EXPECT_NE (store.find (name8), nullptr) << name;
    }
}

TEST_F (PresetFolder, RenameKeepsTheFileAndDeleteRemovesIt)
{
    EmberluneAudioProcessor p;
    ASSERT_TRUE (store.save ("First", p.apvts, false).ok());
    ASSERT_TRUE (store.save ("Second", p.apvts, false).ok());

    // A rename moves the file as it is, parts a newer version wrote included.
    const auto original = write ("First", validText.replace ("\"version\": \"1.0.0\"", "\"version\": \"3.0.0\", \"colour\": \"red\""));
    // The planted file has a version and a "colour" entry that a save would not write. Comparing
    // the whole text after the rename shows that the file was moved and not written anew from the
    // values read.
    const auto bytes = original.loadFileAsString();

    ASSERT_TRUE (store.rename ("First", "Renamed").ok());
    EXPECT_FALSE (original.exists());
    EXPECT_EQ (folder.getChildFile ("Renamed.emberlune-preset").loadFileAsString(), bytes);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ (listedNames(), (juce::StringArray { "Renamed", "Second" }));

    struct Case
    {
        const char* from;
        const char* to;
        Outcome outcome;
    };
    // Each refusal has its own outcome: a clash with another preset whatever the case, a forbidden
    // character, a factory preset's name, and a source that does not exist. The listing after the
    // loop shows that none of them moved anything.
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
    // With case ignored the new name equals the old one, so the check for a clash must not count
    // the preset being renamed.
    EXPECT_EQ (listedNames(), (juce::StringArray { "Renamed", "SECOND" }));

    ASSERT_TRUE (store.remove ("renamed").ok());
    EXPECT_EQ (listedNames(), juce::StringArray { "SECOND" });
    EXPECT_EQ (store.remove ("Renamed").outcome, Outcome::notFound);
}

// Each bad file is listed with what is wrong with it and never applied, not even in
// part; a good file beside it still works.
TEST_F (PresetFolder, BadFilesAreListedAsUnusableWithAReasonAndChangeNothing)
{
    // The reason is only a fragment that the reported problem must contain, so the wording around
    // it can change freely.
    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };

    // Each step copies one byte of the counter. On a little-endian machine that gives 0 to 255 and
    // then 0 to 43, so the data holds zero bytes and sequences that are not valid UTF-8.
    juce::MemoryBlock garbage;
    for (int i = 0; i < 300; ++i)
        garbage.append (&i, 1);

    // Each case breaks one thing, so that its own reason is the one reported. Too Large, for
    // example, is valid JSON followed by 70000 spaces, and only its size can be the cause.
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
    // The 60000 brackets have to stay below the size limit, or the file would be refused as too
    // large before its nesting mattered.
    write ("Deep", "{ \"plugin\": \"Emberlune\", \"parameters\": " + juce::String::repeatedString ("[", 60000) + " }");
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.emberlune-preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("Zeros.emberlune-preset").getFullPathName().toRawUTF8()), 0);
    folder.getChildFile ("A Folder.emberlune-preset").createDirectory();
    ASSERT_EQ (::symlink ("/nonexistent/emberlune", folder.getChildFile ("Dangling.emberlune-preset").getFullPathName().toRawUTF8()), 0);
    write ("Good One", validText);

    store.rescan();
    // The 13 table cases plus Binary, Deep, Pipe, Zeros, A Folder, Dangling and Good One make 20.
    // A file added above has to be counted here.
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
        // Applied although it is unusable, since applyUserPreset itself has to leave the
        // parameters alone and not rely on its caller to check first.
        applyUserPreset (p.apvts, preset);
        EXPECT_EQ (snapshot (p), before) << preset.name << " changed a parameter";
        // A preset without values must not match: comparing no values at all would otherwise
        // succeed for any sound.
        EXPECT_FALSE (userPresetMatches (p.apvts, preset)) << preset.name;
    }

    for (const auto& c : cases)
    {
        // Looking up a missing name in the map adds an empty string, so this check also catches a
        // file that was not listed under its name.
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
    // The 7 is a position in the factory list, so reordering those presets changes the number
    // expected here.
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

    // IDs are case-sensitive, so "Decay": 9 does not replace the 3 given for decay. The 18-digit
    // highCut is read and limited to 20000, while the 25-digit decay of the bad-file test is
    // refused. 1e300 fits a double but not a float, and still has to end at the top of the range.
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
        // The file is overwritten for each case and read directly by readFile, so the store's list
        // plays no part here.
        const auto file = write ("Case", "{ \"plugin\": \"Emberlune\", \"version\": \"1.0.0\", \"parameters\": { " + c.parameters + " } }");
        const auto preset = UserPresetStore::readFile (file);
        ASSERT_TRUE (preset.isUsable()) << c.what << ": " << preset.problem;

        EmberluneAudioProcessor p;
        setUnusualSound (p);
        setParam (p, ParamIDs::mix, 42.0f);
        setParam (p, ParamIDs::duckEnabled, 1.0f);
        // Starts from the values before loading and replaces only those the case names, converted
        // to the 0 to 1 scale. One comparison then shows both that the named ones arrived and that
        // all the others stayed.
        auto expected = snapshot (p);
        for (const auto& [id, value] : c.expected)
        {
            auto* param = p.apvts.getParameter (id);
            expected[(size_t) param->getParameterIndex()] = param->convertTo0to1 (value);
        }

        applyUserPreset (p.apvts, preset);
        EXPECT_EQ (snapshot (p), expected) << c.what;
        // The match has to allow for limiting and snapping: a file asking for a decay of 1000
        // loads as 30 and still counts as that preset.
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
    // Under unknown IDs a boolean or an array does no harm, whereas the same kind of value under a
    // known ID such as lowCut makes the whole file unusable.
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

// A save writes beside the preset and renames over it only once the file is whole: a
// save that fails half way, or a crash, leaves the old preset as it was.
TEST_F (PresetFolder, AFailedSaveLeavesTheOldPresetWholeAndAHalfWrittenOneIsNotListed)
{
    EmberluneAudioProcessor p;
    ASSERT_TRUE (store.save ("Precious", p.apvts, false).ok());
    const auto file = folder.getChildFile ("Precious.emberlune-preset");
    const auto before = file.loadFileAsString();

    // Something in the way of the file the save writes first.
    const auto aside = folder.getChildFile (".Precious.emberlune-preset.saving");
    // A folder of this name stops the save from opening its file, even for root, whom file
    // permissions would not stop. The name has to stay the one save uses, or nothing would be in
    // its way.
    ASSERT_TRUE (aside.createDirectory());

    setParam (p, ParamIDs::decay, 11.0f);
    const auto failed = store.save ("Precious", p.apvts, true);
    EXPECT_EQ (failed.outcome, Outcome::failed);
    EXPECT_TRUE (failed.message.contains (folder.getFullPathName())) << failed.message;
    EXPECT_EQ (file.loadFileAsString(), before);

    // What a crash mid-save leaves: a half-written hidden file. It is never listed, and
    // the next save goes through.
    ASSERT_TRUE (aside.deleteRecursively());
    // The first 40 characters end in the version line, before any parameter, so this would be
    // reported as damaged if it were listed.
    ASSERT_TRUE (aside.replaceWithText (validText.substring (0, 40)));
    EXPECT_EQ (listedNames(), juce::StringArray { "Precious" });
    EXPECT_TRUE (store.getPresets().front().isUsable());

    ASSERT_TRUE (store.save ("Precious", p.apvts, true).ok());
    EXPECT_TRUE (file.loadFileAsString().contains ("\"decay\": 11,"));
    // The leftover was written over and then renamed onto the preset, so nothing remains under
    // this name.
    EXPECT_FALSE (aside.exists());
}

TEST (PresetStore, AFolderThatCannotBeMadeSaysSoAndTheStoreStaysEmpty)
{
    // A plain file where the folder's parent should be: no user, root included, can
    // make the folder there.
    const auto blocker = juce::File::createTempFile ("emberlune-blocker");
    // The blocker has to exist as a plain file before the save: getChildFile only builds a path,
    // and the failure comes when the folder is to be created beneath it.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    UserPresetStore store (blocker.getChildFile ("Presets"));

    EmberluneAudioProcessor p;
    const auto result = store.save ("Anything", p.apvts, false);
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.message.contains (blocker.getChildFile ("Presets").getFullPathName())) << result.message;

    store.rescan();
    EXPECT_TRUE (store.getPresets().empty());
    // With nothing listed, renaming and removing report notFound rather than failed, although the
    // folder itself cannot be made.
    EXPECT_EQ (store.rename ("Anything", "Else").outcome, Outcome::notFound);
    EXPECT_EQ (store.remove ("Anything").outcome, Outcome::notFound);
    blocker.deleteFile();
}

TEST (PresetStore, TheFolderFollowsXdgDataHome)
{
    TemporaryDataHome home;
    EXPECT_EQ (UserPresetStore::defaultFolder(), home.folder.getChildFile ("Tarnwick/Emberlune/Presets"));

    // Created while the temporary home is in place, so its store points there and not at the
    // user's own presets.
    EmberluneAudioProcessor p;
    EXPECT_EQ (p.presetStore.getFolder(), home.presetFolder());

    // XDG has a relative path ignored, and an empty one too.
    for (auto value : { "relative/path", "" })
    {
        ::setenv ("XDG_DATA_HOME", value, 1);
        // The variable has changed within the same process, so defaultFolder has to read it on
        // each call instead of keeping its first answer. Both values lead to the standard
        // fallback, .local/share in the home folder.
        EXPECT_EQ (UserPresetStore::defaultFolder(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Tarnwick/Emberlune/Presets"))
            << value;
    }
}
