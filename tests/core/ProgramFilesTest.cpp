// Importing and exporting program files and bank files chosen by the user.
#include "ProgramTestSupport.h"

using namespace zvtest;

namespace
{
// Empties the data folder before and after each test, so bank and user files from one test never
// reach the next.
class ProgramFiles : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    // Writes the given bytes under the user folder and returns the file, for use as an import
    // offer.
    juce::File writeProgramFile(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto f = userFolder().getChildFile(name);
        writeBytes(f, bytes);
        return f;
    }
};
} // namespace

TEST_F(ProgramFiles, ProgramFilesOfTheWrongSizeOrMagicAreRefused)
{
    auto p = makeProcessor();
    const auto record = bytesOf(programWith("Other", { { "flt_atk", 1 } }));
    auto shortFile = record;
    // A valid program record is 6696 bytes, so one byte fewer here and one byte more below are
    // both refused on size.
    shortFile.setSize(6695);
    auto longFile = record;
    longFile.append("x", 1);
    auto readingOrder = record;
    // Overwrites the first four bytes, where the magic sits, with a different sequence; the file
    // keeps its correct size.
    std::memcpy(readingOrder.getData(), "ZVT0", 4);

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "6695 bytes", shortFile },
        { "6697 bytes", longFile },
        { "the magic in reading order", readingOrder },
        { "a bank file", bankWith(0, programWith("Other", {})) },
        { "zeros", juce::MemoryBlock(6696, true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto f = writeProgramFile("offered.ZorvanProgram", c.bytes);
        EXPECT_FALSE(p->importProgramFile(f.getFullPathName()));
        // After each refused import, the edit buffer keeps the starting program's name and
        // parameter 0 keeps 64.
        EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
        EXPECT_EQ(valueOf(*p, 0), 64);
    }
    // A missing file and an empty path are refused the same way.
    EXPECT_FALSE(p->importProgramFile(userFolder().getChildFile("missing.ZorvanProgram").getFullPathName()));
    EXPECT_FALSE(p->importProgramFile(""));
}

TEST_F(ProgramFiles, ImportingAProgramPlaysItUnderTheCurrentNumberWithoutTouchingTheBank)
{
    auto p = makeProcessor();
    // Program 2 is selected first to show that the import keeps the current number.
    p->setCurrentProgram(2);
    const auto bankBefore = fileBytes(bankFile());
    const auto slotBefore = bytesOf(p->getBankProgram(2));

    const auto f = writeProgramFile("sound.ZorvanProgram", bytesOf(programWith("Imported", { { "flt_res", 99 } })));
    // The import replaces only the edit buffer. Bank slot 2 and the bank file on disk stay byte
    // for byte the same.
    ASSERT_TRUE(p->importProgramFile(f.getFullPathName()));

    EXPECT_EQ(p->getEditBufferName(), "Imported");
    EXPECT_EQ(valueOf(*p, indexOf("flt_res")), 99);
    EXPECT_EQ(p->getCurrentProgram(), 2);
    EXPECT_EQ(bytesOf(p->getBankProgram(2)), slotBefore);
    EXPECT_EQ(fileBytes(bankFile()), bankBefore);
}

TEST_F(ProgramFiles, AProgramWithNoKnownIdsPlaysEveryDefaultUnderItsOwnName)
{
    auto p = makeProcessor();
    // A zeroed record holding only the magic and a name. Its one slot names an id not in the
    // table, so every parameter falls back to its table default.
    ProgramRecord r {};
    r.magic = programMagic;
    writeProgramName(r, "Empty but valid");
    std::strcpy(r.slots[0].id, "zzz_zzz");
    r.slots[0].value = 5;
    const auto f = writeProgramFile("empty.ZorvanProgram", bytesOf(r));

    ASSERT_TRUE(p->importProgramFile(f.getFullPathName()));
    EXPECT_EQ(p->getEditBufferName(), "Empty but valid");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(*p, i), parameterTable[i].defaultValue) << parameterTable[i].id;
}

