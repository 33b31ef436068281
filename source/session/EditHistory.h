#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Undo and redo for the edits made in the editor. It learns of an edit from the
    gestures the plug-in itself sends the host: a knob drag, a typed value, a reset or a
    click on the switch is one gesture, and becomes one step. Edits that change several
    parameters (a preset, an A/B switch) are grouped into one step by the caller. Host
    automation sends no gestures, so it is never recorded. Message thread only. */
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    /** The history keeps at least this many steps; older ones are forgotten. */
    static constexpr size_t maxSteps = 100;

    explicit EditHistory (juce::AudioProcessor& processorToWatch);
    ~EditHistory() override;

    struct Change
    {
        int parameterIndex;
        float before, after; // normalised values
    };

    struct Step
    {
        juce::String name;
        std::vector<Change> changes;
        /** When set, undo and redo run this (with true for undo) instead of setting the
            changes' values: for edits that change more than parameters. */
        std::function<void (bool undo)> replay;
    };

    /** Gathers every gesture from here to the matching `endStep` into one step. Steps
        may nest; the outermost one names the step. */
    void beginStep (const juce::String& name);
    /** Closes a step. A step that changed nothing is dropped, unless it has a replay. */
    void endStep (std::function<void (bool undo)> replay = {});

    bool canUndo() const noexcept { return ! undoSteps.empty(); }
    bool canRedo() const noexcept { return ! redoSteps.empty(); }
    juce::String getUndoName() const { return canUndo() ? undoSteps.back().name : juce::String(); }
    juce::String getRedoName() const { return canRedo() ? redoSteps.back().name : juce::String(); }
    size_t getNumUndoSteps() const noexcept { return undoSteps.size(); }

    /** Each parameter the step changed goes back through its own gesture. */
    bool undo();
    bool redo();

    void clear();

    /** Called whenever a step is added, undone or redone, or the history cleared: for
        the editor's undo and redo buttons. Message thread. */
    std::function<void()> onChange;

    /** True while a gesture of the editor's own is under way (a knob held by the mouse):
        an undo, redo or multi-parameter edit waits until it ends, so that the host never
        hears a gesture begin inside another on the same parameter. */
    bool isGestureOpen() const noexcept;

    /** True while an undo or redo sets the parameters; their gestures are not edits. */
    bool isReplaying() const noexcept { return replaying; }

    /** Sets a parameter as one gesture, unrecorded; for replays. */
    static void setAsGesture (juce::AudioProcessorParameter& parameter, float normalisedValue);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void addChange (std::vector<Change>& changes, const Change& change);
    void push (Step step);
    void replay (Step& step, bool undo);
    /** Takes the last step of one list, replays it, and puts it on the other. */
    bool move (std::vector<Step>& from, std::vector<Step>& to, bool undo);
    void changed() { if (onChange != nullptr) onChange(); }

    juce::AudioProcessor& processor;
    std::vector<Step> undoSteps, redoSteps;

    // Gestures in progress: the value each parameter had when its gesture began.
    struct OpenGesture
    {
        int depth = 0;
        float before = 0.0f;
    };
    std::vector<OpenGesture> openGestures;

    int stepDepth = 0;
    Step pendingStep;
    bool replaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
