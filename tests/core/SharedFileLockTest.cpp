// The lock that makes each save of a shared data-folder file one step: it
// keeps the threads of one process and other processes apart, holds while
// other descriptors of its file come and go, ends with a process that dies,
// and a wait for it is bounded.
#include "ChildProcesses.h"
#include "SharedFileLock.h"
#include "TestSupport.h"

#include <atomic>
#include <thread>

using namespace zvtest;

namespace
{
juce::File sharedFile() { return dataFolder().getChildFile("Settings.xml"); }
std::string sharedPath() { return sharedFile().getFullPathName().toStdString(); }
} // namespace

TEST(SharedFileLock, KeepsTheThreadsOfOneProcessApart)
{
    clearDataFolder(); // the lock makes the folder and its lock file
    std::atomic<int> inside { 0 }, held { 0 };
    std::atomic<bool> together { false };
    const auto saves = [&] {
        for (int i = 0; i < 300; ++i)
        {
            const SharedFileLock lock(sharedFile());
            held += lock.isHeld() ? 1 : 0;
            if (inside.fetch_add(1) != 0)
                together = true;
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::thread a(saves), b(saves);
    a.join();
    b.join();
    EXPECT_FALSE(together);
    EXPECT_EQ(held.load(), 600);
    EXPECT_TRUE(SharedFileLock::lockFileFor(sharedFile()).existsAsFile());
    EXPECT_EQ(SharedFileLock::lockFileFor(sharedFile()).getFileName(), ".Settings.xml.lock");
}

TEST(SharedFileLock, KeepsOtherProcessesOutUntilItsHolderLetsGoOrDies)
{
    clearDataFolder();
    {
        const SharedFileLock lock(sharedFile());
        ASSERT_TRUE(lock.isHeld());
        // Another descriptor of the lock file opened and closed in this process
        // (fcntl's locks would all end here) leaves the lock in place.
        {
            juce::FileInputStream other(SharedFileLock::lockFileFor(sharedFile()));
            ASSERT_TRUE(other.openedOk());
        }
        ChildProcess other({ "try-lock", sharedPath(), "300" });
        EXPECT_EQ(other.readLine(), "not held") << "another process waited its limit and went on without it";
        EXPECT_EQ(other.wait(), 0);
    }
    {
        ChildProcess other({ "try-lock", sharedPath(), "60000" });
        EXPECT_EQ(other.readLine(), "held") << "let go: another process takes it";
    }

    ChildProcess holder({ "hold-lock", sharedPath() });
    ASSERT_EQ(holder.readLine(), "held");
    EXPECT_FALSE(SharedFileLock(sharedFile(), 300).isHeld());
    holder.kill(); // the host dies while it saves
    holder.wait();
    EXPECT_TRUE(SharedFileLock(sharedFile(), 60000).isHeld()) << "its lock ended with it";
}

TEST(SharedFileLock, IsTakenInAFolderThatAnotherProcessMakesAtThatMoment)
{
    for (const auto& c : dataFolderMadeMeanwhileCases())
    {
        SCOPED_TRACE(c.what);
        removeDataFolderAndItsParent();
        const FolderMadeMeanwhile meanwhile(c.folder);
        const SharedFileLock lock(sharedFile());
        EXPECT_TRUE(meanwhile.happened());
        EXPECT_TRUE(lock.isHeld());
        EXPECT_TRUE(SharedFileLock::lockFileFor(sharedFile()).existsAsFile());
    }
}
