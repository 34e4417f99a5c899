// The bank in the data folder, the factory bank and the bank operations.
#include "ProgramTestSupport.h"

#include <sys/stat.h>

using namespace zvtest;

namespace
{
// Each test starts and ends with an empty data folder. A processor created in a test therefore
// finds no bank file unless the test writes one first.
class BankFile : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

// Expected names of programs 0 to 85, in bank order. Two names begin with a space, and the
// comparison keeps that space.
const char* const factoryNames[86] = {
    "Welcome to Veltrane", "Veltrane Piano", "Anguish & Fear", "Call from Another Place", "Deep Bones",
    "Lost in NowhereLand", "The Monk", "Paow Lead", "Thin Ice Pad", "Vogon Poetry", "Bird Pad", "Hard Hit",
    "Middle East Scream", "Acid Psycho", "Switched On...", "Baroque Pipes", "Chorus Bass", "Dirty Tuba Bass",
    "Fat Bass", "LoFi Veltrane", "Meditation", "Meditation 2", "Omni Crescendo", "Purple Pad", "Shine Off",
    "Fairy Blows", "Dreaming Archos", "Strings At Length", "Mellow Strings", "Night Orchestra", "Ensemble",
    "Blowing Cello", "Dark Solina", "Cheesy Orchestra", "Violas", "Violins", "Pure Strings", "Strings Psycho",
    "Fast Dark Strings", "Analog Vienna", "Vibe Horn", "Big Horns", "Leader", "Van Tolmer", "Space Trumpets",
    "Expressive Trombone", "Vowels Strings", "Talking Brass", "Moogish Poly", "Analogue Mixture", "Mellotron #5",
    "Pharadise", "Another Piano", "Slow Rise", "Light Strings", "High Brass", "Brass for Arpeggios", "Miao Brass",
    "Middle Brass", "Sweepy Brasso", "Steel Drum Brass", "Fast Brass Vibrato", "Nasty Choir", "Groungy Call Type A",
    "Groungy Call Type B", "Reverse Voices Phaser", "Reverse Voices", " Low Voices", "Sing Buddy", "Space & Ambience",
    "Deep Velt", "Fast Funky Keys", "Raindrops", "Touch Hits", "Echoed Motorcycle", "Wide Keys", "Phasing",
    " Ahhashia", "Broken Tos", "Interspace", "Noizze", "Reflex Cave", "Reso-duck", "Stop me!", "The Scale", "The sin",
};

/** Program 0: every default except these. */
const std::pair<const char*, int> welcomeChanges[] = {
    { "seq_mid", 49 }, { "sft_f16", 1 }, { "sln_vol", 97 }, { "com_mst", 76 },
    { "geq_vol", 76 }, { "geq_byp", 1 }, { "edt_nsl", 14 }, { "edt_smd", 1 },
};

/** Program 1, all 68 values in table order. */
const int pianoValues[numParameters] = {
    0, 0, 120, 7, 1, 73,                 // brass
    49, 2, 14, 1, 0, 0, 50, 104,         // strings
    64, 32, 0, 1,                        // modulation
    1, 90,                               // transpose, master
    66, 52, 76, 111, 0, 127, 113, 95, 1, // graphic equaliser
    0, 0, 127, 50, 1, 1,                 // phaser
    52, 21, 16, 1,                       // chorus
    5, 0, 46, 59, 17, 0,                 // delay
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0, 1, 0, 33, 0, 0, // edit page
    47, 64, 127, 16,                     // reverb
};

// Linear search of welcomeChanges by parameter index. For example, the index of "com_mst" gives
// 76. Any index not listed falls back to the table default.
int welcomeValue(int index)
{
    for (const auto& c : welcomeChanges)
        if (indexOf(c.first) == index)
            return c.second;
    return parameterTable[index].defaultValue;
}

// The whole factory bank as bankFileSize bytes. This is the reference that bank files on disk are
// compared against.
juce::MemoryBlock factoryBytes()
{
    const auto bank = factoryBank();
    return bytesOf(bank.data(), bankFileSize);
}
} // namespace

