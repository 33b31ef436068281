#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host hears of a plug-in's parameters: gesture starts and ends, and value
    changes, as "begin mix", "set mix" and "end mix". Parameters go by their IDs for our
    own processor, or by their names for a plug-in loaded through a host's hosting,
    whose parameters carry no IDs of ours. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    enum class Naming { byId, byName };

    explicit GestureRecorder (juce::AudioProcessor& p, Naming namingToUse = Naming::byId)
        : processor (p), naming (namingToUse)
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
        events.add ("set " + nameOf (index));
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "begin " : "end ") + nameOf (index));
    }

    juce::String nameOf (int index) const
    {
        auto* param = processor.getParameters()[index];
        if (naming == Naming::byId)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                return ranged->getParameterID();
        return param->getName (64);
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
    bool isOneGestureOn (const juce::String& name) const
    {
        return events.size() >= 3 && events[0] == "begin " + name && events[events.size() - 1] == "end " + name
            && count ("begin " + name) == 1 && count ("end " + name) == 1 && count ("set " + name) == events.size() - 2;
    }

    /** The events as a failure message shows them. */
    juce::String heard() const
    {
        return events.isEmpty() ? juce::String ("nothing") : events.joinIntoString (", ");
    }

    juce::AudioProcessor& processor;
    const Naming naming;
    juce::StringArray events;
};
