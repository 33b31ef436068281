// The editor's preset browser: the selector with the user's presets, the arrows, the
// menu and its dialog, against a preset folder of each test's own.

#include "EditorFixture.h"
#include "EditorTestHelpers.h"
#include "MessageLoop.h"
#include "TemporaryDataHome.h"
#include "TestHelpers.h"

#include "editor/FolderOpener.h"
#include "editor/ManualLocator.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresetStore.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

using namespace editor_testing;
using namespace testing_helpers;

namespace
{
struct PresetEditor
{
    PresetEditor() { e = openEditor (p); }

    /** Saves the current settings under a name through the dialog, as a user does. */
    void saveThroughDialog (const juce::String& name)
    {
        e->askToSavePreset();
        auto& dialog = e->getPresetDialog();
        EXPECT_TRUE (dialog.isOpen());
        dialog.getNameField().setText (name, juce::sendNotificationSync);
        dialog.getConfirmButton().onClick();
    }

    juce::StringArray menuItems()
    {
        juce::StringArray items;
        const auto menu = e->createPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return items;
    }

    void invoke (const juce::String& itemText)
    {
        const auto menu = e->createPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == itemText)
            {
                ASSERT_TRUE (it.getItem().isEnabled) << itemText;
                it.getItem().action();
                return;
            }
        ADD_FAILURE() << "no item " << itemText;
    }

    /** What the selector shows: a preset's name, or "Custom" with nothing selected. */
    juce::String shown()
    {
        e->tick();
        auto& box = e->getPresetBox();
        return box.getSelectedId() == 0 ? box.getTextWhenNothingSelected() : box.getText();
    }

    TemporaryDataHome home; // before the processor, which reads where it points
    EmberluneAudioProcessor p;
    std::unique_ptr<Editor> e;
};

juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i) + (box.isItemEnabled (box.getItemId (i)) ? "" : " (off)"));
    return texts;
}
} // namespace

