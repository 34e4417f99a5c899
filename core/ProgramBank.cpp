// The program record and the bank: making, applying and storing records, and
// the bank's life in the data folder's bank file and the built-in factory bank.
//
// Locking (core/CONCURRENCY.md): programLock guards bank, editBuffer and the
// program number and is held only for memory work. Operations that save the
// bank take bankFileLock first, copy the bank under programLock, release it and
// write the copy, so the audio thread's try-lock is never refused for the length
// of a disk write and the file always receives the copies in order.
//
// The data folder's bank file is shared by every instance: a save there writes
// only the records this instance changed since it last read or wrote the file
// (an explicit change counts whatever the record holds), over what the file
// holds by then, and reading the file back replaces only the records it has not
// changed (core/USER-FILES.md). An export writes the whole bank wherever it goes.
#include "ZorvanVeltraneAudioProcessor.h"

#include "ProgramFields.h"
#include "SafeFileWriter.h"
#include "SharedFileLock.h"
#include "UnreadableFiles.h"

#if ZV_HAS_BINARY_DATA
 #include <BinaryData.h>
#endif

#include <cstring>

namespace
{
constexpr const char* programCategory = "Instrument|Synth";

/** Slot values far outside any parameter's range are kept out of range but held
    to what a float counts exactly, so value / maxValue and the integer the
    parameter derives from it stay well defined. */
constexpr int32_t largestSlotValue = 1 << 24;

// What the notices about an unreadable bank file say.
const char* bankFileName = "program bank file";
const char* factoryBankUsed = "The factory bank is used.";
const char* programsSavedInItsPlace = "The programs in use were saved in its place.";
const char* programsNotSavedInItsPlace = "The programs in use could not be saved in its place.";
} // namespace

//==============================================================================
ProgramRecord ZorvanVeltraneAudioProcessor::makeInitProgram(int number)
{
    ProgramRecord record;
    std::memset(&record, 0, sizeof record);
    record.magic = programMagic;
    record.version = programVersion;
    writeProgramName(record, "Init Program " + juce::String(number));
    writeTextField(record.category, sizeof record.category, programCategory);
    for (int i = 0; i < numParameters; ++i)
    {
        auto& slot = record.slots[i];
        writeTextField(slot.id, sizeof slot.id, parameterTable[i].id);
        slot.value = parameterTable[i].defaultValue;
        slot.normValue = (float) parameterTable[i].defaultValue / 127.0f; // 127 for switches too
    }
    return record;
}

