// Biquad filter shapes, the 0 dB identity, retuning and the
// coefficient arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Biquad.h"
#include "VoiceTestSupport.h"

namespace
{
// The sample rate used by both helpers below.
constexpr double rate = 44100.0;

// The filter is taken by value, so each measurement starts from a copy with the original state and
// never disturbs the caller's filter.
double gainDb(Biquad filter, double hz)
{
    return voicetest::sineGainDb([&](float x) { return filter.process(x); }, hz, rate);
}

// Computes coefficients at 44100 Hz. The bandwidthMode flag decides how qOrBandwidth is read,
// which the low-shelf test below shows has no effect for that shape.
Biquad design(int type, double hz, double qOrBandwidth, double gain, bool bandwidthMode)
{
    Biquad b;
    computeBiquadCoefficients(b, type, hz, rate, qOrBandwidth, gain, bandwidthMode);
    return b;
}
} // namespace

TEST(Biquad, AFreshSectionOutputsZeroUntilItsCoefficientsAreSet)
{
    Biquad b;
    // Before any coefficients are computed, the section outputs 0 for any input.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(b.process(i % 2 ? 1.0f : -0.7f), 0.0f);
}

TEST(Biquad, LowpassPassesLowFrequenciesAndCutsHighOnes)
{
    const Biquad b = design(BiquadType::lowpass, 1000.0, 0.7071, 0.0, false);
    EXPECT_NEAR(gainDb(b, 100.0), 0.0, 0.05);
    // With Q 0.7071, the cutoff gain is 20·log10(1/√2) ≈ -3.01 dB.
    EXPECT_NEAR(gainDb(b, 1000.0), -3.01, 0.05);
    EXPECT_LT(gainDb(b, 10000.0), -38.0);
}

TEST(Biquad, HighpassCutsLowFrequenciesAndPassesHighOnes)
{
    const Biquad b = design(BiquadType::highpass, 1000.0, 0.7071, 0.0, false);
    EXPECT_LT(gainDb(b, 100.0), -38.0);
    EXPECT_NEAR(gainDb(b, 1000.0), -3.01, 0.05);
    EXPECT_NEAR(gainDb(b, 10000.0), 0.0, 0.05);
}

TEST(Biquad, BandpassPeaksAtZeroDecibelsOnItsCentre)
{
    const Biquad b = design(BiquadType::bandpass, 2000.0, 2.0, 0.0, false);
    // This band-pass shape has unit gain at its centre frequency, whatever its Q.
    EXPECT_NEAR(gainDb(b, 2000.0), 0.0, 0.05);
    EXPECT_LT(gainDb(b, 200.0), -20.0);
    EXPECT_LT(gainDb(b, 15000.0), -15.0);
}

TEST(Biquad, NotchRemovesItsCentreAndPassesTheRest)
{
    const Biquad b = design(BiquadType::notch, 1000.0, 1.0, 0.0, false);
    EXPECT_LT(gainDb(b, 1000.0), -40.0);
    EXPECT_NEAR(gainDb(b, 100.0), 0.0, 0.1);
    EXPECT_NEAR(gainDb(b, 12000.0), 0.0, 0.2);
}

TEST(Biquad, PeakingInBandwidthModeReachesItsGainAtTheCentre)
{
    // The gains cover cuts and boosts, including values that are not whole numbers.
    for (double g : {-12.0, -4.5, 3.5, 12.0})
    {
        SCOPED_TRACE(g);
        const Biquad b = design(BiquadType::peaking, 1000.0, 1.0, g, true);
        EXPECT_NEAR(gainDb(b, 1000.0), g, 0.05);
        EXPECT_NEAR(gainDb(b, 40.0), 0.0, 0.2);
        EXPECT_NEAR(gainDb(b, 18000.0), 0.0, 0.3);
    }
}

TEST(Biquad, LowShelfLiftsOnlyTheLowEnd)
{
    const Biquad b = design(BiquadType::lowShelf, 1000.0, 1.0, 6.0, false);
    EXPECT_NEAR(gainDb(b, 30.0), 6.0, 0.1);
    EXPECT_NEAR(gainDb(b, 15000.0), 0.0, 0.1);
}

TEST(Biquad, PeakingAndLowShelfAtZeroDecibelsPassTheSignalUnchanged)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int type : {BiquadType::peaking, BiquadType::lowShelf})
    {
        for (double hz : {57.0, 210.0, 2900.0, 12000.0})
        {
            // Type and frequency are folded into one number to label a failure.
            SCOPED_TRACE(type * 100000 + hz);
            // Peaking uses bandwidth mode with 2.6, and the low shelf uses Q mode with 1.0, both
            // at 0 dB gain.
            Biquad b = design(type, hz, type == BiquadType::peaking ? 2.6 : 1.0, 0.0, type == BiquadType::peaking);
            // b == a, so y == x up to float rounding, which the recursion
            // amplifies at low frequencies: stay within -74 dB of full scale.
            for (int i = 0; i < 20000; ++i)
            {
                const float x = noise(random);
                ASSERT_NEAR(b.process(x), x, 2e-4f);
            }
        }
    }
}

