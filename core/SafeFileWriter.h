#pragma once
// Replacing a file's content without ever leaving a half-written file behind.

#include <juce_core/juce_core.h>

/** Writes the bytes to a hidden temporary file in the target's folder, flushes
    it to disk and only then renames it over the target. When anything fails
    (folder missing, disk full, target read-only) the temporary file is removed,
    the previous target stays whole and the result is false. Unlike
    juce::File::replaceWithData this checks every write before the rename.
    An existing target marked read-only is refused. Not for the audio thread. */
bool replaceFileSafely(const juce::File& target, const void* data, size_t numBytes);

/** The same for text, written as UTF-8 without a byte-order mark. */
bool replaceFileSafely(const juce::File& target, const juce::String& text);

/** replaceFileSafely after making the target's missing folders. A failed
    write leaves no file where there was none: the target only ever appears
    through the final rename. */
bool writeFileSafely(const juce::File& target, const void* data, size_t numBytes);
bool writeFileSafely(const juce::File& target, const juce::String& text);

/** True when an existing file is marked read-only (no write permission bit on
    POSIX, the read-only attribute on Windows), whoever the current user is. */
bool isMarkedReadOnly(const juce::File& file);