bool ZorvanVeltraneAudioProcessor::copyFactoryBank(ProgramRecord* destination) noexcept
{
#if ZV_HAS_BINARY_DATA
    int size = 0;
    const char* data = BinaryData::getNamedResource("VeltraneFactoryV4_ZorvanBank", size);
    if (data != nullptr && (size_t) size == bankFileSize && startsWithProgramMagic(data, (size_t) size))
    {
        std::memcpy(destination, data, bankFileSize);
        return true;
    }
#endif
    juce::ignoreUnused(destination);
    return false;
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::applyProgram(const ProgramRecord& program)
{
    ProgramChange change;
    if (onRenderingThread())
    {
        // No caller does this from processBlock; if one ever did, it must not wait.
        std::unique_lock<std::mutex> lock(programLock, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        applyProgramLocked(program, change);
        lock.unlock();
        publish(change);
        return;
    }

    supersedePendingProgramChange(); // this later choice of sound wins over a waiting MIDI change
    {
        std::lock_guard<std::mutex> lock(programLock);
        applyProgramLocked(program, change);
    }
    publish(change);
}

void ZorvanVeltraneAudioProcessor::applyProgramLocked(const ProgramRecord& program, ProgramChange& change) noexcept
{
    if (&program != &editBuffer)
        std::memcpy(&editBuffer, &program, sizeof editBuffer);

    for (int i = 0; i < numParameters; ++i)
        parameters[i]->setValue(parameters[i]->getDefaultValue());

    // Only the latest program's values are announced.
    change.numNotifications = 0;
    for (const auto& slot : editBuffer.slots)
    {
        const int index = findSlotParameterIndex(slot);
        if (index < 0)
            continue;
        const int32_t value = juce::jlimit(-largestSlotValue, largestSlotValue, slot.value);
        const float v = (float) value / (float) parameters[index]->maxValue;
        parameters[index]->setValue(v);
        change.notifications[change.numNotifications++] = { index, v };
    }
}

bool ZorvanVeltraneAudioProcessor::storeProgram(int slot, const juce::String& name)
{
    if (slot < 0 || slot >= numPrograms)
        return false;

    supersedePendingProgramChange(); // the stored slot becomes current: later than a waiting MIDI change
    std::lock_guard<std::mutex> fileLock(bankFileLock);
    BankSnapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(programLock);
        currentProgram.store(slot); // set directly: nothing is applied, the host display is not updated

        auto& record = bank[slot];
        record.magic = programMagic;
        record.version = programVersion;
        writeProgramName(record, name);
        writeTextField(record.category, sizeof record.category, programCategory);
        for (int i = 0; i < numParameters; ++i)
        {
            const auto* p = parameters[i];
            const float normalised = p->getStoredValue();
            auto& s = record.slots[i];
            writeTextField(s.id, sizeof s.id, parameterTable[i].id);
            const float scaled = (float) p->maxValue * normalised;
            s.value = scaled == scaled ? (int32_t) juce::jlimit(-(float) largestSlotValue, (float) largestSlotValue, scaled) : 0;
            s.normValue = normalised;
        }
        bankEdited[slot] = true; // this instance's store, even when the file held the same record
        snapshot = snapshotBankChanges();
    }
    return mergeBankIntoDataFolder(snapshot);
}

bool ZorvanVeltraneAudioProcessor::initBank()
{
    supersedePendingProgramChange(); // program 0 is selected anew
    ProgramChange change;
    bool written = false;
    {
        std::lock_guard<std::mutex> fileLock(bankFileLock);
        BankSnapshot snapshot;
        {
            std::lock_guard<std::mutex> lock(programLock);
            for (int n = 0; n < numPrograms; ++n)
                bank[n] = makeInitProgram(n);
            wholeBankReplaced = true;
            snapshot = snapshotBankChanges();
            selectFirstProgramAnewLocked(change);
        }
        written = mergeBankIntoDataFolder(snapshot);
    }
    publish(change);
    return written;
}

void ZorvanVeltraneAudioProcessor::installFactoryBankLocked() noexcept
{
    if (!copyFactoryBank(bank))
        for (int n = 0; n < numPrograms; ++n) // a build without the resource still gets a usable bank
            bank[n] = makeInitProgram(n);
}

bool ZorvanVeltraneAudioProcessor::reloadFactoryBank()
{
    supersedePendingProgramChange(); // program 0 is selected anew
    ProgramChange change;
    bool written = false;
    {
        std::lock_guard<std::mutex> fileLock(bankFileLock);
        BankSnapshot snapshot;
        {
            std::lock_guard<std::mutex> lock(programLock);
            installFactoryBankLocked();
            wholeBankReplaced = true; // the user's choice: every record is this instance's to write
            snapshot = snapshotBankChanges();
            selectFirstProgramAnewLocked(change);
        }
        written = mergeBankIntoDataFolder(snapshot);
    }
    publish(change);
    return written;
}

void ZorvanVeltraneAudioProcessor::installBankAtCreation()
{
    if (loadBankFile(bankFilePath, true))
        return;

    // The file is missing or unreadable: the factory bank takes its place.
    // That is no change of this instance's. Another instance may be saving the
    // file right now (a Store, or its own first start): when the file is
    // readable by the time this save holds the lock, it is taken as it is and
    // nothing is written, as an instance starting a moment later would.
    supersedePendingProgramChange(); // program 0 is selected anew
    ProgramChange change;
    {
        std::lock_guard<std::mutex> fileLock(bankFileLock);
        BankSnapshot snapshot;
        {
            std::lock_guard<std::mutex> lock(programLock);
            installFactoryBankLocked();
            std::fill(std::begin(bankEdited), std::end(bankEdited), false);
            wholeBankReplaced = false;
            // Nothing of this instance's: the factory bank stands for the file
            // it replaces, and a save writes it only where there is no readable file.
            snapshot.bytes = snapshotBankForSaving();
            snapshot.factoryBankStandsIn = true;
            const auto* factory = static_cast<const ProgramRecord*>(snapshot.bytes.getData());
            bankAsSaved.assign(factory, factory + numPrograms);
        }
        juce::MemoryBlock found;
        writeBankChanges(snapshot, &found); // a failed write is tried again at the next save
        std::lock_guard<std::mutex> lock(programLock);
        if (found.getSize() == bankFileSize)
            takeDataFolderBankLocked(static_cast<const ProgramRecord*>(found.getData()));
        selectFirstProgramAnewLocked(change);
    }
    publish(change);
}

void ZorvanVeltraneAudioProcessor::takeDataFolderBankLocked(const ProgramRecord* read) noexcept
{
    std::memcpy(bank, read, bankFileSize);
    std::fill(std::begin(bankEdited), std::end(bankEdited), false);
    // What the data folder's file holds now is what this instance last read.
    bankAsSaved.assign(bank, bank + numPrograms);
    for (auto& record : bankAsSaved)
        clearUnusedProgramFields(record);
    wholeBankReplaced = false;
}

bool ZorvanVeltraneAudioProcessor::swapPrograms(int a, int b)
{
    if (a < 0 || a >= numPrograms || b < 0 || b >= numPrograms)
        return false;

    std::lock_guard<std::mutex> fileLock(bankFileLock);
    BankSnapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(programLock);
        std::swap(bank[a], bank[b]);
        bankEdited[a] = bankEdited[b] = true;
        snapshot = snapshotBankChanges();
    }
    return mergeBankIntoDataFolder(snapshot);
}

