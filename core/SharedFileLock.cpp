#include "SharedFileLock.h"

#include "SafeFileWriter.h"

#include <map>
#include <string>
#include <thread>

#if JUCE_WINDOWS
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

std::atomic<int> SharedFileLock::waitLimitMsDefault { SharedFileLock::waitLimitMs };
std::atomic<void (*)()> SharedFileLock::systemLockBusyHookForTesting { nullptr };

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto pollInterval = std::chrono::milliseconds(2); // another process's lock is asked for again this often

bool pastDeadline(Clock::time_point deadline) { return Clock::now() >= deadline; }

enum class LockAttempt { taken, busy, refused };

/** Asks for the system's lock with `attempt` until it is taken or refused,
    again every pollInterval while another holder has it, up to the deadline. */
template <typename Attempt>
bool pollForSystemLock(Clock::time_point deadline, Attempt&& attempt)
{
    for (bool waiting = false;;)
    {
        const auto result = attempt();
        if (result != LockAttempt::busy)
            return result == LockAttempt::taken;
        if (pastDeadline(deadline))
            return false;
        if (!waiting)
        {
            waiting = true;
            if (const auto hook = SharedFileLock::systemLockBusyHookForTesting.load())
                hook();
        }
        std::this_thread::sleep_for(pollInterval);
    }
}
} // namespace

std::shared_ptr<SharedFileLock::ProcessGate> SharedFileLock::gateFor(const juce::File& lockFile)
{
    // The gates stay: a data folder has three shared files.
    static std::mutex registryLock;
    static std::map<std::string, std::shared_ptr<ProcessGate>> registry;

    auto key = lockFile.getFullPathName();
#if JUCE_WINDOWS
    key = key.toLowerCase(); // one file, however its path is spelled
#endif
    const std::lock_guard<std::mutex> lock(registryLock);
    auto& gate = registry[key.toStdString()];
    if (gate == nullptr)
        gate = std::make_shared<ProcessGate>();
    return gate;
}

bool SharedFileLock::ProcessGate::enter(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!left.wait_until(lock, deadline, [this] { return !taken; }))
        return false;
    taken = true;
    return true;
}

void SharedFileLock::ProcessGate::leave()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        taken = false;
    }
    left.notify_one();
}

juce::File SharedFileLock::lockFileFor(const juce::File& file)
{
    return file.getSiblingFile("." + file.getFileName() + ".lock");
}

SharedFileLock::SharedFileLock(const juce::File& file, int waitLimit)
{
    if (file == juce::File())
        return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(juce::jmax(0, waitLimit));
    const auto lockFile = lockFileFor(file);

    // Threads of this process first: the system's lock alone may not keep
    // them apart (on some file systems flock is per process).
    inProcess = gateFor(lockFile);
    inProcessHeld = inProcess->enter(deadline);
    if (!inProcessHeld)
        return;

    // The folder may not exist yet: the first save makes it (or finds it
    // made by another instance's save at that very moment).
    if (!makeFolder(lockFile.getParentDirectory()))
        return;
    systemLockHeld = takeSystemLock(lockFile, deadline);
}

#if JUCE_WINDOWS
namespace
{
/** Opens the lock file, or makes it when it is missing. A missing one is made
    only at its own path: a link there that points nowhere makes no file where
    it points, and counts as an unusable lock file. */
HANDLE openLockFile(const wchar_t* path)
{
    constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        auto h = CreateFileW(path, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND)
            return h;
        // Never through a link: a reparse point is opened, not followed.
        constexpr DWORD newFile = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
        h = CreateFileW(path, access, sharing, nullptr, CREATE_NEW, newFile, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return h;
        // Something lies there now: another save made the lock file
        // meanwhile (the next round opens it), or a link that points nowhere.
    }
    return INVALID_HANDLE_VALUE;
}
} // namespace

bool SharedFileLock::takeSystemLock(const juce::File& lockFile, Clock::time_point deadline)
{
    // A lock belongs to its handle: another handle, in this process or any
    // other, waits; the system drops it when the process ends.
    const auto h = openLockFile(lockFile.getFullPathName().toWideCharPointer());
    if (h == INVALID_HANDLE_VALUE)
        return false;
    handle = h;
    if (GetFileType(h) != FILE_TYPE_DISK) // only a file on disk is a lock file
        return false;
    return pollForSystemLock(deadline, [h] {
        OVERLAPPED start {};
        return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) ? LockAttempt::taken
                                                                                                  : LockAttempt::busy;
    });
}

SharedFileLock::~SharedFileLock()
{
    if (handle != nullptr)
    {
        if (systemLockHeld)
        {
            OVERLAPPED start {};
            UnlockFileEx(handle, 0, 1, 0, &start);
        }
        CloseHandle(handle);
    }
    if (inProcessHeld)
        inProcess->leave();
}
#else
namespace
{
int openRetryingInterrupts(const char* path, int flags)
{
    int fd;
    do
        fd = ::open(path, flags, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

/** Opens the lock file, or makes it when it is missing, without waiting. A
    missing one is made only at its own path (O_EXCL never follows a link): a
    link there that points nowhere makes no file where it points, and counts
    as an unusable lock file. */
int openLockFile(const char* path)
{
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        int fd = openRetryingInterrupts(path, flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = openRetryingInterrupts(path, flags | O_CREAT | O_EXCL);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        // Something lies there now: another save made the lock file
        // meanwhile (the next round opens it), or a link that points nowhere.
    }
    return -1;
}
} // namespace

bool SharedFileLock::takeSystemLock(const juce::File& lockFile, Clock::time_point deadline)
{
    // flock belongs to this open file description: another one, in this
    // process or any other, waits; it ends when the descriptor is closed,
    // also by the death of the process. Unlike fcntl's locks it is not lost
    // when some other descriptor of the file is closed. Read-only access is
    // enough to lock, and close-on-exec keeps it from a started program.
    // Whatever lies at the path, opening it must not wait (a named pipe waits
    // for a writer without O_NONBLOCK), and only a regular file is used: for
    // anything else the save goes on without the system's lock.
    const int fd = openLockFile(lockFile.getFullPathName().toRawUTF8());
    if (fd < 0)
        return false;
    descriptor = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return pollForSystemLock(deadline, [fd] {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockAttempt::taken;
        return errno == EWOULDBLOCK || errno == EINTR ? LockAttempt::busy : LockAttempt::refused;
    });
}

SharedFileLock::~SharedFileLock()
{
    if (descriptor >= 0)
        ::close(descriptor); // drops the lock
    if (inProcessHeld)
        inProcess->leave();
}
#endif
