#pragma once

// What the preset tests share: a fresh preset folder of each test's own, with a store
// reading it, and settings to save.

#include "TestHelpers.h"

#include "presets/PresetFileFormat.h"
#include "presets/UserPresetStore.h"
#include "processor/ParamIDs.h"

#include <gtest/gtest.h>

#include <vector>

namespace preset_testing
{
using namespace testing_helpers;
using Outcome = UserPresetStore::Outcome;

struct PresetFolder : ::testing::Test
{
    // Named for this test alone: test programs run side by side, and two that picked the
    // same free name at once would make, and delete, one folder between them.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("emberlune-presets-" + juce::Uuid().toString(), {}, false);
    UserPresetStore store { folder };

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name + PresetFileFormat::fileExtension);
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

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
inline std::vector<float> snapshot (EmberluneAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** A setting unlike any factory preset's, on every parameter's interval. */
inline void setUnusualSound (EmberluneAudioProcessor& p)
{
    const std::pair<const char*, float> sound[] { { ParamIDs::decay, 3.37f }, { ParamIDs::predelay, 47.3f },
                                                 { ParamIDs::damping, 61.25f }, { ParamIDs::diffusion, 58.5f },
                                                 { ParamIDs::modDepth, 33.0f }, { ParamIDs::modRate, 1.23f },
                                                 { ParamIDs::lowCut, 177.0f }, { ParamIDs::highCut, 8123.0f },
                                                 { ParamIDs::duckDepth, 17.25f }, { ParamIDs::duckThreshold, -22.5f },
                                                 { ParamIDs::duckAttack, 7.3f }, { ParamIDs::duckRelease, 612.0f } };
    for (const auto& [id, value] : sound)
        setParam (p, id, value);
}

/** A good preset file: the settings of "Dark Hall". */
inline const juce::String validText = R"({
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
} // namespace preset_testing