//==============================================================================
TEST(FactoryBank, IsBuiltInWithTheMagicAndSizeOfABankFile)
{
    std::vector<ProgramRecord> bank(numPrograms);
    ASSERT_TRUE(Processor::copyFactoryBank(bank.data()));
    // The bank is exactly the size of a bank file. Its first four bytes are the magic in file
    // order, "0TVZ".
    EXPECT_EQ(bank.size() * sizeof(ProgramRecord), 857088u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[0]), 4), "0TVZ");
}

TEST(FactoryBank, EveryRecordIsWellFormed)
{
    const auto bank = factoryBank();
    for (int n = 0; n < numPrograms; ++n)
    {
        SCOPED_TRACE(n);
        const auto& r = bank[(size_t) n];
        EXPECT_EQ(r.magic, programMagic);
        EXPECT_EQ(r.version, programVersion);
        EXPECT_STREQ(r.category, "Instrument|Synth");
        // memcmp covers the whole name field, so the bytes after the terminator must also match
        // secondName.
        EXPECT_EQ(std::memcmp(r.name, r.secondName, sizeof r.name), 0);
        for (int i = 0; i < numParameters; ++i)
        {
            EXPECT_STREQ(r.slots[i].id, parameterTable[i].id);
            EXPECT_GE(r.slots[i].value, 0);
            EXPECT_LE(r.slots[i].value, parameterTable[i].maxValue) << parameterTable[i].id;
        }
        // Bytes of the slots from numParameters up to numProgramSlots. They must be zero, like the
        // reserved block; a MemoryBlock built with true is zero-filled.
        const size_t unused = sizeof(ParameterSlot) * (numProgramSlots - numParameters);
        EXPECT_EQ(bytesOf(&r.slots[numParameters], unused), juce::MemoryBlock(unused, true));
        EXPECT_EQ(bytesOf(r.reserved, sizeof r.reserved), juce::MemoryBlock(sizeof r.reserved, true));
    }
}

TEST(FactoryBank, NamesProgramsZeroTo85AsTheInstrumentShipsThem)
{
    const auto bank = factoryBank();
    for (int n = 0; n < 86; ++n)
        EXPECT_EQ(readProgramName(bank[(size_t) n]), juce::String(factoryNames[n])) << n;
}

TEST(FactoryBank, ProgramZeroIsWelcomeToVeltrane)
{
    const auto bank = factoryBank();
    const auto& r = bank[0];
    // Program 0 is the table defaults with only the eight welcomeChanges applied.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(r.slots[i].value, welcomeValue(i)) << parameterTable[i].id;
}

TEST(FactoryBank, ProgramOneIsVeltranePiano)
{
    const auto bank = factoryBank();
    const auto& r = bank[1];
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(r.slots[i].value, pianoValues[i]) << parameterTable[i].id;
}

TEST(FactoryBank, Programs86To127AreExactlyTheInitPrograms)
{
    const auto bank = factoryBank();
    // Byte comparison, so the names of programs 86 onward must be the init names too.
    for (int n = 86; n < numPrograms; ++n)
        EXPECT_EQ(bytesOf(bank[(size_t) n]), bytesOf(Processor::makeInitProgram(n))) << n;
}

