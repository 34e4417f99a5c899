// Key pictures of the on-screen keyboard. Each picture holds the released key
// above the pressed one:
//   white keys, 41 x 508: released rows 0..253, pressed rows 255..507;
//   black keys, 27 x 314: released rows 0..156, pressed rows 158..313.
// The row between the halves is never shown.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{

/** White key of pitch class 0, 2, 4, 5, 7, 9 or 11. `lastKey` draws the top C
    of the range, which has no black key beside it. */
juce::Image whiteKey (int pitchClass, bool lastKey);

/** Black key (the five black pitch classes share one shape). */
juce::Image blackKey();

/** Left edge of each black key within the 287-pixel octave from C (-1 for white keys). */
int blackKeyLeft (int pitchClass) noexcept;

constexpr int whiteKeyWidth = 41, blackKeyWidth = 27;
constexpr int whiteKeyLength = 254, blackKeyLength = 157;

} // namespace art
