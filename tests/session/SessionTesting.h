#pragma once

// What the session's tests share: the parameters as a list of values, and what the host
// heard of an edit.

#include "EditorFixture.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>

namespace session_testing
{
using namespace editor_testing;
using namespace testing_helpers;

inline std::vector<float> snapshot (EmberluneAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** True when the host heard exactly one gesture (begin, changes, end, in that order)
    on each of the named parameters and nothing on any other. */
inline ::testing::AssertionResult oneGestureEach (const GestureRecorder& host, const juce::StringArray& names)
{
    std::map<juce::String, int> state; // 0 before, 1 inside, 2 after
    for (const auto& e : host.events)
    {
        const auto kind = e.upToFirstOccurrenceOf (" ", false, false);
        const auto name = e.fromFirstOccurrenceOf (" ", false, false);
        if (! names.contains (name))
            return ::testing::AssertionFailure() << "heard " << e << " in " << host.heard();

        auto& s = state[name];
        const auto ok = (kind == "begin" && s == 0) || (kind == "set" && s == 1) || (kind == "end" && s == 1);
        if (! ok)
            return ::testing::AssertionFailure() << "out of turn: " << e << " in " << host.heard();
        s = kind == "begin" ? 1 : kind == "end" ? 2 : s;
    }

    for (const auto& name : names)
        if (state[name] != 2)
            return ::testing::AssertionFailure() << "no whole gesture on " << name << " in " << host.heard();

    return ::testing::AssertionSuccess();
}

/** The IDs of the parameters whose values differ between two snapshots. */
inline juce::StringArray changed (EmberluneAudioProcessor& p, const std::vector<float>& a, const std::vector<float>& b)
{
    juce::StringArray ids;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            ids.add (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[(int) i])->getParameterID());
    return ids;
}

/** Sets a parameter as host automation does: no gesture. */
inline void automate (EmberluneAudioProcessor& p, const char* id, float plain)
{
    setParam (p, id, plain);
}

struct EditedEditor
{
    EditedEditor() { e = openEditor (p); }

    EmberluneAudioProcessor p;
    std::unique_ptr<Editor> e;
};
} // namespace session_testing