//==============================================================================
TEST_F(BankFile, AnUnusableBankFileAtCreationIsReplacedByTheFactoryBank)
{
    struct Case { const char* what; bool exists; juce::MemoryBlock bytes; };
    auto wrongMagic = factoryBytes();
    // Only the first byte changes, so the size is right but the magic is not.
    static_cast<char*>(wrongMagic.getData())[0] = 'Z'; // "ZTVZ"
    auto shortBank = factoryBytes();
    shortBank.setSize(bankFileSize - 1);
    auto longBank = factoryBytes();
    longBank.append("x", 1);

    // The short and long cases show the size must match bankFileSize exactly. The all-zeros case
    // has the right size but no magic.
    const Case cases[] = {
        { "missing", false, {} },
        { "100 bytes", true, juce::MemoryBlock(100, true) },
        { "one byte short", true, shortBank },
        { "one byte long", true, longBank },
        { "wrong magic", true, wrongMagic },
        { "all zeros", true, juce::MemoryBlock(bankFileSize, true) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous case left the factory bank on disk, so each case starts again from an empty
        // folder.
        clearDataFolder();
        if (c.exists)
            writeBytes(bankFile(), c.bytes);

        auto p = openProcessor();
        // Every unusable file, or no file at all, ends with the factory bank written to disk.
        // Program 0 is selected with its Welcome values.
        EXPECT_EQ(fileBytes(bankFile()), factoryBytes()) << "the factory bank is written over the file";
        EXPECT_EQ(p->getCurrentProgram(), 0);
        EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ(valueOf(*p, i), welcomeValue(i)) << parameterTable[i].id;
    }
}

TEST_F(BankFile, AValidBankFileAtCreationIsPlayed)
{
    writeBytes(bankFile(), bankWith(0, programWith("Mine", { { "flt_atk", 5 } })));
    auto p = openProcessor();
    EXPECT_EQ(p->getEditBufferName(), "Mine");
    EXPECT_EQ(p->getProgramName(0), "Mine");
    // Parameter 0 is flt_atk, so this reads the value stored in the file, not the default.
    EXPECT_EQ(valueOf(*p, 0), 5);
}

TEST_F(BankFile, TheBankIsWrittenWhenTheProcessorGoes)
{
    auto p = makeProcessor();
    p->changeProgramName(3, "Renamed");
    // Renaming changes only memory. The file is written when the processor is destroyed by
    // p.reset().
    EXPECT_EQ(readProgramName(recordInBank(fileBytes(bankFile()), 3)), "Call from Another Place") << "renaming does not save";
    p.reset();
    EXPECT_EQ(readProgramName(recordInBank(fileBytes(bankFile()), 3)), "Renamed");
}

TEST_F(BankFile, LoadRefusesFilesOfTheWrongSizeOrMagicAndKeepsTheBank)
{
    auto p = makeProcessor();
    p->setCurrentProgram(4);
    // Program 4 is selected and program 3 is snapshotted. Each refused load must then leave both
    // the selection and the bank record unchanged.
    const auto before = bytesOf(p->getBankProgram(3));

    auto readingOrderMagic = bankWith(3, programWith("Other", {}));
    // "ZVT0" reverses the stored magic. Refusing it shows the check compares the bytes as they lie
    // in the file.
    std::memcpy(readingOrderMagic.getData(), "ZVT0", 4);
    auto shortBank = bankWith(3, programWith("Other", {}));
    shortBank.setSize(bankFileSize - 1);
    auto longBank = bankWith(3, programWith("Other", {}));
    longBank.append("x", 1);

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "857,087 bytes", shortBank },
        { "857,089 bytes", longBank },
        { "empty", {} },
        { "magic in reading order", readingOrderMagic },
        { "a program file", bytesOf(programWith("Other", {})) },
    };
    const auto file = userFolder().getChildFile("offered.ZorvanBank");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        file.deleteFile();
        // The empty case writes nothing after deleteFile, so the load finds no file at all.
        if (c.bytes.getSize() > 0)
            writeBytes(file, c.bytes);
        EXPECT_FALSE(p->loadBankFile(file.getFullPathName(), true));
        EXPECT_EQ(bytesOf(p->getBankProgram(3)), before);
        EXPECT_EQ(p->getCurrentProgram(), 4);
    }

    // A whole bank when its size is checked, another size by the time it is read.
    for (const size_t sizeAtRead : { bankFileSize / 2, bankFileSize - 1, bankFileSize + 1 })
    {
        SCOPED_TRACE(sizeAtRead);
        const auto whole = bankWith(3, programWith("Other", {}));
        writeBytes(file, whole);
        // The hook runs after the size has been checked and rewrites the file. Bytes of whole are
        // copied up to the smaller size, and the rest is zero. For bankFileSize + 1, that means
        // all of whole plus one zero byte. The load must still fail, so the size of what is read
        // counts, not only the size checked first.
        p->bankReadHookForTesting = [&] {
            juce::MemoryBlock changed(sizeAtRead, true);
            changed.copyFrom(whole.getData(), 0, juce::jmin(sizeAtRead, bankFileSize));
            writeBytes(file, changed);
        };
        EXPECT_FALSE(p->loadBankFile(file.getFullPathName(), true));
        // The hook captures whole and sizeAtRead by reference, and both end with this iteration.
        // It is cleared before any later load could call it.
        p->bankReadHookForTesting = nullptr;
        EXPECT_EQ(bytesOf(p->getBankProgram(3)), before);
        EXPECT_EQ(p->getCurrentProgram(), 4);
    }
    // A missing file, an empty path and a relative path are all refused.
    EXPECT_FALSE(p->loadBankFile(userFolder().getChildFile("missing.ZorvanBank").getFullPathName(), true));
    EXPECT_FALSE(p->loadBankFile("", true));
    EXPECT_FALSE(p->loadBankFile("relative/path.ZorvanBank", true));
}

