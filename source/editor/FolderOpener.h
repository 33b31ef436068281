#pragma once

#include <juce_core/juce_core.h>

/** Shows a folder in the system's file manager, or a document (the manual) in the
    program the system opens it with. */
namespace FolderOpener
{
/** The command that opens the folder on Linux: the desktop's opener with the folder's
    path as its one argument, run directly, never through a shell, so that no character
    of the path can change what runs. */
juce::StringArray commandFor (const juce::File& folder);

/** Starts the file manager on the folder and returns at once; false when it could not
    be started. */
bool open (const juce::File& folder);
} // namespace FolderOpener
