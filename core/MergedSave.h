#pragma once
// Saving a user file that other instances (or the user) may have changed since
// this one read it: what they wrote stays, and only the values changed here go
// over it. Used for the settings file and the MIDI map. Not for the audio thread.

#include <algorithm>

#include <juce_core/juce_core.h>

#include "SafeFileWriter.h"
#include "UnreadableFiles.h"
#include "UntrustedXml.h"

/** Writes `ours` to `file`, merged with what the file holds now.
    `asRead` is what this instance last read or wrote; a value equal to it is
    taken from the file. `read(root, values)` fills values from the parsed file
    and returns false when it cannot be read; `toText(values)` is the file's
    content. An unreadable file is kept aside first (`onKept` is told about a
    newly kept copy) and is never replaced when it could not be kept. Nothing is
    written when nothing changed here or the content would be the same. After a
    successful write, `asRead` holds what was written. Returns false only when
    the file needed writing and was not written. */
template <typename Value, int count, typename Read, typename ToText, typename OnKept>
bool saveMerged(const juce::File& file, const Value (&ours)[count], Value (&asRead)[count], Read&& read,
                ToText&& toText, OnKept&& onKept)
{
    bool anyChanged = false;
    for (int i = 0; i < count; ++i)
        anyChanged = anyChanged || ours[i] != asRead[i];

    Value merged[count];
    std::copy(ours, ours + count, merged);
    juce::MemoryBlock onDisk;
    if (holdsAnything(file))
    {
        Value theirs[count];
        std::copy(asRead, asRead + count, theirs);
        const auto root = parseUntrustedXmlFile(file);
        if (root != nullptr && read(*root, theirs))
        {
            if (!anyChanged)
                return true;
            for (int i = 0; i < count; ++i)
                if (ours[i] == asRead[i])
                    merged[i] = theirs[i];
            file.loadFileAsData(onDisk);
        }
        else
        {
            const auto copy = keepUnreadableCopy(file);
            if (copy.file == juce::File())
                return false; // never replace what could not be kept
            if (copy.isNew)
                onKept(copy);
        }
    }

    const juce::String text = toText(merged);
    if (onDisk.getSize() > 0 && onDisk == juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return true; // never rewrite identical content
    file.create(); // makes the data folder when needed
    // A failed write keeps the previous file whole.
    if (!file.exists() || !replaceFileSafely(file, text))
        return false;
    std::copy(merged, merged + count, asRead);
    return true;
}