TEST_F(BankFile, OnlyRecordZerosMagicIsCheckedAndAnEmptyRecordPlaysTheDefaults)
{
    auto p = makeProcessor();
    auto bytes = bankWith(0, programWith("First", { { "flt_atk", 3 } }));
    // Record 5 is zeroed entirely, magic included. The load still succeeds because only record 0's
    // magic is checked.
    std::memset(static_cast<char*>(bytes.getData()) + 5 * sizeof(ProgramRecord), 0, sizeof(ProgramRecord));
    const auto file = userFolder().getChildFile("five-empty.ZorvanBank");
    writeBytes(file, bytes);

    ASSERT_TRUE(p->loadBankFile(file.getFullPathName(), true));
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getEditBufferName(), "First") << "program 0 is selected anew";
    EXPECT_EQ(valueOf(*p, 0), 3);

    p->setCurrentProgram(5);
    // Selecting the zeroed record gives an empty name and the default of every parameter.
    EXPECT_EQ(p->getEditBufferName(), "");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(*p, i), parameterTable[i].defaultValue) << parameterTable[i].id;
}

TEST_F(BankFile, LoadingWithoutSelectingKeepsTheSound)
{
    auto p = makeProcessor();
    const auto file = userFolder().getChildFile("other.ZorvanBank");
    writeBytes(file, bankWith(0, programWith("First", { { "flt_atk", 3 } })));
    ASSERT_TRUE(p->loadBankFile(file.getFullPathName(), false));
    EXPECT_EQ(p->getProgramName(0), "First");
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
    // Passing false replaces the bank but not the edit buffer. Parameter 0 keeps program 0's 64
    // instead of the loaded 3.
    EXPECT_EQ(valueOf(*p, 0), 64);
}

TEST_F(BankFile, SavingClearsUnusedSlotsAndReservedBytesOfEveryRecord)
{
    auto withData = bankWith(9, programWith("Nine", {}));
    for (int n = 0; n < numPrograms; ++n)
    {
        auto* r = reinterpret_cast<ProgramRecord*>(static_cast<char*>(withData.getData()) + (size_t) n * sizeof(ProgramRecord));
        // Slot 100 lies beyond the 68 used slots. Both it and the reserved bytes are filled in
        // every record, not only in the one stored.
        std::strcpy(r->slots[100].id, "flt_atk");
        r->slots[100].value = 99;
        std::memset(r->reserved, 0x7F, sizeof r->reserved);
    }
    writeBytes(bankFile(), withData);

    auto p = openProcessor();
    // Storing one program rewrites the whole bank file. That is why every record's extra data must
    // come out cleared.
    EXPECT_TRUE(p->storeProgram(7, "Test"));
    const auto saved = fileBytes(bankFile());
    ASSERT_EQ(saved.getSize(), bankFileSize);
    for (int n = 0; n < numPrograms; ++n)
    {
        const auto r = recordInBank(saved, n);
        EXPECT_EQ(r.slots[100].value, 0) << n;
        EXPECT_EQ(r.slots[100].id[0], 0) << n;
        EXPECT_EQ(bytesOf(r.reserved, sizeof r.reserved), juce::MemoryBlock(sizeof r.reserved, true)) << n;
    }
    EXPECT_EQ(readProgramName(recordInBank(saved, 9)), "Nine") << "everything else stays";
}

