#include "AudioThreadHooks.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace zvtest
{
namespace
{
thread_local bool onAudioThread = false;
}

AudioThreadCounters& audioThreadCounters()
{
    static AudioThreadCounters counters;
    return counters;
}

AudioThreadScope::AudioThreadScope() { onAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { onAudioThread = false; }

static void countAllocation()
{
    if (onAudioThread)
        audioThreadCounters().allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace zvtest

// Replaced allocation functions: count, then allocate as usual.
void* operator new(std::size_t size)
{
    zvtest::countAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    zvtest::countAllocation();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept
{
    if (p != nullptr)
        zvtest::countAllocation(); // freeing on the audio thread is as bad as allocating
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// pthread_mutex_lock, interposed: a lock that is free is taken at once; one that
// another thread holds would make the audio thread wait, and is counted.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using LockFn = int (*)(pthread_mutex_t*);
    static LockFn realLock = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (zvtest::onAudioThread)
    {
        zvtest::audioThreadCounters().locksTaken.fetch_add(1, std::memory_order_relaxed);
        if (pthread_mutex_trylock(mutex) == 0)
            return 0;
        zvtest::audioThreadCounters().lockWaits.fetch_add(1, std::memory_order_relaxed);
    }
    return realLock(mutex);
}
