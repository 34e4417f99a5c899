// The twelve master increments, per-note tuning and master phases.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Tuning.h"
#include "VoiceBank.h"
#include "VoiceTestSupport.h"

namespace
{
// Calls only updateTuning (tune 0.5 at 44.1 kHz), without prepare, which is enough for the tuning
// members these tests read.
std::unique_ptr<VoiceBank> makeBank()
{
    auto bank = std::make_unique<VoiceBank>();
    bank->updateTuning(0.5, 44100.0);
    return bank;
}
} // namespace

TEST(Tuning, IncrementsFollowTheFormulaExactly)
{
    auto bank = makeBank();
    for (double tune : {0.0, 0.25, 0.5, 64.0 / 127.0, 1.0})
    {
        bank->updateTuning(tune, 48000.0);
        // Expected factor: the semitone ratio raised to 4*tune - 2.02, so tune 0 gives -2.02
        // semitones, 0.5 gives -0.02 and 1 gives +1.98, divided by the rate to give cycles per
        // sample.
        const double k = std::pow(1.0594630943593, tune * 4.0 - 0.02 - 2.0) / 48000.0;
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(bank->masterIncrement[i], (1.0 * k) * baseFrequencies[i]);
        EXPECT_EQ(bank->tune, tune);
        EXPECT_EQ(bank->sampleRate, 48000.0f);
    }
}

TEST(Tuning, Note69AtTuneHalfIs439Point33Hz)
{
    auto bank = makeBank();
    // A at the lowest octave, times 2^(floor(69/12) - 1) = 16.
    const double hz = bank->masterIncrement[9] * 16.0 * 44100.0;
    EXPECT_NEAR(hz, 439.33, 0.005);
    // The -0.02 semitone offset at tune 0.5 is exactly -2 cents, so 439.33 Hz sits 2 cents below
    // 439.84 Hz.
    EXPECT_NEAR(voicetest::cents(hz, 439.84), -2.0, 0.01);
}

TEST(Tuning, GlobalTuningValue64IsAFewThousandthsOfASemitoneFlat)
{
    auto bank = makeBank();
    bank->updateTuning(64.0 / 127.0, 44100.0);
    // 64/127 = 0.503937 and 4 * 0.503937 - 2.02 = -0.00425 semitones, recovered here as the log of
    // increment*rate/base to the base of the semitone ratio.
    const double semitones = std::log(bank->masterIncrement[0] * 44100.0 / baseFrequencies[0])
                             / std::log(1.0594630943593);
    EXPECT_NEAR(semitones, -0.00425, 1e-5);
}

TEST(Tuning, DefaultNoteTuningValuesKeepTheFactorAtExactlyOne)
{
    auto bank = makeBank();
    // A 7-bit value scaled to ±55 cents in float: 64 gives +0.433 and 63 gives -0.433 cents.
    const double centsAt64 = (double)(64.0f / 127.0f) * 110.0 - 55.0;
    const double centsAt63 = (double)(63.0f / 127.0f) * 110.0 - 55.0;
    EXPECT_NEAR(centsAt64, 0.433, 0.001);
    bank->setNoteTuning(centsAt64, 3);
    // On a fresh bank both small offsets leave the factor at exactly 1.0, so the centre settings
    // add no detune.
    EXPECT_EQ(bank->noteTuneFactor[3], 1.0);
    bank->setNoteTuning(centsAt63, 3);
    EXPECT_EQ(bank->noteTuneFactor[3], 1.0);
}

TEST(Tuning, ReturningTo64AfterAChangeUsesItsOwnCentsValue)
{
    auto bank = makeBank();
    const double centsAt65 = (double)(65.0f / 127.0f) * 110.0 - 55.0;
    const double centsAt64 = (double)(64.0f / 127.0f) * 110.0 - 55.0;
    bank->setNoteTuning(centsAt65, 7);
    // 65 maps to 1.299 cents; the factor is the semitone ratio to the power cents/100, and the
    // cents value is stored alongside it.
    EXPECT_EQ(bank->noteTuneFactor[7], std::pow(1.0594630943593, centsAt65 * 0.01));
    EXPECT_EQ(bank->noteTuneCents[7], centsAt65);
    bank->setNoteTuning(centsAt64, 7);
    EXPECT_EQ(bank->noteTuneFactor[7], std::pow(1.0594630943593, centsAt64 * 0.01));
    // After a real change, 64 is no longer neutral: its own 0.433 cents are applied.
    EXPECT_NE(bank->noteTuneFactor[7], 1.0);
    // A change below the rounding step leaves the factor alone.
    const double factor = bank->noteTuneFactor[7];
    bank->setNoteTuning(centsAt64 + 0.01, 7);
    EXPECT_EQ(bank->noteTuneFactor[7], factor);
}

TEST(Tuning, SetNoteTuningRetunesOnlyItsPitchClass)
{
    auto bank = makeBank();
    double before[12];
    for (int i = 0; i < 12; ++i)
        before[i] = bank->masterIncrement[i];
    // Only index 9 moves, by 55 cents, so masterIncrement already carries the per-pitch-class
    // factor.
    bank->setNoteTuning(55.0, 9);
    for (int i = 0; i < 12; ++i)
    {
        if (i == 9)
            EXPECT_NEAR(voicetest::cents(bank->masterIncrement[i], before[i]), 55.0, 1e-6);
        else
            EXPECT_EQ(bank->masterIncrement[i], before[i]);
    }
}

TEST(Tuning, MasterPhasesStayInZeroToOne)
{
    auto bank = makeBank();
    // Tune 1.0 gives the largest increments, the hardest case for the wrap; 200000 samples is
    // about 4.5 s at 44.1 kHz.
    bank->updateTuning(1.0, 44100.0);
    for (int n = 0; n < 200000; ++n)
    {
        bank->advanceMasterPhases();
        for (int i = 0; i < 12; ++i)
        {
            ASSERT_GE(bank->masterPhase[i], 0.0);
            ASSERT_LT(bank->masterPhase[i], 1.0);
        }
    }
}
