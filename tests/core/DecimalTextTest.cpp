/*
 * Checks readDecimalInt against a table: leading blanks and one sign are accepted, reading stops
 * at the first non-digit, text without digits gives 0, and values beyond int32_t saturate at its
 * limits.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "DecimalText.h"

TEST(DecimalText, ReadsLeadingDigitsWithSignAndSaturates)
{
    const struct { const char* text; int32_t expected; } cases[] = {
        { "42", 42 }, { "  7", 7 }, { "+5", 5 }, { "-3", -3 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "--4", 0 }, { "- 4", 0 }, { "99999999999999999999", 2147483647 }, { "-99999999999999999999", -2147483647 - 1 },
        { "2147483648", 2147483647 }, { "-2147483648", -2147483647 - 1 }, { "3.9", 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDecimalInt(juce::String(c.text)), c.expected) << '"' << c.text << '"';
}
