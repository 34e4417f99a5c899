// The help text resource and its lookup by parameter id.
#include <gtest/gtest.h>

#include "ParameterHelpText.h"
#include "ParameterTable.h"

// The resource is pinned down as a whole: its exact length, its first and last characters, and a
// character set of newline plus printable ASCII only. Any edit to the help text must update these
// figures as well.
TEST(ParameterHelpText, TheResourceHoldsEightyOneLinesOfPlainAscii)
{
    const auto text = parameterHelpText();
    EXPECT_EQ(text.length(), 3870);
    EXPECT_TRUE(text.startsWith("\n\n|flt_atk|"));
    EXPECT_TRUE(text.endsWith("virtual reverb chamber\n\n"));
    // Iterating a juce::String yields one character at a time. The failing character is printed as
    // an int so a stray control or non-ASCII code shows up as a number.
    for (auto c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << (int) c;

    juce::StringArray lines;
    // addLines splits at line breaks and keeps the empty lines, so the count of 81 includes the
    // blank lines around the text.
    lines.addLines(text);
    EXPECT_EQ(lines.size(), 81);
}

TEST(ParameterHelpText, EveryParameterHasItsLineInTableOrder)
{
    juce::StringArray lines;
    lines.addLines(parameterHelpText());
    // With the blank lines dropped, exactly one line per parameter must remain, so line i can be
    // matched against parameterTable[i] and the help lines must follow the table order.
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(parameterTable[i].id);
        // The id between bars, as in "|flt_atk|", has to open the line, so an id that is only a
        // prefix of another (such as "flt") cannot pass here.
        EXPECT_TRUE(lines[i].startsWith("|" + juce::String(parameterTable[i].id) + "|"));
        // The fallback text is what the lookup returns when no line matches, so its absence proves
        // that every table id is found.
        EXPECT_NE(getParameterHelpText(parameterTable[i].id), "No help for this parameter...");
    }
}

TEST(ParameterHelpText, LookupGivesTheDescriptionField)
{
    // Each expected text is the description field verbatim, including a trailing space (flt_rng)
    // and two empty descriptions (edt_t05, edt_t12). The last rows cover ids that must not match:
    // a different letter case, a display name, an id absent from the table, and a bare prefix.
    const struct { const char* id; const char* help; } cases[] = {
        { "flt_atk", "Filter attack time" },
        { "flt_rng", "Spread between min. and max. cutoff " },
        { "sft_f16", "Toggles the 16' register of the Strings Section" },
        { "sln_sus", "Amplitude envelope release time; it's turned off by default when both String & Brass sections are on, "
                     "but can be overridden by parameter Sustain Modification" },
        { "geq_b07", "Band 12000 Hz -/+ 18 dB" },
        { "geq_byp", "Push to turn this effect on or off" },
        { "pha_rat", "The Phaser rate goes from 0,001 Hz to 10 Hz" },
        { "dly_fbk", "Delay length; can run into self-oscillation at high levels" },
        { "edt_tgl", "Middle position is A=440Hz" },
        { "edt_t05", "" },
        { "edt_t12", "" },
        { "edt_smd", "Applies a modification to the original Sustain parameter that allows keeping the Sustain active even "
                     "when all sections are turned on" },
        { "rev_rsz", "Adjusts the amount of the virtual reverb chamber" },
        { "", "" },                                             // the empty id matches the first, empty line
        { "FLT_ATK", "No help for this parameter..." },         // ids are case-sensitive
        { "Master Volume", "No help for this parameter..." },   // a name is not an id
        { "glb_wsz", "No help for this parameter..." },
        { "flt", "No help for this parameter..." },
    };
    // The id is printed in quotes so that a failure for the empty id is still readable.
    for (const auto& c : cases)
        EXPECT_EQ(getParameterHelpText(c.id), juce::String(c.help)) << "id \"" << c.id << "\"";
}
