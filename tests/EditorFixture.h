#pragma once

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
    editor.release();
    return std::unique_ptr<Editor> (typed);
}

inline KnobSlider& knobFor (Editor&, const juce::String& caption, const Editor::KnobGroup& group)
{
    for (auto& k : group)
        if (k->caption.getText() == caption)
            return k->slider;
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

/** What a host hears of the parameters: gesture starts and ends, and value changes,
    as "begin mix", "end mix" and "set mix". */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (EmberluneAudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        events.add ("set " + idOf (index));
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "begin " : "end ") + idOf (index));
    }

    juce::String idOf (int index) const
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return param->getParameterID();
        return juce::String (index);
    }

    int count (const juce::String& event) const
    {
        int n = 0;
        for (auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }

    /** True when the events are one gesture on one parameter: a begin, at least one
        change, and an end, with nothing else. */
    bool isOneGestureOn (const juce::String& id) const
    {
        return events.size() >= 3 && events[0] == "begin " + id && events[events.size() - 1] == "end " + id
            && count ("begin " + id) == 1 && count ("end " + id) == 1 && count ("set " + id) == events.size() - 2;
    }

    EmberluneAudioProcessor& processor;
    juce::StringArray events;
};
} // namespace editor_testing
