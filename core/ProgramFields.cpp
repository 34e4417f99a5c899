#include "ProgramFields.h"

#include "ParameterTable.h"

#include <cstring>

void writeTextField(char* field, size_t fieldSize, const juce::String& text)
{
    if (fieldSize == 0)
        return;
    std::memset(field, 0, fieldSize);

    const char* utf8 = text.toRawUTF8();
    size_t length = std::strlen(utf8);
    if (length > fieldSize - 1)
    {
        length = fieldSize - 1;
        // Step back over continuation bytes (10xxxxxx) to the start of the
        // character that did not fit, so no half character is stored.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, utf8, length);
}

juce::String readTextField(const char* field, size_t fieldSize)
{
    if (fieldSize == 0)
        return {};
    size_t length = strnlen(field, fieldSize);
    if (length > fieldSize - 1)
    {
        // No terminator: read what a writer could have stored (fieldSize - 1
        // bytes, whole characters), so the text survives being written back.
        length = fieldSize - 1;
        while (length > 0 && (static_cast<unsigned char>(field[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length == 0)
        return {};

    juce::HeapBlock<char> copy(length + 1, true); // our own terminator: nothing reads past the field
    std::memcpy(copy.get(), field, length);

    if (juce::CharPointer_UTF8::isValidString(copy.get(), (int) length))
        return juce::String::fromUTF8(copy.get(), (int) length);

    // Bytes 0x80..0xFF take two bytes each in UTF-8: the text stops where its
    // UTF-8 form would no longer fit the field, so writing it back (a host
    // state, a store) and reading it again gives the same text.
    juce::String latin1;
    latin1.preallocateBytes(fieldSize);
    size_t utf8Bytes = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char>(copy[i]);
        utf8Bytes += c < 0x80 ? 1 : 2;
        if (utf8Bytes > fieldSize - 1)
            break;
        latin1 += juce::String::charToString((juce::juce_wchar) c);
    }
    return latin1;
}

void writeProgramName(ProgramRecord& record, const juce::String& name)
{
    writeTextField(record.name, sizeof record.name, name);
    std::memcpy(record.secondName, record.name, sizeof record.name);
}

juce::String readProgramName(const ProgramRecord& record)
{
    return readTextField(record.name, sizeof record.name);
}

int findSlotParameterIndex(const ParameterSlot& slot) noexcept
{
    const size_t length = strnlen(slot.id, sizeof slot.id);
    if (length == 0 || length == sizeof slot.id)
        return -1;
    for (int i = 0; i < numParameters; ++i)
    {
        const char* id = parameterTable[i].id;
        if (std::strlen(id) == length && std::memcmp(id, slot.id, length) == 0)
            return i;
    }
    return -1;
}

bool startsWithProgramMagic(const void* data, size_t size) noexcept
{
    if (data == nullptr || size < 4)
        return false;
    const auto* b = static_cast<const uint8_t*>(data);
    const uint32_t magic = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return magic == programMagic;
}

void clearUnusedProgramFields(ProgramRecord& record) noexcept
{
    for (int i = numParameters; i < numProgramSlots; ++i)
        std::memset(&record.slots[i], 0, sizeof record.slots[i]);
    std::memset(record.reserved, 0, sizeof record.reserved);
}
