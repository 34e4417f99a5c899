#pragma once
// The fixed-size program record: the edit buffer, the clipboard, every bank
// entry, program files, bank files and the factory bank all use this layout.
// All integers and floats are little-endian on disk; the structs below are the
// on-disk bytes (checked by the static_asserts), so a record can be read and
// written as a whole on a little-endian machine.

#include <cstddef>
#include <cstdint>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
 #error "ProgramRecord is read and written as raw little-endian bytes"
#endif

constexpr int numProgramSlots = 256;
constexpr int numPrograms = 128;

/** The plug-in code 'ZVT0' packed with the first character in the top byte. */
constexpr uint32_t programMagic = (uint32_t('Z') << 24) | (uint32_t('V') << 16) | (uint32_t('T') << 8) | uint32_t('0');
constexpr uint32_t programVersion = 0x00010000;

struct ParameterSlot
{
    char id[16];        // parameter id, NUL-terminated; empty = unused slot
    int32_t value;      // integer value 0..maxValue: the only value read back
    float normValue;    // normalised value the integer came from; written, never read
};

struct ProgramRecord
{
    uint32_t magic;
    uint32_t version;
    char name[128];        // UTF-8, NUL-terminated, at most 127 bytes
    char secondName[128];  // same text as name
    char category[32];     // "Instrument|Synth"
    ParameterSlot slots[numProgramSlots];
    uint8_t reserved[256];
};

static_assert(sizeof(ParameterSlot) == 24, "ParameterSlot is 24 bytes on disk");
static_assert(offsetof(ParameterSlot, value) == 16 && offsetof(ParameterSlot, normValue) == 20, "slot layout");
static_assert(sizeof(ProgramRecord) == 6696, "ProgramRecord is 6696 bytes on disk");
static_assert(offsetof(ProgramRecord, version) == 4 && offsetof(ProgramRecord, name) == 8
                  && offsetof(ProgramRecord, secondName) == 136 && offsetof(ProgramRecord, category) == 264
                  && offsetof(ProgramRecord, slots) == 296 && offsetof(ProgramRecord, reserved) == 6440,
              "ProgramRecord field offsets");

constexpr std::size_t bankFileSize = sizeof(ProgramRecord) * numPrograms; // 857,088 bytes
static_assert(bankFileSize == 857088, "a bank file is 128 records and no header");
