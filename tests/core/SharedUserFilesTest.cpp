// The data folder's bank, settings and map are shared by every instance: each
// writes only what it changed, never loses another instance's data, and keeps
// an unreadable file beside the new one with a notice for the user.
#include "ProgramTestSupport.h"

#include "SharedFileLock.h"
#include "UnreadableFiles.h"

#include <future>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvtest;

namespace
{
class SharedUserFiles : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

juce::File mapFile() { return dataFolder().getChildFile("MidiMap.xml"); }

juce::String nameInFile(int slot) { return readProgramName(recordInBank(fileBytes(bankFile()), slot)); }

juce::Array<juce::File> keptCopies(const juce::File& f)
{
    return f.getParentDirectory().findChildFiles(juce::File::findFiles, false, f.getFileName() + ".*.unreadable");
}

juce::MemoryBlock text(const char* s) { return juce::MemoryBlock(s, std::strlen(s)); }

/** While it lives, a folder takes no new file: its write permission goes and,
    as root passes over that, its immutable flag is set where the system
    allows it. The files in it can still be read. */
class FolderTakingNoNewFile
{
public:
    explicit FolderTakingNoNewFile(const juce::File& f) : folder(f)
    {
        chmod(path(), 0555);
        if (takesNewFile())
            immutable = setImmutable(true);
        holds = !takesNewFile();
    }
    ~FolderTakingNoNewFile()
    {
        if (immutable)
            setImmutable(false);
        chmod(path(), 0755);
    }
    bool holds = false;

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }
    bool takesNewFile() const
    {
        const auto probe = folder.getChildFile("probe").getFullPathName();
        const int fd = open(probe.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        close(fd);
        unlink(probe.toRawUTF8());
        return true;
    }
    bool setImmutable(bool on) const
    {
        const int fd = open(path(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done)
        {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }
    juce::File folder;
    bool immutable = false;
};
} // namespace

TEST_F(SharedUserFiles, TwoInstancesKeepEachOthersStoredProgramsWhateverTheOrder)
{
    auto a = openProcessor(); // a first start: writes the factory bank
    auto b = openProcessor();
    b->storeProgram(7, "Stored in B");
    a->storeProgram(3, "Stored in A");
    EXPECT_EQ(nameInFile(7), "Stored in B");
    EXPECT_EQ(nameInFile(3), "Stored in A");

    // A, opened earlier, closes last: B's program stays.
    b.reset();
    a.reset();
    EXPECT_EQ(nameInFile(7), "Stored in B");
    EXPECT_EQ(nameInFile(3), "Stored in A");

    // An unsaved change (a host renaming a program) is written at close, over the newer file.
    auto c = openProcessor();
    auto d = openProcessor();
    d->changeProgramName(9, "Renamed in D");
    c->storeProgram(10, "Stored in C");
    d.reset();
    EXPECT_EQ(nameInFile(9), "Renamed in D");
    EXPECT_EQ(nameInFile(10), "Stored in C");
}

TEST_F(SharedUserFiles, ReadingTheBankBackTakesOtherInstancesStoresButKeepsWhatThisOneHasNotSaved)
{
    // Every record of the file carries bytes in its unused slots, as an older
    // writer may leave them: that is no change of this instance's.
    auto leftovers = bankWith(-1, {});
    for (int n = 0; n < numPrograms; ++n)
        std::memcpy(static_cast<char*>(leftovers.getData()) + (size_t) n * sizeof(ProgramRecord)
                        + offsetof(ProgramRecord, slots) + 100 * sizeof(ParameterSlot), "left over", 10);
    writeBytes(bankFile(), leftovers);

    auto a = openProcessor();
    auto b = openProcessor();
    a->setCurrentProgram(9);
    const int fltRes = indexOf("flt_res");
    setValueOf(*a, fltRes, 33); // an edit being played, never stored
    const int playing = valueOf(*a, fltRes);

    // A's changes in memory only: two dropped program files and a host's renaming.
    juce::StringArray dropped;
    for (const char* name : { "Dropped One", "Dropped Two" })
    {
        const auto record = programWith(name, { { "flt_res", 77 } });
        const auto file = userFolder().getChildFile(juce::String(name) + ".ZorvanProgram");
        writeBytes(file, bytesOf(record));
        dropped.add(file.getFullPathName());
    }
    ASSERT_TRUE(a->importProgramFiles(dropped, 20));
    a->changeProgramName(30, "Renamed in A");

    // B stores into a slot A left alone (A's current one) and into one A changed.
    b->storeProgram(9, "Stored in B");
    b->storeProgram(20, "Also stored in B");

    for (int reading = 0; reading < 2; ++reading) // still unsaved after the first reading
    {
        SCOPED_TRACE(reading);
        ASSERT_TRUE(a->loadBankFile(a->bankFilePath, false));
        EXPECT_EQ(a->getProgramName(9), "Stored in B");
        EXPECT_EQ(a->getProgramName(20), "Dropped One");
        EXPECT_EQ(a->getProgramName(21), "Dropped Two");
        EXPECT_EQ(a->getProgramName(30), "Renamed in A");
        EXPECT_EQ(a->getProgramName(31), "Init Program 31");
        // What is sounding stays.
        EXPECT_EQ(a->getCurrentProgram(), 9);
        EXPECT_EQ(a->getEditBufferName(), "Init Program 9");
        EXPECT_EQ(valueOf(*a, fltRes), playing);
    }

    // The next save writes A's three records and keeps B's store into slot 9.
    a->storeProgram(50, "Stored in A");
    EXPECT_EQ(nameInFile(9), "Stored in B");
    EXPECT_EQ(nameInFile(20), "Dropped One");
    EXPECT_EQ(nameInFile(21), "Dropped Two");
    EXPECT_EQ(nameInFile(30), "Renamed in A");
    EXPECT_EQ(nameInFile(50), "Stored in A");
    EXPECT_EQ(recordInBank(fileBytes(bankFile()), 21).slots[fltRes].value, 77);

    // Saved, they are no longer A's to keep: B's later stores there show at A's next reading.
    b->storeProgram(21, "Stored in B after A saved");
    ASSERT_TRUE(a->loadBankFile(a->bankFilePath, false));
    EXPECT_EQ(a->getProgramName(21), "Stored in B after A saved");
}

TEST_F(SharedUserFiles, AnImportedBankOutlivesReadingTheBankBackAndIsWrittenWholeAtTheNextSave)
{
    openProcessor().reset();
    auto a = openProcessor();
    auto b = openProcessor();
    const auto imported = bankWith(5, programWith("Imported Five", { { "flt_res", 99 } }));
    const auto chosen = userFolder().getChildFile("chosen.ZorvanBank");
    writeBytes(chosen, imported);
    ASSERT_TRUE(a->loadBankFile(chosen.getFullPathName(), true));

    // Every record of A's is an imported one, not saved yet: B's later store does not replace it.
    b->storeProgram(9, "Stored in B");
    ASSERT_TRUE(a->loadBankFile(a->bankFilePath, false));
    EXPECT_EQ(a->getProgramName(5), "Imported Five");
    EXPECT_EQ(a->getProgramName(9), "Init Program 9");
    EXPECT_EQ(a->getEditBufferName(), "Init Program 0");

    // The next save writes every imported record, slot 9 included.
    ASSERT_TRUE(a->saveBankFile(a->bankFilePath));
    EXPECT_TRUE(fileBytes(bankFile()) == imported);

    // Saved: B's next store shows at A's next reading, and closing both writes nothing more.
    b->storeProgram(9, "Stored in B again");
    ASSERT_TRUE(a->loadBankFile(a->bankFilePath, false));
    EXPECT_EQ(a->getProgramName(9), "Stored in B again");
    a.reset();
    b.reset();
    EXPECT_EQ(nameInFile(9), "Stored in B again");
    EXPECT_EQ(nameInFile(5), "Imported Five");
}

TEST_F(SharedUserFiles, ClosingAnInstanceThatChangedNothingWritesNoFile)
{
    openProcessor().reset(); // a first start writes the three files
    const juce::Time old(2001, 0, 1, 0, 0);
    for (const auto& f : { bankFile(), settingsFile(), mapFile() })
    {
        ASSERT_TRUE(f.existsAsFile()) << f.getFileName();
        f.setLastModificationTime(old);
    }

    auto p = openProcessor();
    p->setCurrentProgram(5);
    p->globalSettings[settingWindowSize] = 3; // changed, then changed back
    p->globalSettings[settingWindowSize] = 2;
    p.reset();
    for (const auto& f : { bankFile(), settingsFile(), mapFile() })
        EXPECT_EQ(f.getLastModificationTime(), old) << f.getFileName();

    // Storing the same program twice rewrites nothing the second time.
    auto q = openProcessor();
    q->storeProgram(4, "Same");
    bankFile().setLastModificationTime(old);
    q->storeProgram(4, "Same");
    EXPECT_EQ(bankFile().getLastModificationTime(), old);
}

TEST_F(SharedUserFiles, SettingsAndMapEntriesChangedInDifferentInstancesAreAllKept)
{
    openProcessor().reset();
    auto a = openProcessor();
    auto b = openProcessor();
    a->globalSettings[settingWindowSize] = 4;
    b->globalSettings[settingMidiChannel] = 5;
    a->midiMap.set(0, { 20, 0, 0, 127 });
    b->midiMap.set(1, { 21, 3, 0, 127 });
    a.reset();
    b.reset();

    auto c = openProcessor();
    EXPECT_EQ(c->globalSettings[settingWindowSize].load(), 4);
    EXPECT_EQ(c->globalSettings[settingMidiChannel].load(), 5);
    EXPECT_EQ(c->midiMap.get(0).cc, 20);
    EXPECT_EQ(c->midiMap.get(1).cc, 21);
    EXPECT_EQ(c->midiMap.get(1).channel, 3);
}

TEST_F(SharedUserFiles, ALearnOfTheMappingAlreadyReadStillWinsOverAnotherInstancesEarlierSave)
{
    {
        auto first = openProcessor();
        first->midiMap.set(16, { 20, 3, 0, 127 });
    }
    auto a = openProcessor(); // reads controller 20 on channel 3 for Modulation Depth
    {
        auto b = openProcessor();
        b->midiMap.set(16, { 21, 0, 0, 127 });
    }

    // A learns controller 20 on channel 3 again: the controller the user moved is A's choice.
    a->midiLearnTarget = 16;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 20, 64), 0);
    renderBlock(*a, 64, midi);
    a->midiLearnTarget = -1;
    EXPECT_EQ(a->midiMap.get(16), (MidiCcMapping { 20, 3, 0, 127 }));
    a.reset();

