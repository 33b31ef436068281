#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** A host's transport as a plug-in sees it through its play head: playing or stopped,
    at a timeline position in samples that moves on by every block processed while it
    plays. */
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;
    juce::int64 position = 0;
    double sampleRate = 48000.0;
    /** The song's tempo, when the host tells one. */
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        return info;
    }

    /** Runs the buffer through the processor (ours or a hosted one) in blocks, advancing
        the position after each block while the transport plays. */
    template <typename Processor>
    void render (Processor& processor, juce::AudioBuffer<float>& audio, int block)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += block)
        {
            const auto n = std::min (block, audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
            processor.processBlock (view, midi);

            if (playing)
                position += n;
        }
    }
};

/** What a host does before an export: it streams `earlier` while stopped, then silence
    for `idleSeconds`, then plays `audio` from the timeline position given. Prepares the
    plug-in (loaded with the settings wanted) and returns what it made of `audio`. */
template <typename Processor>
juce::AudioBuffer<float> renderAfterIdling (Processor& plugin, juce::AudioBuffer<float> earlier, double idleSeconds,
                                            juce::AudioBuffer<float> audio, juce::int64 position,
                                            double rate = 48000.0, int block = 512)
{
    TimelinePlayHead head;
    head.sampleRate = rate;
    plugin.setPlayHead (&head);
    plugin.prepareToPlay (rate, block);

    head.render (plugin, earlier, block);
    juce::AudioBuffer<float> idle (2, (int) (idleSeconds * rate));
    idle.clear();
    head.render (plugin, idle, block);

    head.playing = true;
    head.position = position;
    head.render (plugin, audio, block);

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return audio;
}
