#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The file system steps the user's presets are kept with, each one whole or not at all:
    a crash, a full disk or a power cut at any moment leaves either the old file or the
    new one, never a part of either. Message thread only. */
class FileOperations
{
public:
    /** Nothing when the step was done; otherwise why not, in the system's words (empty
        when the system gave none). */
    using Problem = std::optional<juce::String>;

    /** Makes the folder, and those it is in, where it does not exist yet. */
    [[nodiscard]] static Problem createFolder (const juce::File& folder);

    /** Puts the text in the file, replacing what was there in one step: the text goes to
        a hidden file beside it (".NAME.saving"), reaches the disk, and is then renamed
        over the file. Nothing of a failed write is left behind. */
    [[nodiscard]] static Problem writeReplacing (const juce::File& target, const juce::String& text);

    /** Moves a file as it is, unread, replacing any at the target, in one step. */
    [[nodiscard]] static Problem move (const juce::File& source, const juce::File& target);

    /** True when the system finds two files, not one under two names (on a file system
        that does not tell letter cases apart, "plate" and "Plate" are one); false when it
        finds one, or cannot tell. */
    static bool areDistinctFiles (const juce::File& a, const juce::File& b);

    /** True for a plain file, not for a folder, a pipe (whose opening would block) or a
        device (a link to /dev/zero never ends). */
    static bool isRegularFile (const juce::File& file);
};