    auto c = openProcessor();
    EXPECT_EQ(c->midiMap.get(16), (MidiCcMapping { 20, 3, 0, 127 }));
}

TEST_F(SharedUserFiles, ARefusedImportOfTheDataFoldersMapLeavesWhatWasReadAlone)
{
    openProcessor().reset(); // the map file exists
    auto a = openProcessor();
    a->midiMap.set(0, { 20, 0, 0, 127 });
    a->midiMap.clearEdited(); // only what was read tells this change from the file's now

    for (const char* content : { "", "<MIDIMAP", "<PRESET/>" }) // emptied, cut, or another document
    {
        SCOPED_TRACE(content);
        writeBytes(mapFile(), text(content));
        EXPECT_FALSE(a->loadMidiMap(a->midiMapFilePath));
        EXPECT_EQ(a->midiMap.get(0).cc, 20);
    }
    mapFile().deleteFile();
    {
        auto b = openProcessor();
        b->midiMap.set(5, { 45, 0, 0, 127 });
    }
    a.reset();
    auto c = openProcessor();
    EXPECT_EQ(c->midiMap.get(0).cc, 20) << "A's change is still A's to write";
    EXPECT_EQ(c->midiMap.get(5).cc, 45);
}

TEST_F(SharedUserFiles, AnExportOntoTheDataFoldersOwnUnreadableFileKeepsItAsideFirst)
{
    auto p = openProcessor();
    const struct { const char* what; juce::File file; std::function<bool()> exportOnto; } cases[] = {
        { "bank", bankFile(), [&] { return p->saveBankFile(p->bankFilePath); } },
        { "map", mapFile(), [&] { return p->saveMidiMap(p->midiMapFilePath); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeBytes(c.file, text("damaged since the instance read it"));
        EXPECT_TRUE(c.exportOnto());
        const auto copies = keptCopies(c.file);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(fileBytes(copies[0]) == text("damaged since the instance read it"));
        EXPECT_FALSE(fileBytes(c.file) == text("damaged since the instance read it"));
    }
    EXPECT_EQ(p->takeFileNotices().size(), 2);
}

TEST_F(SharedUserFiles, AnUnreadableFileIsKeptBesideTheNewOneAndTheUserIsTold)
{
    auto wrongFirstByte = bankWith(5, programWith("Mine", {}));
    static_cast<char*>(wrongFirstByte.getData())[0] ^= 0x01;
    const struct { const char* what; juce::File file; juce::MemoryBlock bytes; } cases[] = {
        { "bank with one wrong byte at offset 0", bankFile(), wrongFirstByte },
        { "bank of 100 bytes", bankFile(), juce::MemoryBlock(100, true) },
        { "settings that are not XML", settingsFile(), text("<ALLSETTINGS><SETTING") },
        { "settings with another root", settingsFile(), text("<MIDIMAP/>") },
        { "map that is not XML", mapFile(), text("\xFF\xFE<MIDIMAP>") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearDataFolder();
        writeBytes(c.file, c.bytes);

        auto p = openProcessor();
        const auto notices = p->takeFileNotices();
        const auto copies = keptCopies(c.file);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(fileBytes(copies[0]) == c.bytes);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(copies[0].getFileName())) << notices[0];
        EXPECT_TRUE(p->takeFileNotices().isEmpty());
        p.reset();

        // Replaced by a readable file; the next instance has nothing to say.
        EXPECT_FALSE(fileBytes(c.file) == c.bytes);
        auto q = openProcessor();
        EXPECT_TRUE(q->takeFileNotices().isEmpty());
        EXPECT_EQ(keptCopies(c.file).size(), 1);
    }
    // The factory bank replaced the unreadable one.
    EXPECT_EQ(nameInFile(0), "Welcome to Veltrane");
}

TEST_F(SharedUserFiles, AnEmptyOrDeletedFileCountsAsMissing)
{
    for (const auto& f : { bankFile(), settingsFile(), mapFile() })
        writeBytes(f, {});
    auto p = openProcessor();
    EXPECT_TRUE(p->takeFileNotices().isEmpty());
    EXPECT_EQ(fileBytes(bankFile()).getSize(), bankFileSize); // the factory bank, written at once

    // Deleted while the instance runs: written again at close, with nothing kept aside.
    for (const auto& f : { bankFile(), settingsFile(), mapFile() })
        f.deleteFile();
    p.reset();
    for (const auto& f : { bankFile(), settingsFile(), mapFile() })
    {
        EXPECT_TRUE(holdsAnything(f)) << f.getFileName();
        EXPECT_TRUE(keptCopies(f).isEmpty()) << f.getFileName();
    }
}

TEST_F(SharedUserFiles, KeptCopiesAreNeverMoreThanAFewAndNeverTwiceTheSame)
{
    dataFolder().createDirectory();
    const auto file = settingsFile();
    for (int n = 0; n < 6; ++n)
    {
        writeBytes(file, text(("broken " + std::to_string(n)).c_str()));
        EXPECT_TRUE(keepUnreadableCopy(file).isNew);
        EXPECT_FALSE(keepUnreadableCopy(file).isNew); // the same bytes again
    }
    const auto copies = keptCopies(file);
    ASSERT_EQ(copies.size(), maxUnreadableCopies);
    // The newest ones stay.
    juce::StringArray kept;
    for (const auto& c : copies)
        kept.add(c.loadFileAsString());
    kept.sort(false);
    EXPECT_EQ(kept.joinIntoString(","), "broken 3,broken 4,broken 5");
}

TEST_F(SharedUserFiles, AFileKeptAsideSaysWhetherTheFileInUseWasSavedInItsPlace)
{
    const auto damaged = text("damaged since the instance read it");
    auto p = openProcessor();
    int round = 0;
    const struct { const char* what; juce::File file; std::function<bool()> save; } cases[] = {
        { "bank (Store)", bankFile(), [&] { return p->storeProgram(5, "Stored " + juce::String(round)); } },
        { "map (export onto its own file)", mapFile(), [&] { return p->saveMidiMap(p->midiMapFilePath); } },
        { "settings (at close)", settingsFile(), [&] {
             p->setGlobalSetting(settingMidiChannel, 3 + round);
             p->saveSettings();
             return !settingsFile().loadFileAsString().startsWith("damaged"); // saveSettings says nothing
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeBytes(c.file, damaged);
        ASSERT_TRUE(c.file.setReadOnly(true));
        round = 0;
        EXPECT_FALSE(c.save()) << "the write fails";
        EXPECT_TRUE(fileBytes(c.file) == damaged);
        auto notices = p->takeFileNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].endsWith("in use could not be saved in its place.")) << notices[0];

        // Writable again, and damaged anew: this time the place is filled, and said so.
        c.file.setReadOnly(false);
        writeBytes(c.file, text("damaged once more"));
        round = 1;
        EXPECT_TRUE(c.save());
        notices = p->takeFileNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].endsWith("in use were saved in its place.")
                    || notices[0].endsWith("in use was saved in its place."))
            << notices[0];
        EXPECT_EQ(keptCopies(c.file).size(), 2);
    }
}

