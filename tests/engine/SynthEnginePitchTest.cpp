// Pitch of the rendered instrument against the tuning formula: the 8' voice of
// MIDI note N sounds at base[N mod 12] x 2^(floor(N / 12) - 1) x
// 1.0594630943593^(4 tune - 2.02) Hz; 16' and brass an octave lower; with
// "Transpose Up/Down" off everything an octave lower again. Measured from the
// spectrum of rendered audio (Hann window, zero-padded FFT, interpolated peak).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthTestSupport.h"

using namespace synthtest;

namespace
{
// Base frequencies of C .. B at the lowest octave, Hz (not equal temperament).
const double baseHz[12] = { 16.37159783132, 17.32391443612, 18.35404799481, 19.44543648262,
                            20.56172230711, 21.82676446462, 23.12465141952, 24.51171474862,
                            25.95654359872, 27.48999999999, 29.13523509492, 30.86770632852 };

// Both non-default registers halve the frequency in expectedHz, so the 16' and brass cases share
// one rule.
enum class Register { strings8, strings16, brass };

double expectedHz(int note, double tune, Register reg, bool transposeUp)
{
    // Worked example: note 69 at tune 0.5 gives baseHz[9] = 27.49 × 2^(5 − 1) = 439.84, times
    // 1.0594630943593^(−0.02) ≈ 0.99885, so about 439.33 Hz.
    double hz = baseHz[note % 12] * std::pow(2.0, std::floor(note / 12.0) - 1.0)
                * std::pow(1.0594630943593, 4.0 * tune - 2.02);
    if (reg != Register::strings8)
        hz *= 0.5;
    // This halving stacks with the register's, so a 16' or brass note with transposition off
    // sounds at a quarter of the 8' formula.
    if (!transposeUp)
        hz *= 0.5;
    return hz;
}

// The switches below are set after makeEngine's 0.2 s settling render, so their fades run inside
// the note's render; expectPitch measures only from 0.4 s on.
std::unique_ptr<SynthEngine> makeVoicedEngine(float rate, Register reg, int tuningValue, bool transposeUp)
{
    auto engine = makeEngine(rate, { { 63, 1 },                // ensemble off: its sweeps bend pitch
                                     { 45, tuningValue },
                                     { 18, transposeUp ? 1 : 0 } });
    switch (reg)
    {
        case Register::strings8: break; // the default registration
        case Register::strings16:
            engine->setParameter(10, 0);
            engine->setParameter(9, 1);
            break;
        case Register::brass:
            // filter wide open and held there for the measurement
            engine->setParameter(10, 0);
            engine->setParameter(4, 1);
            engine->setParameter(0, 0);
            engine->setParameter(1, 127);
            engine->setParameter(2, 127);
            break;
    }
    return engine;
}

struct PitchCase
{
    int note;
    Register reg;
    int tuningValue; // "Global Tuning" 0..127
    bool transposeUp;
};

// The names must stay in the order of the Register enumerators, because the cast indexes them
// directly.
std::string describe(const PitchCase& c)
{
    const char* names[] = { "8'", "16'", "brass" };
    return "note " + std::to_string(c.note) + " " + names[(int) c.reg] + " tuning " + std::to_string(c.tuningValue)
           + (c.transposeUp ? "" : " transposed down");
}

void expectPitch(const PitchCase& c, float rate)
{
    SCOPED_TRACE(describe(c) + " at " + std::to_string((int) rate) + " Hz");
    auto engine = makeVoicedEngine(rate, c.reg, c.tuningValue, c.transposeUp);
    engine->noteOn(c.note);
    const auto out = render(*engine, samples(1.6, rate));
    // The tuning is divided in float and then widened, matching the float-rounded value the engine
    // keeps for its global tune. At 64 this gives 0.50394, not 0.5, so middle tuning sits slightly
    // above 439.33 Hz.
    const double want = expectedHz(c.note, (double) ((float) c.tuningValue / 127.0f), c.reg, c.transposeUp);
    // Measuring starts at 0.4 s, after the attack, and runs 1.2 s to the end of the 1.6 s render.
    // At 44100 Hz that is 17640 + 52920 = 70560 samples.
    const size_t begin = (size_t) samples(0.4, rate), length = (size_t) samples(1.2, rate);

    // A silent render would still yield some peak in the search band, so the case stops here
    // rather than reporting a meaningless pitch.
    ASSERT_GT(rms(out, begin), 1e-4) << "the note sounds";
    // The default 2^19-point FFT, interpolated, resolves about 0.084 Hz per bin at 44100 Hz. That
    // is well under a cent even for the lowest note tested.
    const double got = measurePitch(out, begin, length, rate, want);
    EXPECT_NEAR(cents(got, want), 0.0, 1.0) << "measured " << got << " Hz, expected " << want << " Hz";
    // measurePitch only searches 0.75 to 1.33 times the expected frequency, so a note sounding an
    // octave low would go unseen without this check.
    EXPECT_LT(subOctaveLevelDb(out, begin, length, rate, want), -30.0) << "nothing an octave below";
}
} // namespace

TEST(SynthEnginePitch, EightFootSoundsAtTheTuningFormulaOnEveryCAndA)
{
    for (int octave = 3; octave <= 8; ++octave)
        for (int pitchClass : { 0, 9 })
        {
            // This covers every C and A from note 36 to 96. The A of octave 8 would be 105 and is
            // skipped.
            const int note = octave * 12 + pitchClass;
            if (note > 96)
                continue;
            expectPitch({ note, Register::strings8, 64, true }, 44100.0f);
        }
}

TEST(SynthEnginePitch, NoteSixtyNineAtMiddleTuningIsAbout439Hz)
{
    // the formula's own reference point, independent of the table above
    EXPECT_NEAR(expectedHz(69, 0.5, Register::strings8, true), 439.33, 0.01);
    expectPitch({ 69, Register::strings8, 64, true }, 44100.0f);
}

TEST(SynthEnginePitch, RegistersTranspositionAndGlobalTuningFollowTheFormula)
{
    // The cases cover each register at low, middle and high notes, transposition off in every
    // register, and both tuning extremes.
    const PitchCase cases[] = {
        { 48, Register::strings16, 64, true },  { 69, Register::strings16, 64, true },
        { 96, Register::strings16, 64, true },  { 48, Register::brass, 64, true },
        { 69, Register::brass, 64, true },      { 96, Register::brass, 64, true },
        { 48, Register::strings8, 64, false },  { 69, Register::strings8, 64, false },
        { 96, Register::strings8, 64, false },  { 60, Register::strings16, 64, false },
        { 60, Register::brass, 64, false },     { 69, Register::strings8, 0, true },
        { 69, Register::strings8, 127, true },  { 48, Register::strings8, 0, true },
        { 96, Register::strings8, 127, true },  { 81, Register::brass, 0, true },
        { 57, Register::strings16, 127, true },
    };
    for (const auto& c : cases)
        expectPitch(c, 44100.0f);
}

TEST(SynthEnginePitch, PitchIsTheSameAt48000Hz)
{
    // These cases repeat a mix of registers, tunings and transposition at the second rate.
    const PitchCase cases[] = { { 48, Register::strings8, 64, true },
                                { 69, Register::strings8, 64, true },
                                { 96, Register::strings8, 64, true },
                                { 69, Register::brass, 127, true },
                                { 60, Register::strings16, 0, false } };
    for (const auto& c : cases)
        expectPitch(c, 48000.0f);
}