//==============================================================================
bool ZorvanVeltraneAudioProcessor::loadBankFile(const juce::String& path, bool selectFirstProgram)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    if (file.getSize() != (juce::int64) bankFileSize)
        return false;

    if (bankReadHookForTesting)
        bankReadHookForTesting();
    // The file may have changed since its size was read: only a whole bank is taken.
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.getSize() != bankFileSize
        || !startsWithProgramMagic(data.getData(), data.getSize()))
        return false;
    const auto* read = static_cast<const ProgramRecord*>(data.getData());

    if (selectFirstProgram)
        supersedePendingProgramChange(); // program 0 is selected anew
    ProgramChange change;
    {
        std::lock_guard<std::mutex> fileLock(bankFileLock);
        std::lock_guard<std::mutex> lock(programLock);
        if (path == bankFilePath && !selectFirstProgram)
        {
            // Reading the shared file back (the program list does at each
            // opening): take what other instances stored, but never over a record
            // this instance changed and has not saved yet (an imported bank,
            // dropped program files, a host's renaming). Such a record keeps the
            // copy it was changed from as its last-read state, so the next save
            // still finds it changed and writes it.
            for (int n = 0; n < numPrograms; ++n)
            {
                if (bankRecordChanged(n))
                    continue;
                bank[n] = read[n];
                bankAsSaved[(size_t) n] = read[n];
                clearUnusedProgramFields(bankAsSaved[(size_t) n]);
            }
        }
        else if (path == bankFilePath)
        {
            takeDataFolderBankLocked(read);
        }
        else
        {
            std::memcpy(bank, read, bankFileSize);
            std::fill(std::begin(bankEdited), std::end(bankEdited), false);
            wholeBankReplaced = true; // an imported bank replaces every record at the next save
        }
        if (selectFirstProgram)
            selectFirstProgramAnewLocked(change);
    }
    publish(change);
    return true;
}

