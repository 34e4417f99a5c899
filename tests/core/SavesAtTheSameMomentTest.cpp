// Instances that save the shared files at the same moment, in separate
// processes (hosts that close every plug-in of a project at once) and on two
// threads of one process: each save merges into what the other wrote, so no
// instance's change is lost. A host that hangs while it holds the save lock
// holds the others up only for the lock's wait limit.
#include "ChildProcesses.h"
#include "ProgramTestSupport.h"
#include "SharedFileLock.h"

#include <atomic>
#include <thread>

using namespace zvtest;

namespace
{
juce::File mapFile() { return dataFolder().getChildFile("MidiMap.xml"); }

/** An attribute of the element with this ID in a map or settings file. */
int valueInFile(const juce::File& file, const juce::String& id, const char* attribute)
{
    const auto xml = juce::XmlDocument::parse(file);
    if (xml == nullptr)
        return -1000;
    for (const auto* e : xml->getChildIterator())
        if (e->getStringAttribute("ID") == id)
            return e->getIntAttribute(attribute, -1000);
    return -1000;
}

juce::String nameInFile(int slot) { return readProgramName(recordInBank(fileBytes(bankFile()), slot)); }

/** What one instance changes before it closes: a setting, a map entry and a program's name. */
struct Changes
{
    int setting, value, entry, cc, program;
    juce::String name;

    void makeIn(Processor& p) const
    {
        p.setGlobalSetting(setting, value);
        p.midiMap.set(entry, { cc, 0, 0, 127 });
        p.changeProgramName(program, name);
    }
    std::vector<std::string> childArgs() const
    {
        return { "close-with-changes", std::to_string(setting), std::to_string(value), std::to_string(entry),
                 std::to_string(cc), std::to_string(program), name.toStdString() };
    }
    /** Every one of them is in the files. */
    void expectInFiles() const
    {
        EXPECT_EQ(valueInFile(settingsFile(), globalSettingTable[setting].id, "Value"), value) << name;
        EXPECT_EQ(valueInFile(mapFile(), parameterTable[entry].id, "CC"), cc) << name;
        EXPECT_EQ(nameInFile(program), name);
    }
};

/** Two instances' changes for round `round`: each differs from the round before. */
std::pair<Changes, Changes> changesOfRound(int round)
{
    const auto r = juce::String(round);
    return { { settingWindowSize, round % 2 == 0 ? 0 : 4, 0, 20 + round, 10, "A round " + r },
             { settingMidiChannel, 1 + round % 16, 1, 60 + round, 20, "B round " + r } };
}

/** Threads that each wait here until all have arrived, then run on together. */
struct StartLine
{
    explicit StartLine(int n) : waiting(n) {}
    void arrive()
    {
        --waiting;
        while (waiting.load() > 0)
            std::this_thread::yield();
    }
    std::atomic<int> waiting;
};

/** Every save an instance makes when it closes. */
void savesAtClose(Processor& p)
{
    p.saveSettings();
    p.saveMidiMapToDataFolder();
    p.saveBankToDataFolder();
}

struct ScopedWaitLimit
{
    explicit ScopedWaitLimit(int ms) : previous(SharedFileLock::waitLimitMsDefault.exchange(ms)) {}
    ~ScopedWaitLimit() { SharedFileLock::waitLimitMsDefault = previous; }
    int previous;
};
} // namespace

TEST(SavesAtTheSameMoment, InstancesInTwoProcessesClosingTogetherKeepEachOthersChanges)
{
    clearDataFolder();
    openProcessor().reset(); // the files of an earlier session
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto [a, b] = changesOfRound(round);
        ChildProcess first(a.childArgs()), second(b.childArgs());
        ASSERT_EQ(first.readLine(), "ready");
        ASSERT_EQ(second.readLine(), "ready");
        first.go(); // both close now
        second.go();
        EXPECT_EQ(first.readLine(), "closed");
        EXPECT_EQ(second.readLine(), "closed");
        EXPECT_EQ(first.wait(), 0);
        EXPECT_EQ(second.wait(), 0);
        a.expectInFiles();
        b.expectInFiles();
    }
}

TEST(SavesAtTheSameMoment, InstancesOnTwoThreadsSavingTogetherKeepEachOthersChanges)
{
    clearDataFolder();
    openProcessor().reset();
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto [a, b] = changesOfRound(round);
        auto first = openProcessor(), second = openProcessor();
        a.makeIn(*first);
        b.makeIn(*second);
        {
            StartLine start(2);
            std::thread one([&] { start.arrive(); savesAtClose(*first); });
            std::thread two([&] { start.arrive(); savesAtClose(*second); });
            one.join();
            two.join();
        }
        a.expectInFiles();
        b.expectInFiles();

        // Stores, which save at once, at the same moment.
        {
            StartLine start(2);
            std::thread one([&] { start.arrive(); first->storeProgram(30, "A stored " + juce::String(round)); });
            std::thread two([&] { start.arrive(); second->storeProgram(31, "B stored " + juce::String(round)); });
            one.join();
            two.join();
        }
        EXPECT_EQ(nameInFile(30), "A stored " + juce::String(round));
        EXPECT_EQ(nameInFile(31), "B stored " + juce::String(round));
    }
}