TEST (EditorPresets, SaveThroughTheDialogListsSelectsAndNamesTheNewPreset)
{
    PresetEditor t;
    EXPECT_EQ (t.menuItems(), (juce::StringArray { "Save Preset...", "Rename... (off)", "Delete (off)", "Show Preset Folder", "Manual" }));

    knobFor (*t.e, "Decay", t.e->getReverbKnobs()).step (7.0);
    setParam (t.p, ParamIDs::mix, 66.0f);
    EXPECT_EQ (t.shown(), "Custom");

    t.invoke ("Save Preset...");
    auto& dialog = t.e->getPresetDialog();
    ASSERT_TRUE (dialog.isOpen());
    EXPECT_EQ (dialog.getTitleText(), "Save Preset");
    EXPECT_EQ (dialog.getNameField().getText(), "") << "a factory preset's name is never offered";
    dialog.getNameField().setText ("  Big Room  ", juce::sendNotificationSync);
    dialog.getConfirmButton().onClick();

    EXPECT_FALSE (dialog.isOpen()) << dialog.getMessage();
    EXPECT_TRUE (t.home.presetFolder().getChildFile ("Big Room.emberlune-preset").existsAsFile());
    EXPECT_EQ (t.shown(), "Big Room");

    // The factory presets as ever, then the user's in a section of their own.
    auto texts = itemTexts (t.e->getPresetBox());
    ASSERT_EQ (texts.size(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (texts[i], getFactoryPresets()[(size_t) i].name);
    EXPECT_EQ (texts[10], "Big Room");
    EXPECT_EQ (t.e->getPresetBox().getSelectedId(), PresetBrowser::firstUserPresetId);

    // The mix is not part of it: changing it keeps the name; a sound parameter does not.
    setParam (t.p, ParamIDs::mix, 10.0f);
    setParam (t.p, ParamIDs::duckEnabled, 0.0f);
    EXPECT_EQ (t.shown(), "Big Room");
    knobFor (*t.e, "Damping", t.e->getReverbKnobs()).step (1.0);
    EXPECT_EQ (t.shown(), "Custom");

    // Chosen again from the selector, it comes back as one undoable step.
    t.e->getPresetBox().setSelectedId (PresetBrowser::firstUserPresetId, juce::sendNotificationSync);
    EXPECT_EQ (t.shown(), "Big Room");
    EXPECT_EQ (t.p.history.getUndoName(), "Load \"Big Room\"");

    // With a user preset shown, the menu offers to rename and delete it, and saving
    // offers its name.
    EXPECT_EQ (t.menuItems(), (juce::StringArray { "Save Preset...", "Rename...", "Delete", "Show Preset Folder", "Manual" }));
    t.e->askToSavePreset();
    EXPECT_EQ (dialog.getNameField().getText(), "Big Room");
    dialog.close();
}

// What the dialog says to each name it cannot take; it stays open for another.
TEST (EditorPresets, TheDialogRefusesBadNamesAndAsksBeforeReplacing)
{
    PresetEditor t;
    auto& dialog = t.e->getPresetDialog();
    t.saveThroughDialog ("Keeper");
    ASSERT_FALSE (dialog.isOpen());
    const auto file = t.home.presetFolder().getChildFile ("Keeper.emberlune-preset");
    const auto kept = file.loadFileAsString();

    struct Case
    {
        const char* name;
        const char* says;
    };
    for (const auto& c : { Case { "Dark Hall", "factory preset" }, Case { "a/b", "cannot contain /" },
                           Case { "", "give the preset a name" }, Case { "what?", "cannot contain any of" } })
    {
        t.saveThroughDialog (c.name);
        EXPECT_TRUE (dialog.isOpen()) << c.name;
        EXPECT_TRUE (dialog.getMessage().contains (c.says)) << c.name << ": " << dialog.getMessage();
        EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Save");
        dialog.close();
    }

    setParam (t.p, ParamIDs::decay, 15.0f);
    t.saveThroughDialog ("keeper");
    EXPECT_TRUE (dialog.isOpen());
    EXPECT_TRUE (dialog.getMessage().contains ("\"Keeper\" exists already. Replace it?")) << dialog.getMessage();
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Replace");
    EXPECT_EQ (file.loadFileAsString(), kept);

    // Editing the name takes the question back (the field reports edits through the
    // message loop).
    dialog.getNameField().setText ("keeper2", juce::sendNotificationSync);
    test_loop::pump (20);
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Save");
    EXPECT_EQ (dialog.getMessage(), "");
    dialog.getNameField().setText ("keeper", juce::sendNotificationSync);
    test_loop::pump (20);
    dialog.getConfirmButton().onClick();
    ASSERT_EQ (dialog.getConfirmButton().getButtonText(), "Replace");
    dialog.getConfirmButton().onClick();

    // Replaced under the name as typed this time.
    EXPECT_FALSE (dialog.isOpen()) << dialog.getMessage();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (t.home.presetFolder().getChildFile ("keeper.emberlune-preset").loadFileAsString().contains ("\"decay\": 15,"));
    EXPECT_EQ (t.shown(), "keeper");
    EXPECT_EQ (t.p.getPresetStore().getPresets().size(), 1u);
}

TEST (EditorPresets, AFolderThatCannotBeWrittenIsReportedInTheEditor)
{
    TemporaryDataHome home;
    // The data folder is a plain file: nothing can be made under it, whoever runs this.
    const auto blocker = home.folder.getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    EmberluneAudioProcessor p;
    auto e = openEditor (p);
    e->askToSavePreset();
    auto& dialog = e->getPresetDialog();
    dialog.getNameField().setText ("Nowhere", juce::sendNotificationSync);
    dialog.getConfirmButton().onClick();

    EXPECT_TRUE (dialog.isOpen());
    EXPECT_TRUE (dialog.getMessage().contains ("cannot be created")) << dialog.getMessage();
    EXPECT_TRUE (dialog.getMessage().contains (blocker.getFullPathName())) << dialog.getMessage();
    dialog.close();

    e->showPresetFolder();
    EXPECT_TRUE (dialog.isOpen());
    EXPECT_EQ (dialog.getTitleText(), "Preset Folder");
    EXPECT_TRUE (dialog.getMessage().contains ("cannot be created")) << dialog.getMessage();
    EXPECT_FALSE (dialog.getNameField().isVisible());
    dialog.getConfirmButton().onClick(); // OK
    EXPECT_FALSE (dialog.isOpen());
}

TEST (EditorPresets, RenameAndDeleteActOnTheShownUserPreset)
{
    PresetEditor t;
    auto& dialog = t.e->getPresetDialog();
    setParam (t.p, ParamIDs::decay, 8.0f);
    t.saveThroughDialog ("Before");
    setParam (t.p, ParamIDs::decay, 9.0f);
    t.saveThroughDialog ("Other");
    EXPECT_EQ (t.shown(), "Other");

    t.e->getPresetBox().setSelectedId (PresetBrowser::firstUserPresetId, juce::sendNotificationSync);
    ASSERT_EQ (t.shown(), "Before");

    t.invoke ("Rename...");
    EXPECT_EQ (dialog.getTitleText(), "Rename Preset");
    EXPECT_EQ (dialog.getNameField().getText(), "Before");
    dialog.getNameField().setText ("Other", juce::sendNotificationSync);
    dialog.getConfirmButton().onClick();
    EXPECT_TRUE (dialog.getMessage().contains ("exists already")) << dialog.getMessage();
    dialog.getNameField().setText ("After", juce::sendNotificationSync);
    dialog.getConfirmButton().onClick();
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_EQ (t.shown(), "After");
    EXPECT_FALSE (t.home.presetFolder().getChildFile ("Before.emberlune-preset").exists());

    const auto settings = t.p.apvts.copyState().toXmlString();
    t.invoke ("Delete");
    EXPECT_EQ (dialog.getTitleText(), "Delete Preset");
    EXPECT_TRUE (dialog.getMessage().contains ("\"After\"")) << dialog.getMessage();
    dialog.getCancelButton().onClick();
    EXPECT_TRUE (t.home.presetFolder().getChildFile ("After.emberlune-preset").exists());

    t.invoke ("Delete");
    dialog.getConfirmButton().onClick();
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_FALSE (t.home.presetFolder().getChildFile ("After.emberlune-preset").exists());
    EXPECT_EQ (t.p.apvts.copyState().toXmlString(), settings) << "the settings stay as they are";
    EXPECT_EQ (t.shown(), "Custom");
    EXPECT_EQ (itemTexts (t.e->getPresetBox()).size(), 11);
}

// Factory presets, then the user's usable ones, round from the last to the first; a
// file that cannot be used is listed greyed, with its reason, and stepped over.
TEST (EditorPresets, ArrowsStepThroughFactoryThenUserPresetsAndRoundAgain)
{
    PresetEditor t;
    setParam (t.p, ParamIDs::decay, 5.0f);
    ASSERT_TRUE (t.p.getPresetStore().save ("Zed", t.p.apvts, false).ok());
    setParam (t.p, ParamIDs::decay, 6.0f);
    ASSERT_TRUE (t.p.getPresetStore().save ("Alpha", t.p.apvts, false).ok());
    t.home.presetFolder().getChildFile ("Middle.emberlune-preset").replaceWithText ("{ cut sho");
    t.e->refreshPresetList();

    const auto texts = itemTexts (t.e->getPresetBox());
    ASSERT_EQ (texts.size(), 13);
    EXPECT_EQ (texts[10], "Alpha");
    EXPECT_TRUE (texts[11].startsWith ("Middle (unusable: the file is damaged or cut short")) << texts[11];
    EXPECT_TRUE (texts[11].endsWith ("(off)")) << texts[11];
    EXPECT_EQ (texts[12], "Zed");

    applyFactoryPreset (t.p.apvts, getFactoryPresets()[8]);
    EXPECT_EQ (t.shown(), "Ducked Bloom");

    juce::StringArray forward;
    for (int i = 0; i < 4; ++i)
    {
        t.e->getNextPresetButton().press();
        forward.add (t.shown());
    }
    EXPECT_EQ (forward, (juce::StringArray { "Ambient Wash", "Alpha", "Zed", "Default" }));

    t.e->getPreviousPresetButton().press();
    EXPECT_EQ (t.shown(), "Zed");
    t.e->getPreviousPresetButton().press();
    EXPECT_EQ (t.shown(), "Alpha");

    // From "Custom", forward starts at the first preset and back at the last.
    setParam (t.p, ParamIDs::decay, 29.0f);
    ASSERT_EQ (t.shown(), "Custom");
    t.e->getNextPresetButton().press();
    EXPECT_EQ (t.shown(), "Default");
    setParam (t.p, ParamIDs::decay, 29.0f);
    t.e->getPreviousPresetButton().press();
    EXPECT_EQ (t.shown(), "Zed");

    // Each step is one undoable step.
    t.e->getUndoButton().press();
    EXPECT_EQ (t.shown(), "Custom");
}

// A choice in the list reaches the editor through the message loop; a timer tick that
// comes first must not put the old name back and lose the choice.
TEST (EditorPresets, AChoiceInTheListSurvivesATimerTickBeforeItLoads)
{
    PresetEditor t;
    ASSERT_EQ (t.shown(), "Default");

    t.e->getPresetBox().setSelectedId (6, juce::sendNotificationAsync); // as the list does
    t.e->tick();
    test_loop::pump (50);

    EXPECT_EQ (t.shown(), "Snare Plate");
    EXPECT_EQ (findMatchingFactoryPreset (t.p.apvts), 5);
}

TEST (EditorPresets, AFactoryMatchIsNamedBeforeAUserPresetWithTheSameSound)
{
    PresetEditor t;
    ASSERT_TRUE (t.p.getPresetStore().save ("Same As Default", t.p.apvts, false).ok());
    t.e->refreshPresetList();
    EXPECT_EQ (t.shown(), "Default");

    setParam (t.p, ParamIDs::duckRelease, 251.0f);
    ASSERT_TRUE (t.p.getPresetStore().save ("Nearly Default", t.p.apvts, false).ok());
    t.e->refreshPresetList();
    EXPECT_EQ (t.shown(), "Nearly Default");
}

// "Show Preset Folder" runs the desktop's opener with the folder as its one argument,
// never through a shell: a path full of a shell's special characters reaches the opener
// as it is, and runs nothing.
TEST (EditorPresets, ShowPresetFolderHandsThePathToTheOpenerAsItIs)
{
    TemporaryDataHome home;
    const auto tools = home.folder.getChildFile ("bin");
    ASSERT_TRUE (tools.createDirectory());
    const auto heard = home.folder.getChildFile ("heard.txt");
    const auto opener = tools.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + heard.getFullPathName() + ".part\"\nmv \""
                                         + heard.getFullPathName() + ".part\" \"" + heard.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto dataHome = home.folder.getChildFile ("my data; touch \"$HOME\"/pwned $(touch pwned2) `touch pwned3`");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (tools.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        e->showPresetFolder();
        EXPECT_FALSE (e->getPresetDialog().isOpen()) << e->getPresetDialog().getMessage();
        // An opener that did its work says nothing afterwards either.
        test_loop::pump (700);
        EXPECT_FALSE (e->getPresetDialog().isOpen()) << e->getPresetDialog().getMessage();
    }
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    for (int i = 0; i < 500 && ! heard.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (heard.existsAsFile()) << "the opener was not run";
    const auto folder = dataHome.getChildFile ("Tarnwick/Emberlune/Presets");
    EXPECT_EQ (heard.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n");
    EXPECT_TRUE (folder.isDirectory()) << "the folder is made for the user to put presets in";
    EXPECT_EQ (FolderOpener::commandFor (folder), (juce::StringArray { "xdg-open", folder.getFullPathName() }));
    for (auto name : { "pwned", "pwned2", "pwned3" })
    {
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (name).exists()) << name;
        EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name).exists()) << name;
    }

    // Without an opener on the PATH the editor says so, and where the presets are.
    const auto empty = home.folder.getChildFile ("empty-bin");
    ASSERT_TRUE (empty.createDirectory());
    ::setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        e->showPresetFolder();
        auto& dialog = e->getPresetDialog();
        EXPECT_TRUE (dialog.isOpen());
        EXPECT_TRUE (dialog.getMessage().contains ("No file manager could be started")) << dialog.getMessage();
        EXPECT_TRUE (dialog.getMessage().contains (folder.getFullPathName())) << dialog.getMessage();
    }

    // An opener that starts and then finds nothing to show the folder with ends with a
    // failure, as xdg-open does (3: no program for it): the editor says so once it has.
    const auto failing = home.folder.getChildFile ("failing-bin");
    ASSERT_TRUE (failing.createDirectory());
    const auto failingOpener = failing.getChildFile ("xdg-open");
    ASSERT_TRUE (failingOpener.replaceWithText ("#!/bin/sh\nsleep 0.2\nexit 3\n", false, false, "\n"));
    ASSERT_TRUE (failingOpener.setExecutePermission (true));
    ::setenv ("PATH", (failing.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    {
        EmberluneAudioProcessor p;
        auto e = openEditor (p);
        e->showPresetFolder();
        auto& dialog = e->getPresetDialog();
        EXPECT_FALSE (dialog.isOpen()) << "the opener was started";
        for (int i = 0; i < 300 && ! dialog.isOpen(); ++i)
            test_loop::pump (10);
        EXPECT_TRUE (dialog.isOpen()) << "the opener's failure went unheard";
        EXPECT_TRUE (dialog.getMessage().contains ("No file manager could be started")) << dialog.getMessage();
        EXPECT_TRUE (dialog.getMessage().contains (folder.getFullPathName())) << dialog.getMessage();
    }
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
}

// "Manual" in the preset menu hands the page to the desktop's opener, as the preset
// folder is; with no manual installed, the editor says where it looked.
TEST (EditorPresets, TheManualItemOpensTheInstalledCopyOrSaysWhereItLooked)
{
    TemporaryDataHome home;
    PresetEditor t;
    t.invoke ("Manual");

    const auto installed = ManualLocator::find (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    if (installed == juce::File())
    {
        ASSERT_TRUE (t.e->getPresetDialog().isOpen());
        EXPECT_EQ (t.e->getPresetDialog().getTitleText(), "Manual");
        EXPECT_TRUE (t.e->getPresetDialog().getMessage().contains ("The manual is not installed here"))
            << t.e->getPresetDialog().getMessage();
        EXPECT_TRUE (t.e->getPresetDialog().getMessage().contains ("/usr/share/doc/emberlune/manual/index.html"));
        // Whole words and whole folder names on every line, in a panel tall enough.
        savePng (render (*t.e), "editor-manual-notice");
    }
    else
    {
        // On a machine with the package installed the opener starts; the dialog stays shut
        // unless no opener could be started, which it names.
        EXPECT_TRUE (! t.e->getPresetDialog().isOpen() || t.e->getPresetDialog().getMessage().contains (installed.getFullPathName()));
    }
}