bool ZorvanVeltraneAudioProcessor::saveBankFile(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    const bool dataFolderFile = juce::File::isAbsolutePath(bankFilePath) && file == juce::File(bankFilePath);

    std::lock_guard<std::mutex> fileLock(bankFileLock);
    BankSnapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(programLock);
        if (dataFolderFile)
            snapshot = snapshotBankChanges();
        else
            snapshot.bytes = snapshotBankForSaving();
    }
    if (!dataFolderFile)
        return writeBankSnapshot(path, snapshot.bytes);

    // Over the data folder's own file: that file's save with every record as
    // this instance's, so the whole bank is written and then counts as saved
    // (identical content is not rewritten, an unreadable file is kept first).
    std::fill(std::begin(snapshot.changed), std::end(snapshot.changed), true);
    snapshot.anyChanged = true;
    return mergeBankIntoDataFolder(snapshot);
}

bool ZorvanVeltraneAudioProcessor::saveBankToDataFolder()
{
    std::lock_guard<std::mutex> fileLock(bankFileLock);
    BankSnapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(programLock);
        snapshot = snapshotBankChanges();
    }
    return mergeBankIntoDataFolder(snapshot);
}

ZorvanVeltraneAudioProcessor::BankSnapshot ZorvanVeltraneAudioProcessor::snapshotBankChanges()
{
    BankSnapshot snapshot;
    snapshot.bytes = snapshotBankForSaving();
    for (int n = 0; n < numPrograms; ++n)
    {
        snapshot.changed[n] = bankRecordChanged(n);
        snapshot.anyChanged = snapshot.anyChanged || snapshot.changed[n];
        // Taken now: a change made while the file is written marks its record anew.
        snapshot.marksTaken[n] = bankEdited[n];
        bankEdited[n] = false;
    }
    return snapshot;
}

bool ZorvanVeltraneAudioProcessor::bankRecordChanged(int n) const noexcept
{
    // Before the first read or write of the file, everything in memory is this instance's own.
    if (wholeBankReplaced || bankEdited[n] || bankAsSaved.size() != (size_t) numPrograms)
        return true;
    // Compared as a save would write it: what lies in the unused slots and the
    // reserved bytes is never written, so it is no change.
    ProgramRecord asWritten = bank[n];
    clearUnusedProgramFields(asWritten);
    return std::memcmp(&asWritten, &bankAsSaved[(size_t) n], sizeof asWritten) != 0;
}

bool ZorvanVeltraneAudioProcessor::mergeBankIntoDataFolder(const BankSnapshot& snapshot)
{
    if (writeBankChanges(snapshot))
        return true;
    giveBackBankMarks(snapshot);
    return false;
}

