#pragma once
// Replacing a file's content without ever leaving a half-written file behind.

#include <juce_core/juce_core.h>

#include <atomic>

/** Writes the bytes to a hidden temporary file in the target's folder, flushes
    it to disk and only then renames it over the target. When anything fails
    (folder missing, disk full, target read-only) the temporary file is removed,
    the previous target stays whole and the result is false. Unlike
    juce::File::replaceWithData this checks every write before the rename.
    An existing target marked read-only is refused. Not for the audio thread. */
bool replaceFileSafely(const juce::File& target, const void* data, size_t numBytes);

/** The same for text, written as UTF-8 without a byte-order mark. */
bool replaceFileSafely(const juce::File& target, const juce::String& text);

/** Makes `folder` and any missing folder above it. A folder counts as made
    when it is one afterwards, whoever made it: another process making it, or
    a folder above it, at the same moment is no failure, and the rest of the
    path is made on. False when the folder still is not there (a file in its
    place, no right to make it). Not for the audio thread. */
bool makeFolder(const juce::File& folder);

/** Called (when set) with each folder makeFolder is about to make, just after
    finding it missing: tests make it there at that moment, as another process could. */
extern std::atomic<void (*)(const juce::File& folder)> folderAboutToBeMadeHookForTesting;

/** replaceFileSafely after making the target's missing folders (makeFolder). A failed
    write leaves no file where there was none: the target only ever appears
    through the final rename. */
bool writeFileSafely(const juce::File& target, const void* data, size_t numBytes);
bool writeFileSafely(const juce::File& target, const juce::String& text);

/** True when an existing file is marked read-only (no write permission bit on
    POSIX, the read-only attribute on Windows), whoever the current user is. */
bool isMarkedReadOnly(const juce::File& file);
