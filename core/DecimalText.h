#pragma once
#include <cstdint>

namespace juce { class String; }

/** Reads an integer the way every file reader of the plug-in does: leading white
    space skipped, one optional '+' or '-', then the leading decimal digits. No
    digits gives 0; a number beyond the 32-bit signed range gives the nearest limit. */
int32_t readDecimalInt(const juce::String& text);
