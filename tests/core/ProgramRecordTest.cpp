// The program record as a file format, and reading and writing its text fields.
#include "ProgramTestSupport.h"

#include <cstddef>

using namespace zvtest;

TEST(ProgramRecord, LayoutIsTheFileFormatByteForByte)
{
    // A slot is 24 bytes: a 16-byte id text from offset 0, then the integer value at 16 and the
    // float normValue at 20, with no padding between them.
    EXPECT_EQ(sizeof(ParameterSlot), 24u);
    EXPECT_EQ(offsetof(ParameterSlot, id), 0u);
    EXPECT_EQ(offsetof(ParameterSlot, value), 16u);
    EXPECT_EQ(offsetof(ParameterSlot, normValue), 20u);

    // Field widths follow from the offsets. name and secondName take 128 bytes each, category 32
    // (264 to 296), and slots 6144 (296 to 6440, so 256 slots of 24 bytes). reserved takes the
    // last 256 (6440 to 6696).
    EXPECT_EQ(sizeof(ProgramRecord), 6696u);
    EXPECT_EQ(offsetof(ProgramRecord, magic), 0u);
    EXPECT_EQ(offsetof(ProgramRecord, version), 4u);
    EXPECT_EQ(offsetof(ProgramRecord, name), 8u);
    EXPECT_EQ(offsetof(ProgramRecord, secondName), 136u);
    EXPECT_EQ(offsetof(ProgramRecord, category), 264u);
    EXPECT_EQ(offsetof(ProgramRecord, slots), 296u);
    EXPECT_EQ(offsetof(ProgramRecord, reserved), 6440u);
    // A bank is 128 records back to back: 128 × 6696 = 857088.
    EXPECT_EQ(bankFileSize, 857088u);
}

TEST(ProgramRecord, IntegersAreLittleEndianAndTheMagicReadsAsThePluginCodeReversed)
{
    const auto r = Processor::makeInitProgram(0);
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "0TVZ");
    // Version 65536 is 0x00010000, which stored little-endian is the bytes 00 00 01 00.
    const unsigned char version[] = { 0x00, 0x00, 0x01, 0x00 };
    EXPECT_EQ(std::memcmp(b + 4, version, 4), 0);

    // Slot 10 starts at 296 + 10 × 24 = 536; its value, 1, sits 16 bytes further on as 01 00 00
    // 00.
    const auto* slot10 = b + 296 + 10 * 24; // sft_f08, default 1
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot10)), "sft_f08");
    const unsigned char one[] = { 0x01, 0x00, 0x00, 0x00 };
    EXPECT_EQ(std::memcmp(slot10 + 16, one, 4), 0);
}

TEST(ProgramRecord, InitProgramHoldsEveryDefaultInTableOrderAndNothingElse)
{
    const auto r = Processor::makeInitProgram(5);
    EXPECT_EQ(r.magic, programMagic);
    EXPECT_EQ(r.version, 65536u);
    EXPECT_STREQ(r.name, "Init Program 5");
    EXPECT_STREQ(r.secondName, "Init Program 5");
    EXPECT_STREQ(r.category, "Instrument|Synth");

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(r.slots[i].id, parameterTable[i].id);
        EXPECT_EQ(r.slots[i].value, parameterTable[i].defaultValue);
        EXPECT_FLOAT_EQ(r.slots[i].normValue, (float) parameterTable[i].defaultValue / 127.0f);
    }
    EXPECT_EQ(r.slots[10].value, 1);
    EXPECT_FLOAT_EQ(r.slots[10].normValue, 1.0f / 127.0f); // the divisor is 127 for switches too

    // Slots from numParameters up to numProgramSlots must be all zero bytes, and so must the
    // reserved area.
    const auto zeroSlots = juce::MemoryBlock(sizeof(ParameterSlot) * (numProgramSlots - numParameters), true);
    EXPECT_EQ(bytesOf(&r.slots[numParameters], zeroSlots.getSize()), zeroSlots);
    EXPECT_EQ(bytesOf(r.reserved, sizeof r.reserved), juce::MemoryBlock(sizeof r.reserved, true));
    // Bytes after each name's terminator are zero too.
    EXPECT_EQ(bytesOf(r.name + 14, 128 - 14), juce::MemoryBlock(128 - 14, true));
}

TEST(ProgramRecord, InitProgramNamesCarryTheirNumber)
{
    EXPECT_STREQ(Processor::makeInitProgram(0).name, "Init Program 0");
    EXPECT_STREQ(Processor::makeInitProgram(127).name, "Init Program 127");
}

//==============================================================================
struct NameCase
{
    const char* what;
    juce::String text;
    size_t expectedBytes; // of UTF-8 kept
};

