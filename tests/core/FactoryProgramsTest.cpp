// The factory sounds as data: programs 0..85 are all different sounds, and
// together they use every section and effect of the instrument.
#include "ProgramTestSupport.h"

#include <cstdlib>
#include <functional>

using namespace zvtest;

namespace
{
// Bound shared by both tests, so uniqueness and coverage are judged over the same records; raising
// it would bring the records after the last factory sound into both checks.
constexpr int factorySoundCount = 86; // 0..85; 86..127 are init programs

// Reads a slot's value by parameter id through indexOf, so each feature row can name what it tests
// by id instead of by index.
int value(const ProgramRecord& r, const char* id) { return r.slots[indexOf(id)].value; }

// Compares parameter values slot by slot and ignores names, so two records that differ only in
// name count as the same sound.
bool sameSound(const ProgramRecord& a, const ProgramRecord& b)
{
    for (int i = 0; i < numParameters; ++i)
        if (a.slots[i].value != b.slots[i].value)
            return false;
    return true;
}

// One row of the coverage table: a label for the failure message and a predicate that says whether
// a record shows it.
struct Feature
{
    const char* what;
    std::function<bool(const ProgramRecord&)> uses;
};

// True when any note tuning lies outside 60..68, that is, more than four steps from 64; the loop
// walks indices, so it relies on edt_t01 to edt_t12 being consecutive in the parameter table.
bool anyTuningMoved(const ProgramRecord& r)
{
    for (int i = indexOf("edt_t01"); i <= indexOf("edt_t12"); ++i)
        if (r.slots[i].value < 60 || r.slots[i].value > 68)
            return true;
    return false;
}

// Each row names something of the instrument that at least one factory sound
// must show, so that the bank demonstrates the whole instrument.
const Feature features[] = {
    { "brass section", [](const ProgramRecord& r) { return value(r, "brs_tog") > 0; } },
    { "brass filter type A", [](const ProgramRecord& r) { return value(r, "brs_tog") > 0 && value(r, "edt_bvt") > 0; } },
    { "brass filter type B", [](const ProgramRecord& r) { return value(r, "brs_tog") > 0 && value(r, "edt_bvt") == 0; } },
    { "strong brass resonance", [](const ProgramRecord& r) { return value(r, "brs_tog") > 0 && value(r, "flt_res") >= 100; } },
    { "strings 16' alone", [](const ProgramRecord& r) { return value(r, "sft_f16") > 0 && value(r, "sft_f08") == 0; } },
    { "strings 8' alone", [](const ProgramRecord& r) { return value(r, "sft_f16") == 0 && value(r, "sft_f08") > 0; } },
    { "brass alone", [](const ProgramRecord& r)
      { return value(r, "brs_tog") > 0 && value(r, "sft_f16") == 0 && value(r, "sft_f08") == 0; } },
    { "slow strings crescendo", [](const ProgramRecord& r) { return value(r, "sln_crs") >= 100; } },
    { "long strings release", [](const ProgramRecord& r) { return value(r, "sln_sus") >= 110; } },
    { "pitch vibrato", [](const ProgramRecord& r) { return value(r, "mod_dep") >= 60 && value(r, "mod_dst") > 0; } },
    { "filter modulation", [](const ProgramRecord& r)
      { return value(r, "mod_dep") >= 60 && value(r, "mod_dst") == 0 && value(r, "brs_tog") > 0; } },
    { "transposition down", [](const ProgramRecord& r) { return value(r, "com_trs") == 0; } },
    { "graphic equaliser", [](const ProgramRecord& r) { return value(r, "geq_byp") > 0; } },
    { "phaser", [](const ProgramRecord& r) { return value(r, "pha_byp") > 0 && value(r, "pha_dep") > 0; } },
    { "chorus", [](const ProgramRecord& r) { return value(r, "cho_byp") > 0 && value(r, "cho_dep") > 0; } },
    { "delay", [](const ProgramRecord& r) { return value(r, "dly_byp") > 0 && value(r, "dly_lev") > 0; } },
    { "big reverb", [](const ProgramRecord& r) { return value(r, "rev_lev") >= 100; } },
    { "string ensemble bypassed", [](const ProgramRecord& r) { return value(r, "edt_chb") > 0; } },
    { "strong noise", [](const ProgramRecord& r) { return value(r, "edt_nsl") >= 100; } },
    { "global tuning moved", [](const ProgramRecord& r) { return std::abs(value(r, "edt_tgl") - 64) >= 4; } },
    { "note tunings", anyTuningMoved },
};
} // namespace

// Each factory sound must differ from the init program in at least one value and from every other
// sound; the inner loop starts at a + 1, so each pair is compared once.
TEST(FactoryPrograms, NoTwoSoundsShareAllValuesAndNoneIsTheInitSound)
{
    const auto bank = factoryBank();
    const auto init = Processor::makeInitProgram(0);
    for (int a = 0; a < factorySoundCount; ++a)
    {
        EXPECT_FALSE(sameSound(bank[(size_t) a], init)) << a << " still has the init sound";
        for (int b = a + 1; b < factorySoundCount; ++b)
            EXPECT_FALSE(sameSound(bank[(size_t) a], bank[(size_t) b])) << a << " and " << b << " are the same sound";
    }
}

// A feature passes as soon as one factory sound shows it; each feature that none shows fails
// separately with its own label.
TEST(FactoryPrograms, TogetherTheyUseEverySectionAndEffect)
{
    const auto bank = factoryBank();
    for (const auto& f : features)
    {
        bool used = false;
        // The loop stops at the first sound that shows the feature.
        for (int n = 0; n < factorySoundCount && !used; ++n)
            used = f.uses(bank[(size_t) n]);
        EXPECT_TRUE(used) << "no factory program shows the " << f.what;
    }
}
