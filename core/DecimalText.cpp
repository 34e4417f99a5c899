/*
 * Parses a leading signed decimal integer from a juce::String by hand, clamping to the int32 range
 * instead of overflowing.
 */
#include "DecimalText.h"

#include <juce_core/juce_core.h>

#include <limits>

int32_t readDecimalInt(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace(*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    int64_t magnitude = 0;
    // The limit is 2^31, one past INT32_MAX, so "-2147483648" reaches INT32_MIN exactly; longer
    // numbers stop at the limit, and jlimit then brings "+2147483648" down to INT32_MAX.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    while (*p >= '0' && *p <= '9')
    {
        magnitude = magnitude * 10 + (int64_t) (*p - '0');
        if (magnitude > limit)
            magnitude = limit; // saturate; keep consuming digits
        ++p;
    }

    const int64_t value = negative ? -magnitude : magnitude;
    return (int32_t) juce::jlimit<int64_t>(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value);
}
