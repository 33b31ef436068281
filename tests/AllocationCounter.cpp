/*
 * Replaces the global operator new and delete, and on glibc malloc, calloc and realloc, so that
 * allocations pass through a counter. Two thread-local variables hold the state: how many scopes
 * are open on this thread, and the total since the outermost one opened. The macros settle at
 * compile time which layer counts, so that the two don't both count one request.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define EMBERLUNE_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Nested rather than joined with &&, because a compiler without __has_feature could not parse
  // the call.
  #define EMBERLUNE_SANITIZED 1
 #endif
#endif

// ThreadSanitizer's runtime owns operator new and delete; nothing can be counted there.
#if defined(__SANITIZE_THREAD__)
 #define EMBERLUNE_COUNT_NEW 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define EMBERLUNE_COUNT_NEW 0
 #endif
#endif
#ifndef EMBERLUNE_COUNT_NEW
 // Still undefined means no ThreadSanitizer was found; AddressSanitizer builds get here and count
 // operator new.
 #define EMBERLUNE_COUNT_NEW 1
#endif

#if defined(__GLIBC__) && ! defined(EMBERLUNE_SANITIZED)
 #define EMBERLUNE_COUNT_MALLOC 1
#else
 #define EMBERLUNE_COUNT_MALLOC 0
#endif

namespace
{
thread_local int activeScopes = 0;
thread_local std::size_t allocations = 0;

// Runs inside malloc itself, so anything here that allocated would recurse.
inline void noteAllocation() noexcept
{
    if (activeScopes > 0)
        ++allocations;
}

// When malloc itself is intercepted it does the counting, so each allocation counts once.
void* allocateOrThrow (std::size_t size)
{
   #if ! EMBERLUNE_COUNT_MALLOC
    noteAllocation();
   #endif

    // A request for 0 bytes asks for 1, since malloc (0) may return null, which would be taken for
    // a failure.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    // Counted in every configuration, as posix_memalign is not among the functions intercepted
    // below.
    noteAllocation();
    void* p = nullptr;

    if (posix_memalign (&p, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}
} // namespace

#if EMBERLUNE_COUNT_MALLOC
extern "C"
{
// The glibc entry points behind the public names; calling malloc from its own replacement would
// never end. free stays as it is, since the memory still comes from glibc.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    // Each call counts once, even one that shrinks a block or leaves it in place.
    noteAllocation();
    return __libc_realloc (p, size);
}
}
#endif

AllocationCounter::AllocationCounter() noexcept
{
    // Only the outermost scope resets the total. A scope opened inside another after 3 allocations
    // reads 5 once 2 more are made.
    if (activeScopes++ == 0)
        allocations = 0;
}

AllocationCounter::~AllocationCounter()
{
    --activeScopes;
}

std::size_t AllocationCounter::count() const noexcept
{
    return allocations;
}

bool AllocationCounter::countsMalloc() noexcept
{
    return EMBERLUNE_COUNT_MALLOC != 0;
}

bool AllocationCounter::available() noexcept
{
    return EMBERLUNE_COUNT_NEW != 0;
}

#if EMBERLUNE_COUNT_NEW
void* operator new (std::size_t size)                                        { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                      { return allocateOrThrow (size); }
// Turns the bad_alloc into the null pointer that nothrow callers test for.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept       { try { return allocateOrThrow (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept     { try { return allocateOrThrow (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                   { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                 { return allocateAlignedOrThrow (size, a); }

// One free serves every form, because blocks from malloc and posix_memalign are both released by
// it; size and alignment can be ignored.
void operator delete (void* p) noexcept                                     { std::free (p); }
void operator delete[] (void* p) noexcept                                   { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                        { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                      { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                 { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept      { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept    { std::free (p); }
#endif