TEST_F(BankFile, StoringWritesTheCurrentValuesIntoTheSlotAndTheFile)
{
    auto p = makeProcessor();
    setValueOf(*p, indexOf("flt_res"), 100);
    // The record keeps both forms: the integer value 63 and the normalised 0.5.
    p->parameters[indexOf("flt_atk")]->setValue(0.5f);  // stored as 63
    p->parameters[indexOf("brs_tog")]->setValue(0.999f); // stored as 0
    const auto editBefore = bytesOf(p->getEditBuffer());

    p->storeProgram(7, "Test");

    EXPECT_EQ(p->getCurrentProgram(), 7);
    const auto r = recordInBank(fileBytes(bankFile()), 7);
    EXPECT_STREQ(r.name, "Test");
    EXPECT_STREQ(r.secondName, "Test");
    EXPECT_EQ(r.magic, programMagic);
    EXPECT_STREQ(r.category, "Instrument|Synth");
    EXPECT_EQ(r.slots[indexOf("flt_res")].value, 100);
    EXPECT_EQ(r.slots[indexOf("flt_atk")].value, 63);
    EXPECT_FLOAT_EQ(r.slots[indexOf("flt_atk")].normValue, 0.5f);
    EXPECT_EQ(r.slots[indexOf("brs_tog")].value, 0);
    EXPECT_EQ(bytesOf(p->getBankProgram(7)), bytesOf(r));
    // Storing does not touch the edit buffer.
    EXPECT_EQ(bytesOf(p->getEditBuffer()), editBefore) << "UNDO still returns to the program as applied";
}

TEST_F(BankFile, StoringOutsideTheBankChangesNothing)
{
    auto p = makeProcessor();
    const auto before = fileBytes(bankFile());
    // 128 and -1 lie outside the bank. The file and the current program number stay as they were.
    p->storeProgram(128, "No");
    p->storeProgram(-1, "No");
    EXPECT_EQ(fileBytes(bankFile()), before);
    EXPECT_EQ(p->getCurrentProgram(), 0);
}

TEST_F(BankFile, SwappingExchangesRecordsAndSavesButKeepsTheSound)
{
    auto p = makeProcessor();
    p->setCurrentProgram(1);
    const auto one = bytesOf(p->getBankProgram(1));
    const auto four = bytesOf(p->getBankProgram(4));

    p->swapPrograms(1, 4);

    // The current program number stays 1 and the sound stays Veltrane Piano; 120 is its flt_rng.
    // Only the records move, in memory and in the file.
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(p->getEditBufferName(), "Veltrane Piano");
    EXPECT_EQ(valueOf(*p, indexOf("flt_rng")), 120);
    EXPECT_EQ(bytesOf(p->getBankProgram(1)), four);
    EXPECT_EQ(bytesOf(p->getBankProgram(4)), one);
    const auto saved = fileBytes(bankFile());
    EXPECT_EQ(bytesOf(recordInBank(saved, 1)), four);
    EXPECT_EQ(bytesOf(recordInBank(saved, 4)), one);

    // A program number outside the bank makes the swap a no-op.
    p->swapPrograms(1, 200); // ignored
    EXPECT_EQ(bytesOf(p->getBankProgram(1)), four);
}

TEST_F(BankFile, InitBankSavesInitProgramsAndPlaysProgramZeroAgain)
{
    auto p = makeProcessor();
    // This change is discarded: initBank replaces every record, then plays program 0 from the new
    // records.
    setValueOf(*p, 0, 1);
    EXPECT_TRUE(p->initBank());

    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getEditBufferName(), "Init Program 0");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(*p, i), parameterTable[i].defaultValue) << parameterTable[i].id;
    const auto saved = fileBytes(bankFile());
    for (int n = 0; n < numPrograms; ++n)
        EXPECT_EQ(bytesOf(recordInBank(saved, n)), bytesOf(Processor::makeInitProgram(n))) << n;
}

TEST_F(BankFile, ReloadingTheFactoryBankSavesItAndPlaysProgramZero)
{
    auto p = makeProcessor();
    p->initBank();
    // The test selects 3 after initBank, so both the bank contents and the selection must come
    // back.
    p->setCurrentProgram(3);
    EXPECT_TRUE(p->reloadFactoryBank());
    EXPECT_EQ(fileBytes(bankFile()), factoryBytes());
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
    // 76 is one of Welcome's changes, so it tells the factory program apart from the init
    // defaults.
    EXPECT_EQ(valueOf(*p, indexOf("com_mst")), 76);
}

