#pragma once

#include <juce_events/juce_events.h>

// One step of JUCE's message loop on this platform. The plug-in's code is built without
// modal loops, so runDispatchLoopUntil is not there to call; JUCE 8 moved the step into
// its detail namespace.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

namespace test_loop
{
/** Runs the message loop for a while: window events, async calls, timers. */
inline void pump (int ms)
{
   #if JUCE_MAJOR_VERSION >= 8
    using juce::detail::dispatchNextMessageOnSystemQueue;
   #else
    using juce::dispatchNextMessageOnSystemQueue;
   #endif

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        if (! dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace test_loop
