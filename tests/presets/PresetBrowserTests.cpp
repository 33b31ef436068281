// The preset browser without an editor: the list it offers, stepping round it, what a load
// makes of the current name, and the user's actions on presets, whose failures say what
// was wrong and lose nothing.

#include "PresetFolderFixture.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetBrowser.h"

#include <gtest/gtest.h>

#include <map>

using namespace preset_testing;

namespace
{
struct PresetBrowsing : PresetFolder
{
    EmberluneAudioProcessor p;
    PresetBrowser browser { p.apvts, p.history, store };

    /** Every file in the folder, hidden ones too, with its bytes. */
    std::map<juce::String, juce::String> folderContents() const
    {
        std::map<juce::String, juce::String> contents;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            contents[file.getFileName()] = file.isDirectory() ? juce::String ("(folder)") : file.loadFileAsString();
        return contents;
    }

    /** The item of a preset, by its name (an unusable file's item says more). */
    int idOf (const juce::String& name) const
    {
        for (const auto& item : browser.getItems())
            if (item.text == name || item.text.startsWith (name + " (unusable: "))
                return item.id;
        ADD_FAILURE() << "no item " << name;
        return 0;
    }
};

constexpr int numFactory = 10;
} // namespace

// Factory presets, then the user's usable ones, round from the last to the first and
// back; a file that cannot be used is listed with its reason and stepped over.
TEST_F (PresetBrowsing, StepsRoundTheFactoryThenTheUsablePresetsOfTheUser)
{
    setParam (p, ParamIDs::decay, 5.0f);
    ASSERT_TRUE (store.save ("Zed", p.apvts, false).ok());
    setParam (p, ParamIDs::decay, 6.0f);
    ASSERT_TRUE (store.save ("Alpha", p.apvts, false).ok());
    write ("Middle", "{ cut sho");
    browser.refresh();

    const auto items = browser.getItems();
    ASSERT_EQ (items.size(), (size_t) numFactory + 3);
    for (int i = 0; i < numFactory; ++i)
        EXPECT_EQ (items[(size_t) i].id, i + 1);
    EXPECT_EQ (items[numFactory].id, PresetBrowser::firstUserPresetId);
    EXPECT_EQ (items[numFactory].text, "Alpha");
    EXPECT_TRUE (items[numFactory + 1].text.startsWith ("Middle (unusable: the file is damaged or cut short")) << items[11].text;
    EXPECT_FALSE (items[numFactory + 1].usable);
    EXPECT_EQ (items[numFactory + 2].text, "Zed");

    const auto alpha = PresetBrowser::firstUserPresetId, middle = alpha + 1, zed = alpha + 2;
    struct Case
    {
        const char* what;
        int from, direction;
        const char* lands;
    };
    const Case cases[] {
        { "on", 1, 1, "Gentle Piano" },
        { "back round from the first", 1, -1, "Zed" },
        { "into the user's", numFactory, 1, "Alpha" },
        { "back into the factory's", alpha, -1, "Ambient Wash" },
        { "over the unusable file", alpha, 1, "Zed" },
        { "back over it", zed, -1, "Alpha" },
        { "round from the last", zed, 1, "Default" },
        { "from the unusable file, as from none", middle, 1, "Default" },
        { "from none (Custom)", 0, 1, "Default" },
        { "back from none", 0, -1, "Zed" },
    };

    for (const auto& c : cases)
    {
        setParam (p, ParamIDs::decay, 29.0f); // away from every preset
        const auto stepsBefore = p.history.getNumUndoSteps();
        EXPECT_EQ (browser.step (c.from, c.direction), idOf (c.lands)) << c.what;
        EXPECT_EQ (browser.getCurrentName(), c.lands) << c.what;
        EXPECT_EQ (p.history.getNumUndoSteps(), stepsBefore + 1) << c.what;
        EXPECT_EQ (p.history.getUndoName(), "Load \"" + juce::String (c.lands) + "\"") << c.what;
    }
}

