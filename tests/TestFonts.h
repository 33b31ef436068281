#pragma once

#include <cstdlib>

namespace testing_helpers
{
/** Makes JUCE draw text in the fonts the tests chose, not in whatever the machine has
    installed: a test that lays out, renders or compares text gives the same result on
    every machine. The folder is the build's DejaVu Sans, or the one that
    EMBERLUNE_TEST_FONT_DIR names (the text-fit check tries each face a user's machine
    may give the editor). JUCE reads JUCE_FONT_PATH once, when it first needs a font,
    so this comes first in a test program's main. Linux only: elsewhere JUCE asks the
    system for its fonts. */
inline void useChosenFonts()
{
   #if defined(__linux__) && defined(EMBERLUNE_PINNED_FONT_DIR)
    const char* chosen = std::getenv ("EMBERLUNE_TEST_FONT_DIR");
    setenv ("JUCE_FONT_PATH", chosen != nullptr && *chosen != 0 ? chosen : EMBERLUNE_PINNED_FONT_DIR, 1);
   #endif
}
} // namespace testing_helpers
