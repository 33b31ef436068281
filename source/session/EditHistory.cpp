/*
 * Turns parameter gestures into undoable steps and plays them back. A gesture's begin stores the
 * parameter's value and its end makes a change, which either joins the step being gathered or
 * becomes a step by itself. New steps go on the undo list and empty the redo list; undo and redo
 * move a step between the two. Playing back sends gestures too, so a flag keeps them from being
 * recorded. Each beginStep needs its endStep, since undo and redo refuse to run in between.
 */
#include "EditHistory.h"

#include <algorithm>

EditHistory::EditHistory (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
{
    const auto& parameters = processor.getParameters();
    openGestures.resize ((size_t) parameters.size());

    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    // The processor must still exist here, so it has to outlive the history.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditHistory::setAsGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void EditHistory::beginStep (const juce::String& name)
{
    // Only the outermost call starts a fresh step; a nested one just raises the depth, and its
    // name is dropped.
    if (stepDepth++ == 0)
        pendingStep = Step { name, {}, {} };
}

bool EditHistory::isGestureOpen() const noexcept
{
    return std::any_of (openGestures.begin(), openGestures.end(), [] (const OpenGesture& g) { return g.depth > 0; });
}

void EditHistory::endStep (std::function<void (bool undo)> replayAction)
{
    jassert (stepDepth > 0);
    if (stepDepth == 0)
        return;

    if (--stepDepth > 0)
    {
        // An inner step's replay goes with the outer step, so that undo still does all
        // of it; one replay per step is all this history keeps.
        jassert (replayAction == nullptr || pendingStep.replay == nullptr);
        if (replayAction != nullptr && pendingStep.replay == nullptr)
            pendingStep.replay = std::move (replayAction);
        return;
    }

    auto step = std::move (pendingStep);
    pendingStep = {};
    if (replayAction != nullptr)
        step.replay = std::move (replayAction);

    if (! step.changes.empty() || step.replay != nullptr)
        push (std::move (step));
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Gestures come from the plug-in's own code, which runs on the message thread.
    if (replaying || parameterIndex < 0 || (size_t) parameterIndex >= openGestures.size())
        return;

    auto* parameter = processor.getParameters()[parameterIndex];
    auto& open = openGestures[(size_t) parameterIndex];

    if (gestureIsStarting)
    {
        // Only the first begin stores the value: a drag from 0.2 through 0.5 to 0.7 is recorded,
        // when it ends, as 0.2 to 0.7.
        if (open.depth++ == 0)
            open.before = parameter->getValue();
        return;
    }

    // An end without a begin: a gesture that began before the history listened.
    if (open.depth == 0 || --open.depth > 0)
        return;

    const Change change { parameterIndex, open.before, parameter->getValue() };

    if (stepDepth > 0)
    {
        addChange (pendingStep.changes, change);
        return;
    }

    if (change.before != change.after)
        push (Step { parameter->getName (64), { change }, {} });
}

void EditHistory::addChange (std::vector<Change>& changes, const Change& change)
{
    // A parameter changed twice in one step keeps its first "before" and last "after".
    for (auto it = changes.begin(); it != changes.end(); ++it)
    {
        if (it->parameterIndex == change.parameterIndex)
        {
            it->after = change.after;
            // Moves from 0.2 to 0.5 and back to 0.2 cancel out, so the entry goes. Erasing
            // invalidates the iterator, hence the return straight after.
            if (it->before == it->after)
                changes.erase (it);
            return;
        }
    }

    if (change.before != change.after)
        changes.push_back (change);
}

void EditHistory::push (Step step)
{
    redoSteps.clear();
    undoSteps.push_back (std::move (step));

    // move needs no such limit: it only shifts steps between the lists, so their total does not
    // grow there.
    if (undoSteps.size() > maxSteps)
        undoSteps.erase (undoSteps.begin());

    changed();
}

void EditHistory::replay (Step& step, bool undo)
{
    // setAsGesture reaches parameterGestureChanged through the listeners. Without the flag these
    // gestures would become new steps, and push would clear the redo list.
    const juce::ScopedValueSetter<bool> guard (replaying, true);

    if (step.replay != nullptr)
    {
        step.replay (undo);
        return;
    }

    const auto& parameters = processor.getParameters();

    const auto apply = [&] (const Change& change)
    {
        if (auto* parameter = parameters[change.parameterIndex])
            setAsGesture (*parameter, undo ? change.before : change.after);
    };

    if (undo)
        std::for_each (step.changes.rbegin(), step.changes.rend(), apply);
    else
        std::for_each (step.changes.begin(), step.changes.end(), apply);
}

bool EditHistory::move (std::vector<Step>& from, std::vector<Step>& to, bool undo)
{
    if (from.empty() || stepDepth > 0 || isGestureOpen())
        return false;

    // The step is held here, in neither list, while it replays; onChange runs once both lists are
    // up to date.
    auto step = std::move (from.back());
    from.pop_back();
    replay (step, undo);
    to.push_back (std::move (step));
    changed();
    return true;
}

bool EditHistory::undo()
{
    return move (undoSteps, redoSteps, true);
}

bool EditHistory::redo()
{
    return move (redoSteps, undoSteps, false);
}

void EditHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
    changed();
}