TEST(ProgramNameField, LongNamesAreCutAtTheLastWholeCharacterThatFits)
{
    const juce::String e_acute = juce::String::fromUTF8("\xc3\xa9");   // 2 bytes
    const juce::String euro = juce::String::fromUTF8("\xe2\x82\xac");   // 3 bytes
    const juce::String note = juce::String::fromUTF8("\xf0\x9d\x84\x9e"); // 4 bytes

    // The name field holds 127 bytes plus a terminator, and a cut keeps only whole characters. So
    // 150 two-byte characters keep 63 (126 bytes), 100 three-byte keep 42 (126), 75 four-byte keep
    // 31 (124), and one ASCII byte plus three-byte characters keeps 1 + 42 × 3 = 127.
    const NameCase cases[] = {
        { "short", "Veltrane Piano", 14 },
        { "127 ASCII bytes fit", juce::String::repeatedString("a", 127), 127 },
        { "128 ASCII bytes lose one", juce::String::repeatedString("a", 128), 127 },
        { "300 bytes of 2-byte characters", juce::String::repeatedString(e_acute, 150), 126 },
        { "300 bytes of 3-byte characters", juce::String::repeatedString(euro, 100), 126 },
        { "300 bytes of 4-byte characters", juce::String::repeatedString(note, 75), 124 },
        { "one ASCII byte then 3-byte characters", "x" + juce::String::repeatedString(euro, 100), 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProgramRecord r {};
        // Filling the record with 0x55 first shows that the writer zeroes the rest of name and
        // secondName and leaves category, the next field, alone.
        std::memset(&r, 0x55, sizeof r);
        writeProgramName(r, c.text);

        EXPECT_EQ(strnlen(r.name, sizeof r.name), c.expectedBytes);
        EXPECT_EQ(std::memcmp(r.name, r.secondName, sizeof r.name), 0);
        EXPECT_EQ(bytesOf(r.name + c.expectedBytes, 128 - c.expectedBytes), juce::MemoryBlock(128 - c.expectedBytes, true));
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(r.name, (int) c.expectedBytes));

        const auto readBack = readProgramName(r);
        // What reads back is a prefix of the text written, exactly as many bytes long as were
        // kept.
        EXPECT_TRUE(c.text.startsWith(readBack));
        EXPECT_EQ(std::strlen(readBack.toRawUTF8()), c.expectedBytes);
        EXPECT_EQ(r.category[0], 0x55) << "the next field is untouched";
    }
}

TEST(ProgramNameField, ANameWithoutTerminatorIsReadNoFurtherThanItsField)
{
    ProgramRecord r {};
    // The name's 128 bytes hold no terminator, and the following secondName holds text that must
    // not be appended.
    std::memset(r.name, 'A', sizeof r.name);
    std::strcpy(r.secondName, "BEYOND");
    // As much as a writer can store (127 bytes), so the name survives being written back.
    EXPECT_EQ(readProgramName(r), juce::String::repeatedString("A", 127));

    // A character cut by the end of the field must not be completed from the next field.
    std::memset(r.name, 'A', sizeof r.name);
    // The last byte of name begins a three-byte sequence whose other two bytes are the first of
    // secondName; the reader must not join them.
    r.name[127] = (char) 0xE2;
    r.secondName[0] = (char) 0x82;
    r.secondName[1] = (char) 0xAC;
    const auto text = readProgramName(r);
    EXPECT_FALSE(text.containsChar((juce::juce_wchar) 0x20AC));
    EXPECT_TRUE(text.startsWith(juce::String::repeatedString("A", 127)));
}

TEST(ProgramNameField, BytesThatAreNotUtf8StillReadAsSomeText)
{
    ProgramRecord r {};
    // Three bytes that are not valid UTF-8 follow "Ok". The expected length of 5 means each of
    // them reads as one character and the terminator ends the text.
    const char bad[] = { 'O', 'k', (char) 0xFF, (char) 0xFE, (char) 0xC3, 0 };
    std::memcpy(r.name, bad, sizeof bad);
    const auto text = readProgramName(r);
    EXPECT_EQ(text.length(), 5);
    EXPECT_TRUE(text.startsWith("Ok"));
}

//==============================================================================
TEST(ParameterSlotId, IsMatchedExactlyAndNeverReadPastItsField)
{
    // Each case is copied into a zeroed 16-byte id, so any byte not given stays zero and acts as
    // the terminator.
    struct IdCase { const char* what; std::vector<char> bytes; int expected; };
    const IdCase cases[] = {
        { "a table id", { 'f', 'l', 't', '_', 'a', 't', 'k' }, 0 },
        { "the last table id", { 'r', 'e', 'v', '_', 'r', 's', 'z' }, 67 },
        { "capital letters", { 'F', 'L', 'T', '_', 'A', 'T', 'K' }, -1 },
        { "empty", {}, -1 },
        { "a prefix", { 'f', 'l', 't', '_' }, -1 },
        { "a trailing blank", { 'f', 'l', 't', '_', 'a', 't', 'k', ' ' }, -1 },
        { "garbage after the terminator", { 'f', 'l', 't', '_', 'a', 't', 'k', 0, 'x', 'y' }, 0 },
        { "16 bytes, no terminator", std::vector<char>(16, 'f'), -1 },
        { "a table id filling all 16 bytes", { 'f', 'l', 't', '_', 'a', 't', 'k', 'f', 'l', 't', '_', 'a', 't', 'k', 'x', 'y' }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParameterSlot slot {};
        if (!c.bytes.empty())
            std::memcpy(slot.id, c.bytes.data(), c.bytes.size());
        // Only an exact match of the text up to the first zero, found within the 16 bytes, gives a
        // table index. An id with no zero in its field gives -1, even when it begins with a table
        // id.
        EXPECT_EQ(findSlotParameterIndex(slot), c.expected);
    }
}