TEST_F(SharedUserFiles, AnUnreadableBankThatCannotBeKeptAsideIsLeftAsItIsAndTheUserIsTold)
{
    const juce::MemoryBlock unreadable(100, true);
    writeBytes(bankFile(), unreadable);
    const FolderTakingNoNewFile sealed(dataFolder()); // no copy can be made beside it
    if (!sealed.holds)
        GTEST_SKIP() << "this system makes no folder that takes no new file";
    const juce::String notKept = "The program bank file could not be read and could not be kept aside, so it was "
                                 "left as it is. ";

    auto p = openProcessor();
    EXPECT_EQ(p->takeFileNotices(), juce::StringArray(notKept + "The factory bank is used."));
    EXPECT_EQ(p->getProgramName(1), "Veltrane Piano");
    EXPECT_TRUE(fileBytes(bankFile()) == unreadable);

    // A Store finds it so again.
    EXPECT_FALSE(p->storeProgram(5, "Stored over nothing"));
    EXPECT_EQ(p->takeFileNotices(),
              juce::StringArray(notKept + "The programs in use could not be saved in its place."));
    EXPECT_TRUE(fileBytes(bankFile()) == unreadable);
    EXPECT_TRUE(keptCopies(bankFile()).isEmpty());
}

TEST_F(SharedUserFiles, AFailedFirstWriteOfTheFactoryBankIsNoChangeOverAnotherInstancesLaterStore)
{
    // At creation the bank file is unreadable and cannot be written.
    writeBytes(bankFile(), juce::MemoryBlock(100, true));
    ASSERT_TRUE(bankFile().setReadOnly(true));
    auto a = openProcessor();
    const auto notices = a->takeFileNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].endsWith("The programs in use could not be saved in its place.")) << notices[0];
    EXPECT_EQ(a->getEditBufferName(), "Welcome to Veltrane");

    // Writable again: another instance starts, installs the factory bank and stores.
    bankFile().setReadOnly(false);
    auto b = openProcessor();
    ASSERT_TRUE(b->storeProgram(61, "Stored in B"));
    a.reset(); // A changed nothing: the factory bank it installed is not written over B's store
    EXPECT_EQ(nameInFile(61), "Stored in B");
}