TEST_F(ProgramFiles, ApplyingTakesTheLastSlotForAnIdAndNoRangeCheck)
{
    auto p = makeProcessor();
    // Slots 100 and 101 both name flt_res, and the later one wins with 20. An upper-case id
    // matches nothing, so flt_atk keeps 64. flt_dcy gets 200, beyond 127, and it is stored as
    // 200/127 without a range check. Slot 103's id fills its whole array with no terminator.
    auto r = programWith("Slots", {});
    std::strcpy(r.slots[100].id, "flt_res");
    r.slots[100].value = 10;
    std::strcpy(r.slots[101].id, "flt_res");
    r.slots[101].value = 20;
    std::strcpy(r.slots[102].id, "FLT_ATK");
    r.slots[102].value = 1;
    r.slots[indexOf("flt_dcy")].value = 200;
    std::memset(r.slots[103].id, 'x', sizeof r.slots[103].id); // no terminator
    r.slots[103].value = 7;

    p->applyProgram(r);
    EXPECT_EQ(valueOf(*p, indexOf("flt_res")), 20);
    EXPECT_EQ(valueOf(*p, indexOf("flt_atk")), 64);
    EXPECT_FLOAT_EQ(p->parameters[indexOf("flt_dcy")]->getStoredValue(), 200.0f / 127.0f);
    // Rendering after 200 is stored shows the value reaches no unit.
    renderBlock(*p); // the out-of-range value reaches no unit and breaks nothing
}

TEST_F(ProgramFiles, ExportWritesTheProgramAsStoredInTheBank)
{
    auto p = makeProcessor();
    p->setCurrentProgram(1);
    // The playing program is edited but not stored, so the export still writes 7, the bank's
    // stored value. After storeProgram the export carries 50.
    setValueOf(*p, indexOf("flt_res"), 50); // moved, not stored

    const auto f = userFolder().getChildFile("export.ZorvanProgram");
    ASSERT_TRUE(p->exportProgramFile(f.getFullPathName()));
    // A program file is the bank record's bytes as they stand, so recordInBank at offset 0 can
    // read it.
    EXPECT_EQ(fileBytes(f), bytesOf(p->getBankProgram(1)));
    EXPECT_EQ(recordInBank(fileBytes(f), 0).slots[indexOf("flt_res")].value, 7);

    p->storeProgram(1, "Veltrane Piano");
    ASSERT_TRUE(p->exportProgramFile(f.getFullPathName()));
    EXPECT_EQ(recordInBank(fileBytes(f), 0).slots[indexOf("flt_res")].value, 50);
}

TEST_F(ProgramFiles, AnExportedProgramImportsBackByteExact)
{
    auto p = makeProcessor();
    auto r = programWith("Round trip", { { "rev_rsz", 3 } });
    // The reserved bytes and one slot's normValue are given arbitrary contents. This shows that
    // importing into slot 6 and exporting keeps every byte.
    std::memset(r.reserved, 0x5A, sizeof r.reserved); // carried as it stands
    r.slots[0].normValue = 0.123f;
    const auto original = bytesOf(r);
    const auto in = writeProgramFile("in.ZorvanProgram", original);

    ASSERT_TRUE(p->importProgramFiles(juce::StringArray(in.getFullPathName()), 6));
    p->setCurrentProgram(6);
    const auto out = userFolder().getChildFile("out.ZorvanProgram");
    ASSERT_TRUE(p->exportProgramFile(out.getFullPathName()));
    EXPECT_EQ(fileBytes(out), original);
}

TEST_F(ProgramFiles, ExportingWhereNoFolderCanBeMadeFails)
{
    auto p = makeProcessor();
    const auto blocker = writeProgramFile("a-file", juce::MemoryBlock(1, true));
    // A path under an existing regular file cannot get its folder made, so the export fails; an
    // empty path fails too.
    EXPECT_FALSE(p->exportProgramFile(blocker.getChildFile("x.ZorvanProgram").getFullPathName()));
    EXPECT_FALSE(p->exportProgramFile(""));
}

TEST_F(ProgramFiles, AnExportIntoANewFolderThatAnotherProcessMakesAtThatMomentIsWritten)
{
    auto p = makeProcessor();
    const auto base = userFolder().getChildFile("New folder");
    const auto target = base.getChildFile("Deeper");
    // Made by another process just after the export found it missing: the
    // export's own folder, or only the folder above it.
    const struct { const char* what; juce::File folder; } cases[] = {
        { "its folder", target },
        { "a folder above it", base },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        base.deleteRecursively();
        // FolderMadeMeanwhile creates the folder during the export, after the export has found it
        // missing. The export must still succeed whether that folder or the one above it appears.
        const FolderMadeMeanwhile meanwhile(c.folder);
        const auto file = target.getChildFile("export.ZorvanProgram");
        EXPECT_TRUE(p->exportProgramFile(file.getFullPathName()));
        EXPECT_TRUE(meanwhile.happened());
        EXPECT_EQ(fileBytes(file), bytesOf(p->getBankProgram(0)));
    }
}