TEST_F(BankFile, SavingOverAReadOnlyFileFailsAndKeepsFileAndBank)
{
    auto p = makeProcessor();
    const auto file = userFolder().getChildFile("locked.ZorvanBank");
    writeBytes(file, juce::MemoryBlock(10, true));
    ASSERT_TRUE(file.setReadOnly(true));

    p->changeProgramName(2, "Kept in memory");
    // A read-only target makes the save fail. The file keeps its 10 zero bytes, and the rename
    // stays in memory.
    EXPECT_FALSE(p->saveBankFile(file.getFullPathName()));
    EXPECT_EQ(fileBytes(file), juce::MemoryBlock(10, true));
    EXPECT_EQ(p->getProgramName(2), "Kept in memory");
    file.setReadOnly(false);
}

TEST_F(BankFile, AFailedSaveOfTheDataFolderBankLeavesThePreviousFileWhole)
{
    auto p = makeProcessor();
    const auto before = fileBytes(bankFile());
    ASSERT_TRUE(bankFile().setReadOnly(true));
    // The write is refused, yet the new name is kept in memory and the old file stays as it was.
    EXPECT_FALSE(p->storeProgram(5, "Not saved")) << "the failed write is reported";
    EXPECT_EQ(fileBytes(bankFile()), before);
    EXPECT_EQ(p->getProgramName(5), "Not saved");
    juce::StringArray files;
    for (const auto& f : dataFolder().findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        files.add(f.getFileName());
    // StringArray::sort(false) is a case-sensitive ascending sort, so the dot-named lock file
    // comes first. Any leftover temporary file would add a name and break the match.
    files.sort(false);
    EXPECT_EQ(files.joinIntoString(" "), ".Veltrane_DefaultBank.ZorvanBank.lock Veltrane_DefaultBank.ZorvanBank")
        << "no temporary file is left behind, only the bank's save lock file";
    bankFile().setReadOnly(false);
}

TEST_F(BankFile, BankCommandsReportABankFileThatCannotBeWrittenAndKeepTheBankInMemory)
{
    auto p = makeProcessor();
    const auto blocker = userFolder().getChildFile("a-file");
    writeBytes(blocker, juce::MemoryBlock(1, true));
    // The path goes under an ordinary file, so no folder can be made there and every bank write
    // fails.
    p->bankFilePath = blocker.getChildFile("sub/bank.ZorvanBank").getFullPathName();

    // Each command reports the failed write but still changes the bank in memory. storeProgram
    // keeps the name, initBank renames program 4 to its init name, and reloadFactoryBank restores
    // program 0's factory name.
    EXPECT_FALSE(p->storeProgram(4, "Only in memory"));
    EXPECT_EQ(p->getProgramName(4), "Only in memory");
    EXPECT_FALSE(p->initBank());
    EXPECT_EQ(p->getProgramName(4), "Init Program 4");
    EXPECT_FALSE(p->reloadFactoryBank());
    EXPECT_EQ(p->getProgramName(0), "Welcome to Veltrane");
}

TEST_F(BankFile, SavingWhereNoFolderCanBeMadeFails)
{
    auto p = makeProcessor();
    const auto blocker = userFolder().getChildFile("a-file");
    writeBytes(blocker, juce::MemoryBlock(1, true));
    // A folder cannot be made under a file, an empty path names no file, and a folder path is not
    // a file. All three return false.
    EXPECT_FALSE(p->saveBankFile(blocker.getChildFile("sub/bank.ZorvanBank").getFullPathName()));
    EXPECT_FALSE(p->saveBankFile(""));
    EXPECT_FALSE(p->saveBankFile(userFolder().getFullPathName())) << "a folder is not a file";
}

TEST_F(BankFile, SavingToANewPathMakesTheFoldersAndWritesTheBankExactly)
{
    auto p = makeProcessor();
    const auto file = userFolder().getChildFile("new/folders/export.ZorvanBank");
    // The data folder started empty, so the processor holds the factory bank. The export must
    // equal it byte for byte, with the missing folders created.
    ASSERT_TRUE(p->saveBankFile(file.getFullPathName()));
    EXPECT_EQ(fileBytes(file), factoryBytes());
}