// A load makes the settings a preset's: clean, with its name, as one undoable step. Mix
// and the ducking switch never make them dirty; a sound parameter does, and so does
// undoing the load. What cannot be loaded changes nothing.
TEST_F (PresetBrowsing, ALoadMarksTheSettingsCleanAndAnEditOfTheSoundDirty)
{
    setUnusualSound (p);
    ASSERT_TRUE (store.save ("Mine", p.apvts, false).ok());
    write ("Broken", "{ \"plugin\": \"Emberlune\", \"param");
    setParam (p, ParamIDs::decay, 29.0f);
    browser.refresh();
    ASSERT_TRUE (browser.isDirty());
    ASSERT_EQ (browser.getCurrentName(), "");

    const auto mix = getParam (p, ParamIDs::mix);
    for (const juce::String name : { "Mine", "Snare Plate" })
    {
        const auto before = snapshot (p);
        ASSERT_TRUE (browser.load (idOf (name))) << name;
        EXPECT_FALSE (browser.isDirty()) << name;
        EXPECT_EQ (browser.getCurrentName(), name);
        EXPECT_EQ (browser.findCurrentId(), idOf (name));

        setParam (p, ParamIDs::mix, 13.0f);
        setParam (p, ParamIDs::duckEnabled, 0.0f);
        EXPECT_FALSE (browser.isDirty()) << name << ": the mix and the switch are not the preset's";

        setParam (p, ParamIDs::decay, 3.5f);
        EXPECT_TRUE (browser.isDirty()) << name;
        EXPECT_EQ (browser.getCurrentName(), "");

        // Undone, the load takes back what it set (the decay too, since moved); the mix
        // and the switch, which it never set, are put back by hand.
        setParam (p, ParamIDs::mix, mix);
        setParam (p, ParamIDs::duckEnabled, 1.0f);
        ASSERT_TRUE (p.history.undo());
        EXPECT_EQ (snapshot (p), before) << name << ": the load undoes as one step";
        EXPECT_TRUE (browser.isDirty()) << name;
    }

    // Nothing for an unknown item, an unusable file, or while a knob is held.
    const auto before = snapshot (p);
    const auto steps = p.history.getNumUndoSteps();
    const auto broken = idOf ("Broken");
    ASSERT_NE (browser.findUserPreset (broken), nullptr);
    ASSERT_FALSE (browser.findUserPreset (broken)->isUsable());
    for (const auto id : { 0, numFactory + 1, broken, PresetBrowser::firstUserPresetId + 5, -3 })
        EXPECT_FALSE (browser.load (id)) << id;
    auto* decay = p.apvts.getParameter (ParamIDs::decay);
    decay->beginChangeGesture();
    EXPECT_FALSE (browser.load (1));
    EXPECT_EQ (browser.step (1, 1), 0);
    decay->endChangeGesture();
    EXPECT_EQ (snapshot (p), before);
    EXPECT_EQ (p.history.getNumUndoSteps(), steps);
}

// Each action on the user's presets that cannot be done says what was wrong, and leaves
// every file, the list and the settings as they were. A name that exists is replaced
// only once the user was asked, with that name.
TEST_F (PresetBrowsing, BadNamesAndMissingPresetsGiveAClearOutcomeAndLoseNothing)
{
    ASSERT_TRUE (browser.save ("Keeper").ok());
    setParam (p, ParamIDs::decay, 7.0f);
    ASSERT_TRUE (browser.save ("Other").ok());
    setUnusualSound (p);

    using Action = std::function<PresetBrowser::Result()>;
    struct Case
    {
        const char* what;
        Action action;
        Outcome outcome;
        const char* says;
    };
    const Case cases[] {
        { "save, no name", [this] { return browser.save ("  "); }, Outcome::nameRefused, "give the preset a name" },
        { "save, a path", [this] { return browser.save ("../Keeper"); }, Outcome::nameRefused, "cannot contain /" },
        { "save, a factory name", [this] { return browser.save ("dark hall"); }, Outcome::nameRefused, "\"Dark Hall\" is a factory preset" },
        { "save, a device name", [this] { return browser.save ("CON"); }, Outcome::nameRefused, "Windows keeps for devices" },
        { "save, a name that exists", [this] { return browser.save ("keeper"); }, Outcome::exists, "\"Keeper\" exists already" },
        { "save, another that exists after the question",
          [this] { browser.save ("Keeper"); return browser.save ("Other"); }, Outcome::exists, "\"Other\" exists already" },
        { "save, the question taken back",
          [this] { browser.save ("Keeper"); browser.forgetReplaceQuestion(); return browser.save ("Keeper"); }, Outcome::exists, "exists already" },
        { "rename, a bad name", [this] { return browser.rename ("Keeper", "a:b"); }, Outcome::nameRefused, "cannot contain any of" },
        { "rename, a factory name", [this] { return browser.rename ("Keeper", "Default"); }, Outcome::nameRefused, "factory preset" },
        { "rename, onto another", [this] { return browser.rename ("Keeper", "OTHER"); }, Outcome::exists, "\"Other\" exists already" },
        { "rename, none such", [this] { return browser.rename ("Gone", "New"); }, Outcome::notFound, "no preset named \"Gone\"" },
        { "delete, none such", [this] { return browser.remove ("Gone"); }, Outcome::notFound, "no preset named \"Gone\"" },
    };

    for (const auto& c : cases)
    {
        browser.forgetReplaceQuestion();
        const auto files = folderContents();
        const auto settings = snapshot (p);
        const auto items = browser.getItems().size();

        const auto result = c.action();
        EXPECT_EQ (result.outcome, c.outcome) << c.what << ": " << result.message;
        EXPECT_TRUE (result.message.contains (c.says)) << c.what << ": " << result.message;
        EXPECT_EQ (folderContents(), files) << c.what;
        EXPECT_EQ (snapshot (p), settings) << c.what;
        EXPECT_EQ (browser.getItems().size(), items) << c.what;
    }

    // Asked about, and confirmed with the name in another letter case: replaced, with the
    // sound of now under the name as typed.
    browser.forgetReplaceQuestion();
    ASSERT_EQ (browser.save ("Keeper").outcome, Outcome::exists);
    ASSERT_TRUE (browser.save ("KEEPER").ok());
    browser.refresh();
    EXPECT_EQ (listedNames(), (juce::StringArray { "KEEPER", "Other" }));
    EXPECT_EQ (browser.getCurrentName(), "KEEPER");
    EXPECT_FALSE (browser.isDirty());
}
