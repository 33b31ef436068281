#pragma once

#include <cstddef>

/** Counts heap allocations made by the current thread while a scope is alive:
    every form of operator new, and on glibc malloc, calloc and realloc too, since
    parts of JUCE allocate with malloc directly. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    std::size_t count() const noexcept;

    /** False in builds where malloc cannot be intercepted (sanitizers install their
        own); operator new is always counted. */
    static bool countsMalloc() noexcept;

    /** False where nothing can be counted (under ThreadSanitizer); tests that count
        skip themselves there rather than pass on a count of zero. */
    static bool available() noexcept;
};