TEST(SavesAtTheSameMoment, AHostHangingWithTheLockHoldsASaveOnlyForTheWaitLimit)
{
    clearDataFolder();
    openProcessor().reset();
    // Another host took the lock of every shared file and hangs there.
    std::vector<std::unique_ptr<ChildProcess>> hung;
    for (const auto& file : { settingsFile(), mapFile(), bankFile() })
    {
        const std::vector<std::string> args { "hold-lock", file.getFullPathName().toStdString() };
        hung.push_back(std::make_unique<ChildProcess>(args));
        ASSERT_EQ(hung.back()->readLine(), "held");
    }

    const ScopedWaitLimit limit(300);
    const Changes changes { settingMidiChannel, 9, 5, 45, 12, "Saved after the wait" };
    auto p = openProcessor();
    changes.makeIn(*p);
    p.reset(); // each save waits its limit, then saves as an instance alone would
    changes.expectInFiles();
}

namespace
{
// The other host whose save a starting instance waits for (the lock's wait hook has no context).
ChildProcess* otherHostSaving = nullptr;
std::atomic<bool> startWaitedForTheLock { false };

void letTheOtherHostSave()
{
    startWaitedForTheLock = true;
    otherHostSaving->go();
}
} // namespace

TEST(SavesAtTheSameMoment, AFirstStartWaitingForAnotherSaveTakesWhatItWroteInsteadOfTheFactoryBank)
{
    // What the other host saves meanwhile: the factory bank with a program stored into 61.
    auto theirs = factoryBank();
    theirs[61] = programWith("Stored while it started", { { "flt_atk", 9 } });
    const juce::MemoryBlock theirBytes(theirs.data(), bankFileSize);

    const struct { const char* what; bool exists; juce::MemoryBlock bytes; } cases[] = {
        { "missing bank file", false, {} },
        { "unreadable bank file", true, juce::MemoryBlock(100, true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearDataFolder();
        dataFolder().createDirectory();
        if (c.exists)
            writeBytes(bankFile(), c.bytes);
        const auto prepared = dataFolder().getChildFile("their-save.tmp");
        writeBytes(prepared, theirBytes);

        ChildProcess other({ "hold-lock-and-replace", bankFile().getFullPathName().toStdString(),
                             prepared.getFullPathName().toStdString() });
        ASSERT_EQ(other.readLine(), "held");
        otherHostSaving = &other;
        startWaitedForTheLock = false;
        SharedFileLock::systemLockBusyHookForTesting = letTheOtherHostSave;
        auto p = openProcessor(); // finds no usable file, waits for the other save's lock
        SharedFileLock::systemLockBusyHookForTesting = nullptr;
        if (!startWaitedForTheLock)
            other.go();
        EXPECT_TRUE(startWaitedForTheLock) << "the start waited for the other host's save";
        EXPECT_EQ(other.readLine(), "written");
        EXPECT_EQ(other.wait(), 0);

        EXPECT_EQ(nameInFile(61), "Stored while it started") << "the other host's store is not overwritten";
        EXPECT_EQ(p->getProgramName(61), "Stored while it started") << "the instance uses the bank it found";
        EXPECT_EQ(p->getCurrentProgram(), 0);
        EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
        EXPECT_TRUE(dataFolder().findChildFiles(juce::File::findFiles, false, "*.unreadable").isEmpty())
            << "a readable file is not kept aside";
        EXPECT_TRUE(p->takeFileNotices().isEmpty());

        p.reset(); // it changed nothing: its close leaves the other host's bank as it is
        EXPECT_TRUE(fileBytes(bankFile()) == theirBytes);
    }
}

TEST(SavesAtTheSameMoment, AFirstStartWaitsForTheSaveOfAHostThatMakesTheDataFolderAtThatMoment)
{
    auto theirs = factoryBank();
    theirs[61] = programWith("Stored while it started", { { "flt_atk", 9 } });
    const juce::MemoryBlock theirBytes(theirs.data(), bankFileSize);
    // The other host's new copy waits outside the folders being made.
    const auto prepared = dataFolder().getParentDirectory().getSiblingFile("their-save.tmp");

    for (const auto& c : dataFolderMadeMeanwhileCases())
    {
        SCOPED_TRACE(c.what);
        removeDataFolderAndItsParent();
        writeBytes(prepared, theirBytes);

        // Just after this start finds the folder missing, the other host makes
        // the data folder and takes the bank's lock for its save.
        std::unique_ptr<ChildProcess> other;
        const FolderMadeMeanwhile meanwhile(c.folder, [&] {
            other = std::make_unique<ChildProcess>(std::vector<std::string> {
                "hold-lock-and-replace", bankFile().getFullPathName().toStdString(),
                prepared.getFullPathName().toStdString() });
            EXPECT_EQ(other->readLine(), "held");
            otherHostSaving = other.get();
        });
        startWaitedForTheLock = false;
        SharedFileLock::systemLockBusyHookForTesting = letTheOtherHostSave;
        auto p = openProcessor(); // finds no bank file: waits for the other save's lock
        SharedFileLock::systemLockBusyHookForTesting = nullptr;
        ASSERT_TRUE(meanwhile.happened());
        if (!startWaitedForTheLock)
            other->go();
        EXPECT_TRUE(startWaitedForTheLock) << "the start waited for the other host's save";
        EXPECT_EQ(other->readLine(), "written");
        EXPECT_EQ(other->wait(), 0);

        EXPECT_EQ(nameInFile(61), "Stored while it started");
        EXPECT_EQ(p->getProgramName(61), "Stored while it started") << "the instance uses the bank it found";
        p.reset(); // it changed nothing: its close leaves the other host's bank as it is
        EXPECT_TRUE(fileBytes(bankFile()) == theirBytes);
    }
}
