#include "FramePacer.h"

#include <utility>

FramePacer::FramePacer (double framesPerSecond, std::function<void()> onFrame)
    : interval (1000.0 / framesPerSecond), frame (std::move (onFrame))
{
}

bool FramePacer::blank (double nowMs)
{
    // Half the time since the last blank: a frame due before the next blank's midpoint
    // is nearer this blank than the next.
    const auto halfPeriod = started ? 0.5 * (nowMs - lastBlank) : 0.0;
    lastBlank = nowMs;

    if (! started || nowMs - nextDue > interval)
        nextDue = nowMs;
    started = true;

    if (nowMs + halfPeriod < nextDue)
        return false;

    // The next frame is due one interval after this one was, not after now: the frames
    // keep the rate on average whichever blanks they fall on.
    nextDue += interval;
    if (frame != nullptr)
        frame();
    return true;
}
