#pragma once
// Reading and writing the text fields of a ProgramRecord. Records come from
// files and hosts, so nothing here trusts a terminator to be present: every
// read stops at the end of its field.

#include <juce_core/juce_core.h>

#include "ProgramRecord.h"

/** Writes text as UTF-8 into a NUL-terminated field of `fieldSize` bytes. Text
    longer than fieldSize - 1 bytes is cut at the last whole character that
    fits; the bytes after the terminator are zeroed. */
void writeTextField(char* field, size_t fieldSize, const juce::String& text);

/** The text of a NUL-terminated UTF-8 field, read no further than fieldSize
    bytes; a field without a terminator gives its first fieldSize - 1 bytes
    (whole characters), as much as writeTextField stores. Bytes that are not valid UTF-8 are read as Latin-1, so a damaged name
    still shows something and never fails; such text ends where its UTF-8 form
    would no longer fit the field, so it survives being written back. */
juce::String readTextField(const char* field, size_t fieldSize);

/** Sets both name and secondName, as every writer of a record does. */
void writeProgramName(ProgramRecord& record, const juce::String& name);

/** The record's name, read as readTextField does. */
juce::String readProgramName(const ProgramRecord& record);

/** Index of the parameter whose id equals the slot's id exactly, or -1; an id
    without a terminator inside its 16 bytes matches nothing. No allocation:
    safe on the audio thread. */
int findSlotParameterIndex(const ParameterSlot& slot) noexcept;

/** True when the first four bytes are the record magic, little-endian. */
bool startsWithProgramMagic(const void* data, size_t size) noexcept;

/** Zeroes slots 68..255 and the reserved bytes, as every bank save does. */
void clearUnusedProgramFields(ProgramRecord& record) noexcept;
