#pragma once
// Every reader of outside bytes, driven by one input at a time and checked
// afterwards: shared by the fuzz targets (tests/fuzz) and by the ordinary
// suite, which runs every kept input of tests/fuzz/regressions through the
// same functions. No test framework here: a broken rule is reported through
// the complaint function the caller sets (the fuzz targets abort).
#include "ZorvanVeltraneAudioProcessor.h"

#include <cstdint>
#include <vector>

namespace zvharness
{
enum class Reader
{
    bankFile,     // a ".ZorvanBank" file, imported
    programFile,  // a ".ZorvanProgram" file, imported
    hostState,    // the plug-in's state block (VST2 chunk; the VST3 component state without the trailer)
    settingsFile, // "Settings.xml" in the data folder, read at creation and written at close
    mapFile       // "MidiMap.xml" in the data folder, read at creation and written at close
};

/** The folder name of a reader's seeds and kept inputs ("bank_file", ...). */
const char* nameOf(Reader reader);

using Complaint = void (*)(const char* what);
void setComplaint(Complaint complaint);

/** Hands `data` to the reader and then checks what must hold whatever the
    input: a host sees only values within 0..1, settings in use lie in their
    ranges, the program number is a bank slot, a saved state restores to the
    same state, and the reader's file and the processor still work. Inputs
    shorter than a bank or program file are laid over the start of a real one,
    so that short inputs reach past the size check. */
void read(Reader reader, ZorvanVeltraneAudioProcessor& p, const uint8_t* data, size_t size);

/** Real files of the reader's kind, made by this build: the fuzzers' seeds. */
std::vector<juce::MemoryBlock> seedsFor(Reader reader, ZorvanVeltraneAudioProcessor& p);
} // namespace zvharness
