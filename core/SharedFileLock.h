#pragma once
// Makes the save of a file that every instance shares (the data folder's bank,
// settings and map) one step among all of them, in this process and in every
// other: the holder reads the file, merges its own changes and renames the new
// copy over it before the next instance's save reads it (core/USER-FILES.md).
//
// Two layers, both always taken: a gate per file inside the process, and the
// system's lock on a lock file beside the file for other processes (flock on
// Linux, LockFileEx on Windows; both end with a process that dies). The lock
// file is "." + the file's name + ".lock" in the same folder; it stays there,
// empty: removing it could let two savers lock two different files.
// Not for the audio thread.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class SharedFileLock
{
public:
    /** Waits until no other save of `file` runs, for at most `waitLimitMs`.
        When the lock cannot be had by then (a process hangs while holding it)
        or cannot be made (the folder cannot hold the lock file, or something
        other than a regular file lies at its path: opening it never waits,
        and a missing lock file is made only at its own path, never through a
        link that points nowhere), the object holds nothing and the caller
        saves without it, as it would alone. A folder that another process
        makes at the same moment is no failure: the lock is taken there. */
    explicit SharedFileLock(const juce::File& file, int waitLimitMs = waitLimitMsDefault.load());
    ~SharedFileLock();

    /** True when this object holds both layers. */
    bool isHeld() const noexcept { return inProcessHeld && systemLockHeld; }

    /** Where the lock file of `file` lives. */
    static juce::File lockFileFor(const juce::File& file);

    /** How long a save waits for another instance's save of the same file. */
    static std::atomic<int> waitLimitMsDefault;
    static constexpr int waitLimitMs = 5000;

    /** Called (when set) as a save finds the system's lock held by another
        process and begins to wait for it: tests use it to act at that moment. */
    static std::atomic<void (*)()> systemLockBusyHookForTesting;

private:
    /** The in-process layer: one per lock file, shared by every instance of
        this process, taken with a deadline. */
    class ProcessGate
    {
    public:
        bool enter(std::chrono::steady_clock::time_point deadline);
        void leave();

    private:
        std::mutex mutex;
        std::condition_variable left;
        bool taken = false;
    };
    static std::shared_ptr<ProcessGate> gateFor(const juce::File& lockFile);

    bool takeSystemLock(const juce::File& lockFile, std::chrono::steady_clock::time_point deadline);

    std::shared_ptr<ProcessGate> inProcess;
    bool inProcessHeld = false;
    bool systemLockHeld = false;
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE(SharedFileLock)
};
