#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Shows a folder in the system's file manager, or a document (the manual) in the
    program the system opens it with. */
namespace FolderOpener
{
/** The command that opens the folder on Linux: the desktop's opener with the folder's
    path as its one argument, run directly, never through a shell, so that no character
    of the path can change what runs. */
juce::StringArray commandFor (const juce::File& folder);

/** An opener that was started, watched for a few seconds: the desktop's opener may start
    and then find nothing to show the path with (xdg-open ends with a failure status
    then), which the user would otherwise never hear of. Ends the watch when it goes. */
class Started : private juce::Timer
{
public:
    /** `failed` is called on the message thread if the opener ends in failure while it
        is watched. `resultPipe` is the pipe its watcher reports on, or -1. */
    Started (int resultPipe, std::function<void()> failed);
    ~Started() override;

    /** How long an opener is watched: one still running by then is showing the path. */
    static constexpr int watchMs = 8000;

private:
    void timerCallback() override;
    void finish();

    int pipe = -1;
    int elapsedMs = 0;
    std::function<void()> onFailure;

    JUCE_DECLARE_NON_COPYABLE (Started)
};

/** Starts the file manager on the folder and returns at once; nullptr when it could not
    be started. Keep what it returns for `failed` to be told of a failure later. */
std::unique_ptr<Started> open (const juce::File& folder, std::function<void()> failed = {});
} // namespace FolderOpener
