#pragma once
// Counters for what the audio thread must never do. The test binary replaces the
// global allocation functions and pthread_mutex_lock; while a thread has marked
// itself as the audio thread, every allocation and every lock that would have to
// wait for another thread is counted.
#include <atomic>

namespace zvtest
{
struct AudioThreadCounters
{
    std::atomic<long> allocations { 0 };
    std::atomic<long> lockWaits { 0 };
    std::atomic<long> locksTaken { 0 };
};

AudioThreadCounters& audioThreadCounters();

/** Marks the calling thread as the audio thread for the scope's lifetime. */
struct AudioThreadScope
{
    AudioThreadScope();
    ~AudioThreadScope();
};
} // namespace zvtest
