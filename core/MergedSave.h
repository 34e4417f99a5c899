#pragma once
// Saving a user file that other instances (or the user) may have changed since
// this one read it: what they wrote stays, and only the values changed here go
// over it. Used for the settings file and the MIDI map. Not for the audio thread.

#include <algorithm>

#include <juce_core/juce_core.h>

#include "SafeFileWriter.h"
#include "SharedFileLock.h"
#include "UnreadableFiles.h"
#include "UntrustedXml.h"

enum class MergedFileState { missing, readable, unreadable };

/** Reads `file` into `values` (and its bytes into `bytes`) with `read`. */
template <typename Value, typename Read>
MergedFileState readMergedFile(const juce::File& file, Value* values, Read& read, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (!holdsAnything(file))
        return MergedFileState::missing;
    const auto root = parseUntrustedXmlFile(file);
    if (root == nullptr || !read(*root, values))
        return MergedFileState::unreadable;
    file.loadFileAsData(bytes);
    return MergedFileState::readable;
}

/** Writes `ours` to `file`, merged with what the file holds now.
    An item is this instance's to write when `edited` marks it (an explicit
    change since the last save, whatever its value) or when it differs from
    `asRead`, what this instance last read or wrote; every other item is taken
    from the file. `read(root, values)` fills values from the parsed file and
    returns false when it cannot be read; `toText(values)` is the file's
    content. An unreadable file is kept aside first and is never replaced when
    it could not be kept; `onKept(copy, written)` is told about a newly kept
    copy once the write was tried, and whether it succeeded. Nothing is
    written when nothing is this instance's or the content would be the same.
    Once the file holds this instance's items, written or found identical,
    `asRead` holds them. Returns false only when the file needed writing and was
    not written. */
template <typename Value, int count, typename Read, typename ToText, typename OnKept>
bool saveMerged(const juce::File& file, const Value (&ours)[count], const bool (&edited)[count], Value (&asRead)[count],
                Read&& read, ToText&& toText, OnKept&& onKept)
{
    bool mine[count];
    bool anyMine = false;
    for (int i = 0; i < count; ++i)
    {
        mine[i] = edited[i] || ours[i] != asRead[i];
        anyMine = anyMine || mine[i];
    }

    Value theirs[count];
    juce::MemoryBlock onDisk;
    const auto readTheirs = [&] {
        std::copy(asRead, asRead + count, theirs);
        return readMergedFile(file, theirs, read, onDisk);
    };
    // Nothing of this instance's and a readable file: nothing to write, no lock.
    if (!anyMine && readTheirs() == MergedFileState::readable)
        return true;

    // From the read of the file to the rename of the new copy no other
    // instance's save of it may run, or the later rename would drop what the
    // earlier one wrote.
    const SharedFileLock lock(file);
    const auto state = readTheirs();
    Value merged[count];
    std::copy(ours, ours + count, merged);
    if (state == MergedFileState::readable)
    {
        if (!anyMine)
            return true; // another instance wrote it meanwhile
        for (int i = 0; i < count; ++i)
            if (!mine[i])
                merged[i] = theirs[i];
    }
    KeptCopy kept;
    if (state == MergedFileState::unreadable)
    {
        kept = keepUnreadableCopy(file);
        if (kept.file == juce::File())
            return false; // never replace what could not be kept
    }

    const juce::String text = toText(merged);
    const bool identical = onDisk.getSize() > 0 && onDisk == juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    // Never rewrite identical content; a failed write keeps the previous file whole.
    const bool written = identical || writeFileSafely(file, text);
    if (kept.isNew)
        onKept(kept, written);
    if (!written)
        return false;
    // Items not this instance's keep their last-read value: the file may hold
    // another instance's, and taking that here would make them look changed.
    for (int i = 0; i < count; ++i)
        if (mine[i])
            asRead[i] = ours[i];
    return true;
}
