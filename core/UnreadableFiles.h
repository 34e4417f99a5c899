#pragma once
// Unreadable user files are never lost: before one is replaced, it is kept
// beside itself as "<name>.<yyyy-mm-dd_hhmmss>.unreadable" in the same folder.

#include <juce_core/juce_core.h>

/** Kept copies per file name; the oldest goes when a new one would be one too many. */
constexpr int maxUnreadableCopies = 3;

struct KeptCopy
{
    juce::File file;    // the copy, or File() when none could be made
    bool isNew = false; // false when an identical copy was already there
};

/** Copies `file` to a dated ".unreadable" name beside it, unless a kept copy
    with the same bytes exists already, then removes the oldest copies beyond
    maxUnreadableCopies. The file itself is left as it is. Not for the audio thread. */
KeptCopy keepUnreadableCopy(const juce::File& file);

/** True when the file exists and is not empty: an empty file holds nothing to
    keep and counts as missing. */
bool holdsAnything(const juce::File& file);

/** The message for the user about a kept file: what could not be read, where
    its bytes are now and what is used instead. */
juce::String unreadableFileNotice(const juce::String& whatFile, const KeptCopy& copy, const juce::String& whatIsUsed);
