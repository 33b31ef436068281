/*
 * Opens the real editor for tests and finds its controls by caption, child type or group. The knob
 * references and pointers handed out point into the editor, so it must outlive them.
 */
#pragma once

#include "GestureRecorder.h"

#include "editor/EmberluneAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editor_testing
{
using Editor = EmberluneAudioProcessorEditor;

/** Builds an editor for a processor, as the host does through createEditor. */
inline std::unique_ptr<Editor> openEditor (EmberluneAudioProcessor& p)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto* typed = dynamic_cast<Editor*> (editor.get());
    EXPECT_NE (typed, nullptr);
    // Ownership moves from the base pointer to the typed one; without the release both would
    // delete the same editor.
    editor.release();
    return std::unique_ptr<Editor> (typed);
}

inline KnobSlider& knobFor (Editor&, const juce::String& caption, const Editor::KnobGroup& group)
{
    for (auto& k : group)
        if (k->caption.getText() == caption)
            return k->slider;
    // An unknown caption fails the test without stopping it, and the group's first knob is
    // returned because a reference needs an object; the group must not be empty.
    ADD_FAILURE() << "no knob " << caption;
    return group.front()->slider;
}

inline juce::Label* valueBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** Every knob, in the order the editor makes them. */
inline std::vector<KnobSlider*> allKnobs (Editor& e)
{
    std::vector<KnobSlider*> knobs;
    for (auto* group : { &e.getReverbKnobs(), &e.getModulationKnobs(), &e.getToneKnobs(), &e.getDuckingKnobs() })
        for (auto& k : *group)
            knobs.push_back (&k->slider);
    return knobs;
}

using ::GestureRecorder;
} // namespace editor_testing
