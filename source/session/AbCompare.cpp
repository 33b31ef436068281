#include "AbCompare.h"

AbCompare::AbCompare (juce::AudioProcessor& processorToUse, EditHistory& historyToUse)
    : processor (processorToUse), history (historyToUse)
{
}

std::vector<float> AbCompare::currentValues() const
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

bool AbCompare::slotsDiffer() const
{
    return stored.has_value() && *stored != currentValues();
}

void AbCompare::exchange()
{
    const auto kept = currentValues();
    const auto target = stored.value_or (kept);
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size() && (size_t) i < target.size(); ++i)
        if (parameters[i]->getValue() != target[(size_t) i])
            EditHistory::setAsGesture (*parameters[i], target[(size_t) i]);

    stored = kept;
    shown = getOtherSlot();
}

void AbCompare::switchSlots()
{
    if (history.isGestureOpen())
        return;

    // Undoing a switch is switching back, and redoing it switching again: either way the
    // settings on show go to their slot and the other slot's come out.
    history.beginStep ("Switch to " + nameOf (getOtherSlot()));
    exchange();
    history.endStep ([this] (bool) { exchange(); });
}

void AbCompare::copyShownToOther()
{
    stored = currentValues();
}
