#pragma once

#include "EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

/** Two settings slots, A and B, to compare. The slot shown is the one the parameters
    hold; the other is kept here. Switching keeps the shown settings in their slot and
    sets every parameter (the mix and the ducking switch too) to the other's, as one
    step of the edit history. The slots live as long as the plug-in instance and are
    never saved: the host's saved state stays the parameters alone. Message thread only. */
class AbCompare
{
public:
    enum class Slot { a, b };

    AbCompare (juce::AudioProcessor& processorToUse, EditHistory& historyToUse);

    Slot getShownSlot() const noexcept { return shown; }
    static juce::String nameOf (Slot slot) { return slot == Slot::a ? "A" : "B"; }
    Slot getOtherSlot() const noexcept { return shown == Slot::a ? Slot::b : Slot::a; }

    /** Shows the other slot, as one undoable step. The first switch finds the other
        slot as a copy of the shown one, so nothing changes until the two differ. Does
        nothing while a knob is held. */
    void switchSlots();
    /** Copies the shown settings into the other slot. Changes no parameter. */
    void copyShownToOther();

    /** True when the other slot holds settings different from the parameters. */
    bool slotsDiffer() const;

private:
    std::vector<float> currentValues() const;
    /** Keeps the parameters in the shown slot and sets them to the other's, each that
        differs through its own gesture. */
    void exchange();

    juce::AudioProcessor& processor;
    EditHistory& history;
    Slot shown = Slot::a;
    // The other slot's normalised values, in the processor's parameter order; empty
    // until first needed.
    std::optional<std::vector<float>> stored;
};
