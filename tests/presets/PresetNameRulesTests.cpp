// What a user preset may be called: names a file system refuses, or a factory preset
// has, are refused with a reason, before anything is written.

#include "PresetFolderFixture.h"

#include "presets/PresetNameRules.h"

#include <gtest/gtest.h>

using namespace preset_testing;

// Runs two tables through one store: the refused names first, while the folder must stay empty,
// then accepted ones that come close to them.
TEST_F (PresetFolder, NamesAFileSystemRefusesOrAFactoryPresetHasAreRefusedWithAReason)
{
    EmberluneAudioProcessor p;
    // The 60 symbols are fewer than the 65 letters before them, but at four UTF-8 bytes each they
    // take 240, or 257 with the 17-byte extension.
    const juce::String refused[] { "", "   ", "a/b", "..\\up", "../escape", "what?", "x:y", "star*", "pipe|",
                                   "quote\"", "<tag>", "tab\there", ".hidden", "trailing.", "CON", "nul.txt", "com1",
                                   juce::String::repeatedString ("x", 65),
                                   juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x1f3b5), 60), "Default", "vocal plate", "AMBIENT WASH" };

    for (const auto& name : refused)
    {
        // Overwriting is allowed here, so a refusal can only come from the name.
        const auto result = store.save (name, p.apvts, true);
        EXPECT_EQ (result.outcome, Outcome::nameRefused) << "'" << name << "'";
        EXPECT_TRUE (result.message.endsWithChar ('.') || result.message.endsWith ("|")) << result.message;
        EXPECT_EQ (PresetNameRules::check (name), result.message);
    }

    EXPECT_TRUE (PresetNameRules::check ("Default").contains ("factory preset"));
    EXPECT_TRUE (PresetNameRules::check ("a/b").contains ("/"));
    // Has to run before the saves below, which do write files; directories count too, so a folder
    // made for "a/b" would show.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "nothing is written";

    for (auto name : { "Vocal Plate 2", "a.b", "Bright \xe2\x80\x93 Hall", "(1) [x] {y} #2 & 50%",
                       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" })
    {
        const auto name8 = juce::String::fromUTF8 (name);
        EXPECT_EQ (PresetNameRules::check (name8), "") << name;
        EXPECT_TRUE (store.save (name8, p.apvts, false).ok()) << name;
        // No rescan comes between, so save itself must leave the preset findable.
        EXPECT_NE (store.find (name8), nullptr) << name;
    }
}