TEST_F(SharedUserFiles, ALockFileThatIsANamedPipeHoldsNoSaveUp)
{
    // The instance's changes, one in each shared file.
    auto p = openProcessor();
    p->setGlobalSetting(settingMidiChannel, 7);
    p->midiMap.set(3, { 33, 0, 0, 127 });
    p->changeProgramName(12, "Renamed with pipes about");

    const juce::File lockPaths[] = { SharedFileLock::lockFileFor(settingsFile()),
                                     SharedFileLock::lockFileFor(mapFile()),
                                     SharedFileLock::lockFileFor(bankFile()) };
    for (const auto& lock : lockPaths)
    {
        lock.deleteFile();
        ASSERT_EQ(mkfifo(lock.getFullPathName().toRawUTF8(), 0644), 0) << lock.getFileName();
    }

    auto closing = std::async(std::launch::async, [&] { p.reset(); });
    // An open that waits for a writer would hold the close forever: after a
    // minute (far past the lock's bound) the test lets it go and fails.
    const bool ended = closing.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    while (closing.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        for (const auto& lock : lockPaths)
            if (const int fd = open(lock.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                close(fd);
    EXPECT_TRUE(ended) << "the close waited on a pipe";

    auto q = openProcessor();
    EXPECT_EQ(q->getEffectiveSetting(settingMidiChannel), 7);
    EXPECT_EQ(q->midiMap.get(3).cc, 33);
    EXPECT_EQ(q->getProgramName(12), "Renamed with pipes about");
}

TEST_F(SharedUserFiles, ALinkThatPointsNowhereAtALockPathMakesNoFileWhereItPoints)
{
    auto p = openProcessor();
    p->setGlobalSetting(settingMidiChannel, 8);
    p->midiMap.set(4, { 44, 0, 0, 127 });
    p->changeProgramName(13, "Renamed beside links");

    const auto elsewhere = userFolder().getChildFile("elsewhere");
    elsewhere.deleteRecursively();
    ASSERT_TRUE(elsewhere.createDirectory());
    const juce::File lockPaths[] = { SharedFileLock::lockFileFor(settingsFile()),
                                     SharedFileLock::lockFileFor(mapFile()),
                                     SharedFileLock::lockFileFor(bankFile()) };
    for (const auto& lock : lockPaths)
    {
        lock.deleteFile();
        const auto target = elsewhere.getChildFile(lock.getFileName());
        ASSERT_EQ(symlink(target.getFullPathName().toRawUTF8(), lock.getFullPathName().toRawUTF8()), 0);
    }

    p.reset(); // saves all three without the system's lock
    EXPECT_TRUE(elsewhere.findChildFiles(juce::File::findFilesAndDirectories, false).isEmpty())
        << "a lock file was made where a link points";
    for (const auto& lock : lockPaths)
        EXPECT_TRUE(lock.isSymbolicLink()) << "left as it is: " << lock.getFileName();

    auto q = openProcessor();
    EXPECT_EQ(q->getEffectiveSetting(settingMidiChannel), 8);
    EXPECT_EQ(q->midiMap.get(4).cc, 44);
    EXPECT_EQ(q->getProgramName(13), "Renamed beside links");
    elsewhere.deleteRecursively();
}
