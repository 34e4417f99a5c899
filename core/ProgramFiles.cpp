// Program and bank files chosen by the user: one record in a ".ZorvanProgram"
// file, the whole bank in a ".ZorvanBank" file (loadBankFile / saveBankFile).
// A file is accepted by its size and its magic alone. Message thread.
#include "ZorvanVeltraneAudioProcessor.h"

#include "ProgramFields.h"
#include "SafeFileWriter.h"

#include <cstring>

namespace
{
/** Reads a program file: exactly one record starting with the magic. */
bool readProgramFile(const juce::String& path, ProgramRecord& record)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    if (file.getSize() != (juce::int64) sizeof(ProgramRecord))
        return false;

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.getSize() != sizeof(ProgramRecord)
        || !startsWithProgramMagic(data.getData(), data.getSize()))
        return false;

    std::memcpy(&record, data.getData(), sizeof record);
    return true;
}
} // namespace

bool ZorvanVeltraneAudioProcessor::importProgramFile(const juce::String& path)
{
    ProgramRecord record;
    if (!readProgramFile(path, record))
        return false;
    // The edit buffer only: the bank, the program number and the bank file stay.
    applyProgram(record);
    return true;
}

bool ZorvanVeltraneAudioProcessor::exportProgramFile(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    // The program as last stored in the bank, not the edit buffer.
    const auto record = getBankProgram(getCurrentProgram());
    return writeFileSafely(juce::File(path), &record, sizeof record);
}

bool ZorvanVeltraneAudioProcessor::importProgramFiles(const juce::StringArray& paths, int firstSlot)
{
    firstSlot = ((firstSlot % numPrograms) + numPrograms) % numPrograms;
    for (int i = 0; i < paths.size(); ++i)
    {
        ProgramRecord record;
        if (!readProgramFile(paths[i], record))
            return false; // the files before this one stay imported

        std::lock_guard<std::mutex> lock(programLock);
        const int slot = (firstSlot + i) % numPrograms;
        bank[slot] = record;
        bankEdited[slot] = true; // saved at the next save, even when the file held the same record
    }
    return true;
}
