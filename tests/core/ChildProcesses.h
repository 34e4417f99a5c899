#pragma once
// Other processes for the tests of instances in separate hosts: core_tests runs
// itself again in a child mode (runChildMode), with the parent's HOME and so
// the same data folder, and talks to the child through its standard input and
// output. POSIX only.
#include <string>
#include <vector>

#include <sys/types.h>

namespace zvtest
{
/** One child process: core_tests started again with "--zv-child" and `args`. */
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& args);
    ~ChildProcess(); // kills a child still running

    bool started() const noexcept { return pid > 0; }
    /** The next line the child printed, without its newline; empty at its end. */
    std::string readLine();
    /** Sends one byte to the child's standard input: a child mode waiting for it goes on. */
    void go();
    /** Closes the child's standard input. */
    void closeInput();
    /** Waits for the child to end; its exit code, or -1 when a signal ended it. */
    int wait();
    /** Ends the child at once, as a crash or the task manager would. */
    void kill();

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string pending;
};

/** Runs a child mode when argv names one; otherwise returns -1 (a normal run). */
int runChildMode(int argc, char** argv);
} // namespace zvtest
