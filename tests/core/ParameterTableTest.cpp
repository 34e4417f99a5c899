/*
 * Checks the static parameter tables and their lookup without a processor. findParameterIndex
 * matches ids exactly and returns -1 for anything else. Every row has a distinct seven-character
 * id with an underscore at position 3 and zero bytes after it, a range of 1 or 127, and a default
 * inside that range. Switches, default controllers and colours sit at fixed indices. The last test
 * shows the normalised round trip that the processor's truncation relies on.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "ParameterTable.h"

#include <cstring>
#include <set>
#include <string>

TEST(ParameterTable, FindsIdsExactlyAndNothingElse)
{
    EXPECT_EQ(findParameterIndex(juce::String("flt_atk")), 0);
    EXPECT_EQ(findParameterIndex(juce::String("rev_rsz")), 67);
    EXPECT_EQ(findParameterIndex(juce::String("geq_b01")), 20);
    // Changed case, leading or trailing spaces, a prefix and an extension all fail, so there is no
    // trimming or case folding.
    for (const char* notAnId : { "FLT_ATK", "flt_atk ", "flt_at", "", "flt_atkx", " flt_atk" })
    {
        SCOPED_TRACE(notAnId);
        EXPECT_EQ(findParameterIndex(juce::String(notAnId)), -1);
        EXPECT_EQ(findParameterIndex(notAnId), -1);
    }
    // A null C string is accepted and reports not found.
    EXPECT_EQ(findParameterIndex((const char*) nullptr), -1);
}

TEST(ParameterTable, IdsAreSevenCharactersDistinctAndFieldsAreZeroPadded)
{
    std::set<std::string> ids;
    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(std::strlen(row.id), 7u);
        EXPECT_EQ(row.id[3], '_');
        ids.insert(row.id);
        // Every byte after the terminator, up to the array's size, must be zero.
        for (size_t i = std::strlen(row.id); i < sizeof row.id; ++i)
            EXPECT_EQ(row.id[i], 0);
        EXPECT_TRUE(row.maxValue == 127 || row.maxValue == 1);
        EXPECT_GE(row.defaultValue, 0);
        EXPECT_LE(row.defaultValue, row.maxValue);
    }
    EXPECT_EQ(ids.size(), (size_t) numParameters);
}

TEST(ParameterTable, SwitchesControllersAndColoursAreWhereTheyBelong)
{
    const std::set<int> switches { 4, 9, 10, 17, 18, 28, 33, 34, 38, 44, 59, 60, 63 };
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(parameterTable[i].maxValue == 1, switches.count(i) == 1);
        const int expectedCc = i == 16 ? 1 : i == 19 ? 7 : i == 64 ? 91 : -1;
        EXPECT_EQ(parameterTable[i].defaultCc, expectedCc);
        EXPECT_EQ(parameterTable[i].colour != 0, i >= 45);
    }
    EXPECT_STREQ(parameterTable[19].name, "Master Volume");
    EXPECT_EQ(parameterTable[45].colour, 0xFF922820u);
    EXPECT_EQ(globalSettingTable[1].defaultValue, 2);
    EXPECT_STREQ(globalSettingTable[3].id, "glb_mch");
    EXPECT_EQ(globalSettingTable[3].maxValue, 16);
}

TEST(ParameterTable, NormalisedValuesConvertBackToTheSameIntegers)
{
    for (const auto& row : parameterTable)
    {
        const float normalised = (float) row.defaultValue / (float) row.maxValue;
        // For every default, value/max times max truncates back to the default. A float result
        // just below the integer would drop it by one.
        EXPECT_EQ((int) ((float) row.maxValue * normalised), row.defaultValue) << row.id;
    }
    for (int n = 0; n <= 127; ++n)
        EXPECT_EQ((int) (127.0f * ((float) n / 127.0f)), n);
}
