// The file steps the presets are kept with: each one whole or not at all, and one that
// cannot be done says why and changes nothing.

#include "PresetFolderFixture.h"
#include "TemporaryDataHome.h"

#include "presets/FileOperations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace preset_testing;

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
    ASSERT_TRUE (aside.createDirectory());

    setParam (p, ParamIDs::decay, 11.0f);
    const auto failed = store.save ("Precious", p.apvts, true);
    EXPECT_EQ (failed.outcome, Outcome::failed);
    EXPECT_TRUE (failed.message.contains (folder.getFullPathName())) << failed.message;
    EXPECT_EQ (file.loadFileAsString(), before);

    // What a crash mid-save leaves: a half-written hidden file. It is never listed, and
    // the next save goes through.
    ASSERT_TRUE (aside.deleteRecursively());
    ASSERT_TRUE (aside.replaceWithText (validText.substring (0, 40)));
    EXPECT_EQ (listedNames(), juce::StringArray { "Precious" });
    EXPECT_TRUE (store.getPresets().front().isUsable());

    ASSERT_TRUE (store.save ("Precious", p.apvts, true).ok());
    EXPECT_TRUE (file.loadFileAsString().contains ("\"decay\": 11,"));
    EXPECT_FALSE (aside.exists());
}

TEST (FileOperations, EachStepIsDoneWholeOrSaysWhyAndChangesNothing)
{
    TemporaryDataHome home;
    const auto folder = home.folder.getChildFile ("steps");
    const auto file = folder.getChildFile ("a.txt");
    const auto hiddenFiles = [&folder] { return folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(); };

    // A folder, and those it is in; one under a plain file cannot be made.
    EXPECT_FALSE (FileOperations::createFolder (folder.getChildFile ("x/y")).has_value());
    EXPECT_TRUE (folder.getChildFile ("x/y").isDirectory());
    EXPECT_FALSE (FileOperations::createFolder (folder).has_value()) << "a folder that exists is no failure";
    ASSERT_TRUE (folder.getChildFile ("plain").replaceWithText ("x"));
    EXPECT_TRUE (FileOperations::createFolder (folder.getChildFile ("plain/sub")).has_value());

    // A write makes the file, then replaces its text, and leaves nothing beside it.
    EXPECT_FALSE (FileOperations::writeReplacing (file, "first\n").has_value());
    EXPECT_EQ (file.loadFileAsString(), "first\n");
    EXPECT_FALSE (FileOperations::writeReplacing (file, "second\n").has_value());
    EXPECT_EQ (file.loadFileAsString(), "second\n");
    EXPECT_EQ (hiddenFiles(), 0);

    // Into a folder that is not there: why, and nothing made.
    const auto nowhere = folder.getChildFile ("missing/b.txt");
    const auto refused = FileOperations::writeReplacing (nowhere, "lost");
    ASSERT_TRUE (refused.has_value());
    EXPECT_TRUE (refused->isNotEmpty());
    EXPECT_FALSE (nowhere.getParentDirectory().exists());

    // A move keeps the bytes; one that cannot be done keeps the file where it was.
    const auto moved = folder.getChildFile ("c.txt");
    EXPECT_FALSE (FileOperations::move (file, moved).has_value());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (moved.loadFileAsString(), "second\n");
    const auto stuck = FileOperations::move (moved, nowhere);
    ASSERT_TRUE (stuck.has_value());
    EXPECT_TRUE (stuck->isNotEmpty());
    EXPECT_EQ (moved.loadFileAsString(), "second\n");

    // Two names for one file are not two files, and names of no file at all are not
    // files the system can tell apart.
    ASSERT_TRUE (file.replaceWithText ("other"));
    const auto secondName = folder.getChildFile ("C.txt");
    ASSERT_EQ (::link (moved.getFullPathName().toRawUTF8(), secondName.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (FileOperations::areDistinctFiles (file, moved));
    EXPECT_FALSE (FileOperations::areDistinctFiles (moved, secondName));
    EXPECT_FALSE (FileOperations::areDistinctFiles (nowhere, folder.getChildFile ("missing/d.txt")));

    // Only a plain file is one to read: not a folder, not a pipe.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (FileOperations::isRegularFile (moved));
    EXPECT_FALSE (FileOperations::isRegularFile (folder));
    EXPECT_FALSE (FileOperations::isRegularFile (pipe));
    EXPECT_FALSE (FileOperations::isRegularFile (nowhere));
}
