#include "TemporaryDataHome.h"

#include "editor/ManualLocator.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

// The installed manual is found beside the installation the plug-in runs from (the
// prefix that holds its lib or bin folder), then in the system's usual places.
TEST (ManualLocator, TheManualIsFoundBesideTheInstallationItRunsFrom)
{
    TemporaryDataHome home;
    const auto prefix = home.folder.getChildFile ("opt/emberlune");
    const auto page = prefix.getChildFile ("share/doc/emberlune/manual/index.html");
    for (const auto* module : { "lib/vst3/Emberlune.vst3/Contents/x86_64-linux/Emberlune.so", "lib/lv2/Emberlune.lv2/libEmberlune.so",
                                "bin/emberlune" })
    {
        const auto candidates = ManualLocator::candidates (prefix.getChildFile (module));
        ASSERT_FALSE (candidates.isEmpty());
        EXPECT_EQ (candidates.getFirst(), page) << module;
        EXPECT_TRUE (candidates.contains (juce::File ("/usr/share/doc/emberlune/manual/index.html"))) << module;
    }

    ASSERT_TRUE (page.getParentDirectory().createDirectory());
    ASSERT_TRUE (page.replaceWithText ("<html></html>"));
    EXPECT_EQ (ManualLocator::find (prefix.getChildFile ("bin/emberlune")), page);
}