TEST(Biquad, RecomputingCoefficientsKeepsTheRunningStateWithoutAClick)
{
    Biquad b = design(BiquadType::lowpass, 500.0, 0.7, 0.0, false);
    float last = 0.0f;
    for (int i = 0; i < 1000; ++i)
        last = b.process((float)std::sin(2.0 * voicetest::pi * 200.0 * i / rate));
    // A copy taken before retuning keeps the old state and coefficients for comparison.
    const Biquad before = b;
    // Recomputing rewrites only the coefficients. The stored inputs x1, x2 and outputs y1, y2
    // carry over.
    computeBiquadCoefficients(b, BiquadType::lowpass, 800.0, rate, 0.7, 0.0, false);
    EXPECT_EQ(b.y1, before.y1);
    EXPECT_EQ(b.y2, before.y2);
    EXPECT_EQ(b.x1, before.x1);
    EXPECT_EQ(b.x2, before.x2);
    EXPECT_NE(b.b0, before.b0);
    // The next sample continues the waveform: no jump to or from zero.
    const float next = b.process((float)std::sin(2.0 * voicetest::pi * 200.0 * 1000 / rate));
    // A 200 Hz sine at 44100 Hz changes by at most 2π·200/44100 ≈ 0.028 per sample, so a
    // continuous output stays within 0.05 of the last one.
    EXPECT_NEAR(next, last, 0.05f);
}

TEST(Biquad, LowShelfReadsItsArgumentAsQWhateverTheMode)
{
    const Biquad q = design(BiquadType::lowShelf, 700.0, 1.0, 7.5, false);
    const Biquad bw = design(BiquadType::lowShelf, 700.0, 1.0, 7.5, true);
    // Identical coefficients in both modes show that the low shelf ignores bandwidthMode.
    EXPECT_EQ(q.b0, bw.b0);
    EXPECT_EQ(q.b1, bw.b1);
    EXPECT_EQ(q.b2, bw.b2);
    EXPECT_EQ(q.a1, bw.a1);
    EXPECT_EQ(q.a2, bw.a2);
}

TEST(Biquad, CoefficientsFollowTheCookbookArithmeticExactly)
{
    // Bandwidth-mode peaking: raw values rounded to float, divided by the rounded a0.
    {
        const double w0 = 6.283185307179586 * 890.0 / 48000.0;
        const double sn = std::sin(w0), cs = std::cos(w0);
        // In bandwidth mode, alpha = sin(w0)·sinh(ln2/2 · bandwidth · w0/sin(w0)), with the
        // bandwidth here 1.5.
        const double alpha = sn * std::sinh(std::log(2.0) / 2.0 * 1.5 * w0 / sn);
        // A = 10^(gain/40), here with gain 4 dB.
        const double A = std::pow(10.0, 4.0 / 40.0);
        // a0 is rounded to float first and then held in double, to match the rounding the code
        // under test uses.
        const double a0 = (float)(1.0 + alpha / A);
        Biquad expected;
        computeBiquadCoefficients(expected, BiquadType::peaking, 890.0, 48000.0, 1.5, 4.0, true);
        // Each raw numerator is rounded to float, widened to double, divided by the rounded a0,
        // and rounded to float again. Exact equality checks every one of those steps.
        EXPECT_EQ(expected.b0, (float)((double)(float)(1.0 + alpha * A) / a0));
        EXPECT_EQ(expected.b1, (float)((double)(float)(-2.0 * cs) / a0));
        EXPECT_EQ(expected.b2, (float)((double)(float)(1.0 - alpha * A) / a0));
        EXPECT_EQ(expected.a1, (float)((double)(float)(-2.0 * cs) / a0));
        EXPECT_EQ(expected.a2, (float)((double)(float)(1.0 - alpha / A) / a0));
    }
    // Q-mode high-pass: quotients of the double values.
    {
        const double w0 = 6.283185307179586 * 50.0 / 44100.0;
        const double sn = std::sin(w0), cs = std::cos(w0);
        // In Q mode alpha = sin(w0)/(2Q); with Q 1 that is sin(w0)/2.
        const double alpha = sn / 2.0;
        const Biquad b = design(BiquadType::highpass, 50.0, 1.0, 0.0, false);
        // Here the quotients come straight from doubles, with a single rounding to float at the
        // end.
        EXPECT_EQ(b.b0, (float)(((1.0 + cs) / 2.0) / (1.0 + alpha)));
        EXPECT_EQ(b.b1, (float)(-(1.0 + cs) / (1.0 + alpha)));
        EXPECT_EQ(b.a1, (float)(-2.0 * cs / (1.0 + alpha)));
        EXPECT_EQ(b.a2, (float)((1.0 - alpha) / (1.0 + alpha)));
    }
}

TEST(Biquad, ProcessIsDirectFormOneInSinglePrecision)
{
    Biquad b;
    b.b0 = 0.3f;
    b.b1 = -0.2f;
    b.b2 = 0.1f;
    b.a1 = -0.5f;
    b.a2 = 0.25f;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 50; ++i)
    {
        const float x = (float)std::sin(0.3 * i);
        // Direct form one: y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2. ASSERT_EQ needs the same
        // float operations in the same order as process.
        const float expected = 0.3f * x + -0.2f * x1 + 0.1f * x2 - -0.5f * y1 - 0.25f * y2;
        ASSERT_EQ(b.process(x), expected);
        // Shifts the input and output histories, oldest first, as process must do after each
        // sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = expected;
    }
}

TEST(Biquad, UnassignedShapesLeaveTheFilterUnchanged)
{
    Biquad b = design(BiquadType::lowpass, 1000.0, 0.7, 0.0, false);
    const Biquad before = b;
    // These type values match no shape, so the coefficients stay as the low-pass design left them.
    for (int type : {2, 5, 8, -1})
        computeBiquadCoefficients(b, type, 3000.0, rate, 2.0, 6.0, false);
    EXPECT_EQ(b.b0, before.b0);
    EXPECT_EQ(b.a2, before.a2);
}
