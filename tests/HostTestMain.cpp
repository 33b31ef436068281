#include "TestFonts.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Value-tree state, timers and graphics need JUCE's message machinery.
int main (int argc, char** argv)
{
    // The plug-in's editor draws text in the fonts the tests chose.
    testing_helpers::useChosenFonts();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
