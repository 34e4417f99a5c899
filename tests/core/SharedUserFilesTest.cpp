// The data folder's bank, settings and map are shared by every instance: each
// writes only what it changed, never loses another instance's data, and keeps
// an unreadable file beside the new one with a notice for the user.
#include "ProgramTestSupport.h"

#include "UnreadableFiles.h"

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
