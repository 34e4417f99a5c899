// The display text of parameter values.
#include "ProgramTestSupport.h"

using namespace zvtest;

TEST(ParameterValueText, ShowsEachParameterInItsOwnUnit)
{
    struct Case { const char* id; float x; const char* text; };
    // Each case fixes one point of that parameter's text. A band gain of 64 shows +0.1 dB, not 0,
    // because -18 + 36 × 64 / 127 is about 0.14. For edt_bvt the switch text is inverted: 0 reads
    // Type B.
    const Case cases[] = {
        { "mod_rat", 80.0f / 127.0f, "4.82 Hz" },
        { "mod_rat", 0.0f, "0.25 Hz" },
        { "mod_rat", 1.0f, "29.25 Hz" },
        { "geq_b01", 64.0f / 127.0f, "+0.1 dB" },
        { "geq_b01", 0.0f, "-18.0 dB" },
        { "geq_b01", 1.0f, "+18.0 dB" },
        { "geq_vol", 1.0f, "+18.0 dB" },
        { "geq_byp", 0.0f, "-18.0 dB" },
        { "pha_rat", 24.0f / 127.0f, "0.358 Hz" },
        { "pha_rat", 1.0f, "10.000 Hz" },
        { "cho_rat", 0.0f, "0.001 Hz" },
        { "dly_mrt", 1.0f, "10.000 Hz" },
        { "dly_tim", 64.0f / 127.0f, "251.97 ms" },
        { "dly_tim", 0.0f, "50.00 ms" },
        { "dly_tim", 1.0f, "500.00 ms" },
        { "edt_tgl", 64.0f / 127.0f, "440 Hz" },
        { "edt_tgl", 0.0f, "392 Hz" },
        { "edt_tgl", 1.0f, "494 Hz" },
        { "edt_t01", 64.0f / 127.0f, " 0 cents " },
        { "edt_t01", 0.0f, " -55 cents " },
        { "edt_t12", 1.0f, " 55 cents " },
        { "edt_bvt", 0.0f, "Type B" },
        { "edt_bvt", 1.0f, "Type A" },
        { "edt_smd", 0.0f, "OFF" },
        { "edt_smd", 1.0f, "ON" },
        { "edt_chb", 1.0f, "ON" },
        { "flt_atk", 64.0f / 127.0f, "50 %" },
        { "brs_tog", 1.0f, "100 %" },
        { "rev_rsz", 0.0f, "0 %" },
        { "edt_nsl", 32.0f / 127.0f, "25 %" },
    };

    auto p = makeProcessor(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " at " + juce::String(c.x));
        const int index = indexOf(c.id);
        p->parameters[index]->setValue(c.x);
        // The text is read right after setValue, with no block rendered, so it follows the stored
        // value directly.
        EXPECT_EQ(p->getParameterValueText(index), c.text);
    }
}

TEST(ParameterValueText, EveryParameterHasATextAndOddValuesStaySafe)
{
    auto p = makeProcessor(false);
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(parameterTable[i].id);
        EXPECT_TRUE(p->getParameterValueText(i).isNotEmpty());
        // Values outside 0..1 still give a non-empty text for every parameter.
        for (float x : { -0.01f, 1.5f, 2.0f })
        {
            p->parameters[i]->setValue(x);
            EXPECT_TRUE(p->getParameterValueText(i).isNotEmpty());
        }
    }
    // Indices outside the table give an empty string rather than failing.
    EXPECT_EQ(p->getParameterValueText(-1), "");
    EXPECT_EQ(p->getParameterValueText(numParameters), "");
}