TEST_F(ProgramFiles, DroppedFilesFillSlotsFromTheTargetAndWrapAround)
{
    auto p = makeProcessor();
    p->setCurrentProgram(3);
    const auto bankBefore = fileBytes(bankFile());
    juce::StringArray paths;
    for (auto name : { "A", "B", "C" })
        paths.add(writeProgramFile(juce::String(name) + ".ZorvanProgram", bytesOf(programWith(name, {}))).getFullPathName());

    // Three files dropped at slot 126 fill 126, then 127, then wrap to 0.
    ASSERT_TRUE(p->importProgramFiles(paths, 126));
    EXPECT_EQ(p->getProgramName(126), "A");
    EXPECT_EQ(p->getProgramName(127), "B");
    EXPECT_EQ(p->getProgramName(0), "C");
    EXPECT_EQ(p->getCurrentProgram(), 3);
    // The current number and edit buffer stay as they were. Dropped files only fill bank slots in
    // memory, and the bank file on disk is unchanged.
    EXPECT_EQ(p->getEditBufferName(), "Call from Another Place");
    EXPECT_EQ(fileBytes(bankFile()), bankBefore) << "the next save writes them";
}

TEST_F(ProgramFiles, ADroppedInvalidFileStopsTheImportAfterTheValidOnes)
{
    auto p = makeProcessor();
    juce::StringArray paths;
    paths.add(writeProgramFile("good.ZorvanProgram", bytesOf(programWith("Good", {}))).getFullPathName());
    paths.add(writeProgramFile("bad.ZorvanProgram", juce::MemoryBlock(6696, true)).getFullPathName());
    paths.add(writeProgramFile("late.ZorvanProgram", bytesOf(programWith("Late", {}))).getFullPathName());

    // The all-zero file stops the import. Good lands in 10, slots 11 and 12 keep their previous
    // programs, and Late is never taken.
    EXPECT_FALSE(p->importProgramFiles(paths, 10));
    EXPECT_EQ(p->getProgramName(10), "Good");
    EXPECT_EQ(p->getProgramName(11), "Hard Hit");
    EXPECT_EQ(p->getProgramName(12), "Middle East Scream");

    // An empty list succeeds, and slot -1 wraps to 127.
    EXPECT_TRUE(p->importProgramFiles({}, 0));
    EXPECT_TRUE(p->importProgramFiles(juce::StringArray(paths[0]), -1)) << "a slot outside the bank wraps into it";
    EXPECT_EQ(p->getProgramName(127), "Good");
}

TEST_F(ProgramFiles, ABankExportedAndImportedAgainReplacesTheBankAndPlaysProgramZero)
{
    auto p = makeProcessor();
    p->changeProgramName(0, "Exported first");
    const auto f = userFolder().getChildFile("mine.ZorvanBank");
    ASSERT_TRUE(p->saveBankFile(f.getFullPathName()));
    EXPECT_EQ(fileBytes(f).getSize(), bankFileSize);

    // initBank and selecting program 8 come before the load so its effect shows: the current
    // number returns to 0 and the edit buffer takes program 0's name.
    p->initBank();
    const auto dataBankBefore = fileBytes(bankFile());
    p->setCurrentProgram(8);
    ASSERT_TRUE(p->loadBankFile(f.getFullPathName(), true));
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getEditBufferName(), "Exported first");
    EXPECT_EQ(p->getProgramName(1), "Veltrane Piano");
    // The loaded bank replaces the one in memory, while the data folder's file stays as it was
    // after initBank.
    EXPECT_EQ(fileBytes(bankFile()), dataBankBefore) << "importing a bank does not write the data folder's bank";

    const auto programFile = writeProgramFile("one.ZorvanProgram", bytesOf(programWith("One", {})));
    // A program-sized file is not a bank and is refused.
    EXPECT_FALSE(p->loadBankFile(programFile.getFullPathName(), true));
}
