// The child modes of core_tests and the parent's handle on a child.
#include "ChildProcesses.h"

#include "SharedFileLock.h"
#include "ZorvanVeltraneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest
{
ChildProcess::ChildProcess(const std::vector<std::string>& args)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> all { "/proc/self/exe", "--zv-child" };
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid = fork();
    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    if (pid < 0)
    {
        close(toChild);
        close(fromChild);
        toChild = fromChild = -1;
    }
}

ChildProcess::~ChildProcess()
{
    if (pid > 0)
    {
        kill();
        wait();
    }
    closeInput();
    if (fromChild >= 0)
        close(fromChild);
}

std::string ChildProcess::readLine()
{
    for (;;)
    {
        const auto end = pending.find('\n');
        if (end != std::string::npos)
        {
            auto line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        const auto n = fromChild >= 0 ? read(fromChild, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            auto rest = pending;
            pending.clear();
            return rest;
        }
        pending.append(buffer, (size_t) n);
    }
}

void ChildProcess::go()
{
    const char byte = 'g';
    if (toChild >= 0)
        (void) !write(toChild, &byte, 1);
}

void ChildProcess::closeInput()
{
    if (toChild >= 0)
        close(toChild);
    toChild = -1;
}

int ChildProcess::wait()
{
    if (pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::kill()
{
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

namespace
{
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

/** Blocks until the parent sends a byte or closes the pipe. */
void waitForParent()
{
    char byte;
    while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR)
    {
    }
}

/** An instance as a host holds it: it changes one setting, one map entry and
    one program name, says "ready", and closes (saving them) when the parent
    says go. Arguments: setting index, value, map entry index, controller,
    program number, program name. */
int closeWithChanges(const std::vector<std::string>& a)
{
    if (a.size() != 6)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = std::make_unique<ZorvanVeltraneAudioProcessor>();
    p->prepareToPlay(44100.0, 512);
    p->setGlobalSetting(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()));
    p->midiMap.set(std::atoi(a[2].c_str()), { std::atoi(a[3].c_str()), 0, 0, 127 });
    p->changeProgramName(std::atoi(a[4].c_str()), a[5]);
    say("ready");
    waitForParent();
    p.reset();
    say("closed");
    return 0;
}

/** Takes the save lock of a file and holds it until the parent closes the
    pipe or ends the process: a host that hangs while it saves. */
int holdLock(const std::vector<std::string>& a)
{
    if (a.size() != 1)
        return 2;
    const SharedFileLock lock { juce::File(a[0]) };
    say(lock.isHeld() ? "held" : "not held");
    waitForParent();
    return 0;
}

/** Takes the save lock of a file, then, when the parent says go, renames a
    prepared copy over the file and lets go: another instance's save that an
    instance starting meanwhile has to wait for. Arguments: file, prepared copy. */
int holdLockAndReplace(const std::vector<std::string>& a)
{
    if (a.size() != 2)
        return 2;
    const juce::File file(a[0]);
    const SharedFileLock lock { file };
    say(lock.isHeld() ? "held" : "not held");
    waitForParent();
    say(juce::File(a[1]).moveFileTo(file) ? "written" : "not written");
    return 0;
}

/** Asks for the save lock of a file, waiting at most the given milliseconds. */
int tryLock(const std::vector<std::string>& a)
{
    if (a.size() != 2)
        return 2;
    const SharedFileLock lock { juce::File(a[0]), std::atoi(a[1].c_str()) };
    say(lock.isHeld() ? "held" : "not held");
    return 0;
}
} // namespace

int runChildMode(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--zv-child") != 0)
        return -1;
    const std::string mode = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    if (mode == "close-with-changes")
        return closeWithChanges(args);
    if (mode == "hold-lock")
        return holdLock(args);
    if (mode == "hold-lock-and-replace")
        return holdLockAndReplace(args);
    if (mode == "try-lock")
        return tryLock(args);
    return 2;
}
} // namespace zvtest
