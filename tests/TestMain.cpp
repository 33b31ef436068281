#include "TemporaryDataHome.h"
#include "TestFonts.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Value-tree state, timers and graphics need JUCE's message machinery. Every processor
// the tests make keeps its user presets in a folder of the run's own, never in the
// folder of the user running them. Text is drawn in the fonts the tests chose.
int main (int argc, char** argv)
{
    testing_helpers::useChosenFonts();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    testing_helpers::TemporaryDataHome dataHome;
    return RUN_ALL_TESTS();
}
