#include "FrameClock.h"

#include <utility>

#if JUCE_LINUX || JUCE_BSD
FrameClock::FrameClock (juce::Component& owner, double framesPerSecond, std::function<void()> onFrame)
    : component (owner), frame (std::move (onFrame))
{
    ticker.startTimer (juce::jmax (1, juce::roundToInt (1000.0 / framesPerSecond)));
}

FrameClock::~FrameClock()
{
    ticker.stopTimer();
}

void FrameClock::Ticker::timerCallback()
{
    // Out of a window there is nothing to show: the frames come, as the blanks would,
    // only once the component is on the desktop.
    if (clock.component.getPeer() != nullptr && clock.frame != nullptr)
        clock.frame();
}

void FrameClock::showNow (juce::Component& c)
{
    if (auto* peer = c.getPeer())
        peer->performAnyPendingRepaintsNow();
}
#else
FrameClock::FrameClock (juce::Component& owner, double framesPerSecond, std::function<void()> onFrame)
    : component (owner),
      frame (std::move (onFrame)),
      pacer (framesPerSecond, [this] { if (frame != nullptr) frame(); }),
      blank (&owner, [this] { pacer.blank (juce::Time::getMillisecondCounterHiRes()); })
{
}

FrameClock::~FrameClock() = default;

void FrameClock::showNow (juce::Component&)
{
}
#endif
