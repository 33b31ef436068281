#pragma once

#include <functional>

/** Calls back at a steady rate in step with the screen: on the vertical blank nearest
    each frame's due time. A display driven so moves at its rate, as even as the screen's
    refresh allows, without a timer of its own waking the message thread between the
    screen's frames. On a screen slower than the rate it calls back on every blank; after
    a pause (a hidden window, a stalled machine) it starts again at once rather than
    catching up. Paced only by the times it is handed, so it runs without a screen too. */
class FramePacer
{
public:
    FramePacer (double framesPerSecond, std::function<void()> onFrame);

    /** A vertical blank at `nowMs` (milliseconds, from any fixed origin). Calls the frame
        if one is due by the nearest blank; returns whether it did. */
    bool blank (double nowMs);

private:
    double interval;
    std::function<void()> frame;
    double nextDue = 0.0, lastBlank = 0.0;
    bool started = false;
};