bool ZorvanVeltraneAudioProcessor::writeBankChanges(const BankSnapshot& snapshot, juce::MemoryBlock* readableFileFound)
{
    if (bankFilePath.isEmpty() || !juce::File::isAbsolutePath(bankFilePath))
        return false;
    const juce::File file(bankFilePath);

    juce::MemoryBlock onDisk;
    bool exists = false, readable = false;
    const auto readFile = [&] {
        onDisk.reset();
        exists = holdsAnything(file);
        readable = exists && file.getSize() == (juce::int64) bankFileSize && file.loadFileAsData(onDisk)
                   && onDisk.getSize() == bankFileSize && startsWithProgramMagic(onDisk.getData(), onDisk.getSize());
        return readable;
    };
    const auto nothingToWrite = [&] {
        if (readableFileFound != nullptr)
            *readableFileFound = onDisk;
        return true;
    };
    // Nothing of this instance's and a readable file: nothing to write, no lock.
    if (!snapshot.anyChanged && readFile())
        return nothingToWrite();

    // From the read of the file to the rename of the new copy no other
    // instance's save of it may run, or the later rename would drop what the
    // earlier one wrote (core/USER-FILES.md).
    const SharedFileLock lock(file);
    if (readFile() && !snapshot.anyChanged)
        return nothingToWrite(); // another instance wrote it meanwhile

    juce::MemoryBlock merged = snapshot.bytes;
    if (readable)
    {
        // Records this instance did not change keep what the file holds now:
        // another instance may have stored them since.
        auto* records = static_cast<ProgramRecord*>(merged.getData());
        const auto* theirs = static_cast<const ProgramRecord*>(onDisk.getData());
        for (int n = 0; n < numPrograms; ++n)
        {
            if (snapshot.changed[n])
                continue;
            std::memcpy(&records[n], &theirs[n], sizeof(ProgramRecord));
            clearUnusedProgramFields(records[n]);
        }
        if (merged == onDisk)
        {
            bankSaved(snapshot); // never rewrite identical content: the file already holds ours
            return true;
        }
    }
    KeptCopy kept;
    if (!readable && exists)
    {
        kept = keepUnreadableCopy(file);
        if (kept.file == juce::File())
        {
            addFileNotice(unreadableFileNotice(bankFileName, kept,
                                               snapshot.factoryBankStandsIn ? factoryBankUsed
                                                                            : programsNotSavedInItsPlace));
            return false; // never replace what could not be kept
        }
    }

    const bool written = writeBankSnapshot(bankFilePath, merged);
    if (kept.file != juce::File()) // the notice says what became of the file's place
        addFileNotice(unreadableFileNotice(bankFileName, kept,
                                           written ? programsSavedInItsPlace : programsNotSavedInItsPlace));
    if (!written)
        return false;
    bankSaved(snapshot);
    return true;
}

void ZorvanVeltraneAudioProcessor::bankSaved(const BankSnapshot& snapshot)
{
    // Records this instance did not change equal their last-read copies
    // already, so taking the whole snapshot keeps them unchanged.
    const auto* ours = static_cast<const ProgramRecord*>(snapshot.bytes.getData());
    bankAsSaved.assign(ours, ours + numPrograms);
    wholeBankReplaced = false;
}

void ZorvanVeltraneAudioProcessor::giveBackBankMarks(const BankSnapshot& snapshot)
{
    std::lock_guard<std::mutex> lock(programLock);
    for (int n = 0; n < numPrograms; ++n)
        bankEdited[n] = bankEdited[n] || snapshot.marksTaken[n];
}

juce::MemoryBlock ZorvanVeltraneAudioProcessor::snapshotBankForSaving()
{
    // Caller holds programLock. Saving clears the unused parts of the records in memory too.
    for (auto& record : bank)
        clearUnusedProgramFields(record);
    return juce::MemoryBlock(bank, bankFileSize);
}

bool ZorvanVeltraneAudioProcessor::writeBankSnapshot(const juce::String& path, const juce::MemoryBlock& snapshot)
{
    // Caller holds bankFileLock, not programLock.
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    return writeFileSafely(juce::File(path), snapshot.getData(), snapshot.getSize());
}

//==============================================================================
ProgramRecord ZorvanVeltraneAudioProcessor::getBankProgram(int slot)
{
    std::lock_guard<std::mutex> lock(programLock);
    return bank[juce::jlimit(0, numPrograms - 1, slot)];
}

ProgramRecord ZorvanVeltraneAudioProcessor::getEditBuffer()
{
    std::lock_guard<std::mutex> lock(programLock);
    return editBuffer;
}

juce::String ZorvanVeltraneAudioProcessor::getEditBufferName()
{
    std::lock_guard<std::mutex> lock(programLock);
    return readProgramName(editBuffer);
}

void ZorvanVeltraneAudioProcessor::setEditBufferName(const juce::String& name)
{
    std::lock_guard<std::mutex> lock(programLock);
    writeProgramName(editBuffer, name);
}
