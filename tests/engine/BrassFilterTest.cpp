// The brass filter's 256-call glides, its coefficient rules and its
// behaviour on rendered audio.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BrassFilter.h"
#include "VoiceTestSupport.h"

namespace
{
constexpr float rate = 44100.0f;

// Every test starts from a filter that has been through `reset()`, returned by value.
BrassFilter freshFilter()
{
    BrassFilter f;
    f.reset();
    return f;
}
} // namespace

TEST(BrassFilter, ResetSetsTheTableValues)
{
    BrassFilter f;
    // Fields are first set to values `reset()` must overwrite, including a negative `dither`, so
    // that each expectation below proves a write.
    f.low1 = f.band2 = 3.0;
    f.cutoffNow = 0.4f;
    f.rampCounter = 17;
    f.dither = -1e-25;
    f.reset();
    EXPECT_EQ(f.low1, 0.0);
    EXPECT_EQ(f.band2, 0.0);
    EXPECT_EQ(f.cutoffNow, 0.0f);
    EXPECT_EQ(f.rampCounter, 0);
    EXPECT_EQ(f.dither, 1e-25);
}

TEST(BrassFilter, ACutoffGlidesInAStraightLineOver256Calls)
{
    BrassFilter f = freshFilter();
    const float target = 0.6f;
    float previous = 0.0f;
    for (int call = 1; call <= 256; ++call)
    {
        f.setParameters(0.3f, target, 1e-11f, rate);
        ASSERT_EQ(f.cutoffStep, target / 256.0f);
        ASSERT_NEAR(f.cutoffNow - previous, target / 256.0f, 1e-6f) << "call " << call;
        previous = f.cutoffNow;
    }
    EXPECT_NEAR(f.cutoffNow, target, 1e-5f);
    // The next ramp aims at the same target from where the first one ended.
    f.setParameters(0.3f, target, 1e-11f, rate);
    EXPECT_NEAR(f.cutoffNow, target, 1e-5f);
}

TEST(BrassFilter, ATargetChangedMidRampIsTakenUpAtTheNextBoundary)
{
    BrassFilter f = freshFilter();
    // After 100 calls aimed at 0.2, the remaining 156 calls of the ramp aim at 0.9. The step set
    // at call 1 is kept until the boundary, so the cutoff still ends at 0.2 after call 256.
    for (int call = 1; call <= 100; ++call)
        f.setParameters(0.0f, 0.2f, 1e-11f, rate);
    const float step = f.cutoffStep;
    for (int call = 101; call <= 256; ++call)
    {
        f.setParameters(0.0f, 0.9f, 1e-11f, rate);
        ASSERT_EQ(f.cutoffStep, step) << "call " << call;
    }
    EXPECT_NEAR(f.cutoffNow, 0.2f, 1e-5f);
    // Calls 257 to 512 form a full fresh ramp from 0.2 to 0.9.
    for (int call = 257; call <= 512; ++call)
        f.setParameters(0.0f, 0.9f, 1e-11f, rate);
    EXPECT_NEAR(f.cutoffNow, 0.9f, 1e-5f); // reached within 512 calls
}

TEST(BrassFilter, CoefficientsFollowTheCutoffMapping)
{
    BrassFilter f = freshFilter();
    for (int i = 0; i < 256; ++i)
        f.setParameters(0.2f, 1.0f, 1e-11f, rate);
    // 1.0594631 is the semitone ratio, so cutoff 1 gives 120 semitones above 16.3516 Hz, which is
    // 16.3516 × 1024 ≈ 16744 Hz.
    const float fc = std::pow(1.0594631f, 120.0f * f.cutoffNow) * 16.3516f;
    EXPECT_NEAR(fc, 16744.0f, 30.0f); // ten octaves above 16.35 Hz
    const float w = fc * (3.1415927f / (2.0f * rate));
    const float w3 = w * w * w;
    // A worked case: w = 16744 × π / 88200 ≈ 0.5964, so g ≈ 2 × (0.5964 − 0.1616 × 0.2121) ≈
    // 1.124.
    EXPECT_EQ(f.g, 2.0 * ((double)w - 0.1616011013886495 * (double)w3));
    // With g ≈ 1.124, the cap 2/g − g/2 ≈ 1.217. That is below the ramped target of 2 × 0.8² =
    // 1.28 for resonance 0.2, so the cap decides the damping here.
    EXPECT_EQ(f.damping, std::min(2.0 / f.g - f.g / 2.0, (double)f.dampingNow));
}

TEST(BrassFilter, TheCubicTermStartsAtResonance08)
{
    BrassFilter f = freshFilter();
    // Below 0.8 the cubic term is exactly zero. At 1.0 it is (1.0 − 0.8) × 0.01 = 0.002.
    f.setParameters(0.79f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(f.cubic, 0.0f);
    f.setParameters(1.0f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(f.cubic, (1.0f - 0.8f) * 0.01f);
    EXPECT_NEAR(f.cubic, 0.002f, 1e-7f);
    // At resonance 1 the damping target is 0.
    BrassFilter g = freshFilter();
    // Resonance 1 gives a damping target of 2 × 0² = 0, and the minimum with the cap then keeps
    // `damping` at 0.
    for (int i = 0; i < 256; ++i)
        g.setParameters(1.0f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(g.dampingNow, 0.0f);
    EXPECT_EQ(g.damping, 0.0);
}

TEST(BrassFilter, DriveTargetIs198FromDrive1AndAlmostNothingFromTheVoiceBanksDrive)
{
    BrassFilter f = freshFilter();
    // Drive 1 gives d3 = 1, which is above 0.99, so the target is fixed at 198 and the makeup gain
    // is drive + 1 = 199.
    for (int i = 0; i < 256; ++i)
        f.setParameters(0.2f, 0.5f, 1.0f, rate);
    EXPECT_NEAR(f.drive, 198.0, 1e-3);
    EXPECT_NEAR(f.makeup, 199.0, 1e-3);
    BrassFilter g = freshFilter();
    // Drive 1e-11 gives d3 = 1e-33 and a target near 2e-33. Adding 1 in float rounds the makeup to
    // exactly 1.0.
    for (int i = 0; i < 256; ++i)
        g.setParameters(0.2f, 0.5f, 1e-11f, rate);
    EXPECT_LT(g.drive, 1e-30);
    EXPECT_EQ(g.makeup, 1.0);
}

TEST(BrassFilter, PassBandGainIsFourThirds)
{
    BrassFilter f = freshFilter();
    float y = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        // A constant 0.001 held for a second acts as DC. In the reference below, each stage's lowA
        // + lowB settles near twice its input, so the signal reaches about 0.004 before the final
        // × 2/6. That gives 4/3.
        f.setParameters(0.0f, 0.8f, 1e-11f, rate);
        y = f.processSample(0.001f);
    }
    EXPECT_NEAR(y / 0.001f, 4.0f / 3.0f, 0.001f);
}

TEST(BrassFilter, ItCutsAboveItsCutoffAndResonanceLiftsTheCutoffRegion)
{
    // The input is scaled down by 100 and the output up by 100, so the filter works at a small
    // level while the measured gain stays in the original units.
    auto gain = [](float resonance, double hz) {
        BrassFilter f = freshFilter();
        return voicetest::sineGainDb(
            [&](float x) {
                f.setParameters(resonance, 0.5f, 1e-11f, rate); // about 528 Hz
                return f.processSample(x * 0.01f) * 100.0f;
            },
            hz, rate);
    };
    // 20 × log10(4/3) ≈ 2.5 dB, the pass-band gain from the previous test.
    EXPECT_NEAR(gain(0.0f, 60.0), 20.0 * std::log10(4.0 / 3.0), 0.3);
    EXPECT_LT(gain(0.0f, 5000.0), -30.0);
    EXPECT_GT(gain(0.9f, 528.0), gain(0.0f, 528.0) + 10.0);
}

TEST(BrassFilter, SilenceInGivesSilenceOut)
{
    BrassFilter f = freshFilter();
    // A tenth of a second of sine fills the states before two seconds of exact zeros must bring
    // the output below 1e-20.
    for (int i = 0; i < 4410; ++i)
    {
        f.setParameters(0.7f, 0.5f, 1e-11f, rate);
        f.processSample((float)std::sin(0.05 * i));
    }
    float y = 1.0f;
    for (int i = 0; i < 2 * 44100; ++i)
    {
        f.setParameters(0.7f, 0.5f, 1e-11f, rate);
        y = f.processSample(0.0f);
    }
    EXPECT_LT(std::fabs(y), 1e-20f);
}

TEST(BrassFilter, UnderTheProcessorsFlushToZeroSilenceLeavesNoDenormalState)
{
    // The +-1e-25 dither cancels in mid = (in + previousInput) / 2 when the input
    // is exactly 0, so the double states do decay towards the subnormal range;
    // the processor renders with flush-to-zero, which ends them at 0.
    voicetest::ScopedFlushDenormals ftz;
    BrassFilter f = freshFilter();
    for (int i = 0; i < 4410; ++i)
    {
        f.setParameters(0.7f, 0.5f, 1e-11f, rate);
        f.processSample((float)std::sin(0.05 * i));
    }
    for (int i = 0; i < 10 * 44100; ++i)
    {
        f.setParameters(0.7f, 0.5f, 1e-11f, rate);
        f.processSample(0.0f);
    }
    // After ten seconds of zeros, each double state must be zero or normal, not subnormal.
    for (double s : {f.low1, f.low2, f.band1, f.band2, f.previousInput})
        EXPECT_FALSE(voicetest::isDenormal(s)) << s;
}

TEST(BrassFilter, DitherFlipsSignEverySample)
{
    BrassFilter f = freshFilter();
    f.setParameters(0.2f, 0.5f, 1e-11f, rate);
    // After `reset()`, `dither` is +1e-25. It flips sign on each `processSample` call, so one call
    // gives −1e-25 and a second gives +1e-25 again.
    f.processSample(0.0f);
    EXPECT_EQ(f.dither, -1e-25);
    f.processSample(0.0f);
    EXPECT_EQ(f.dither, 1e-25);
}

namespace
{
/** The Part's brass filter written out step for step: g and damping computed on
    every call, the soft clip always divided. */
struct ReferenceBrassFilter
{
    // The field names match `BrassFilter`'s so the two can be driven identically and compared
    // field by field.
    double low1 = 0, low2 = 0, band1 = 0, band2 = 0, dither = 1e-25, g = 0, previousInput = 0, makeup = 0;
    float cubic = 0;
    double damping = 0, drive = 0;
    float cutoffStep = 0, cutoffNow = 0, dampingStep = 0, dampingNow = 0, driveStep = 0, driveNow = 0;
    int rampCounter = 0;

    void setParameters(float resonance, float cutoff, float driveIn, float sampleRate)
    {
        cubic = resonance >= 0.8f ? (resonance - 0.8f) * 0.01f : 0.0f;
        const float cutoffTarget = std::min(1.0f, std::max(1e-11f, cutoff));
        const float dampingTarget = 2.0f * ((1.0f - resonance) * (1.0f - resonance));
        const float d3 = driveIn * driveIn * driveIn;
        // For d3 = 1 the denominator would be 0, so it is replaced by 1e-10. That branch's result
        // is discarded anyway, since d3 > 0.99 selects 198. Drive 0.6 gives d3 = 0.216 and a
        // target of 0.432 / 0.784 ≈ 0.551.
        float den = 1.0f - d3;
        if (den <= 0.0f)
            den = 1e-10f;
        const float driveTarget = d3 > 0.99f ? 198.0f : 2.0f * d3 / den;
        // Steps are recomputed only every 256 calls, which makes target changes mid-ramp wait for
        // the boundary.
        if (rampCounter % 256 == 0)
        {
            cutoffStep = (cutoffTarget - cutoffNow) / 256.0f;
            dampingStep = (dampingTarget - dampingNow) / 256.0f;
            driveStep = (driveTarget - driveNow) / 256.0f;
        }
        rampCounter += 1;
        cutoffNow += cutoffStep;
        dampingNow += dampingStep;
        driveNow += driveStep;
        const float fc = std::pow(1.0594631f, 120.0f * cutoffNow) * 16.3516f;
        const float w = fc * (3.1415927f / (2.0f * sampleRate));
        const float w3 = w * w * w;
        g = 2.0 * ((double)w - 0.1616011013886495 * (double)w3);
        damping = std::min(2.0 / g - g / 2.0, (double)dampingNow);
        drive = driveNow;
        makeup = (double)(driveNow + 1.0f);
    }
    float processSample(float x)
    {
        const double c = (double)cubic, shape = (double)0.0075f;
        const double in = (double)x + dither;
        // The filter runs on the average of the current and previous dithered input. With the
        // input exactly 0, the opposite-signed dither of consecutive samples cancels here.
        const double mid = (in + previousInput) * 0.5;
        previousInput = in;
        // The first stage takes two sub-steps with the same g and damping, and its output is the
        // sum of both low-pass values.
        double lowA = low1 + g * band1;
        double highA = mid - lowA - damping * band1;
        double bandA = band1 + g * highA - c * band1 * band1 * band1;
        double lowB = lowA + g * bandA;
        double highB = mid - lowB - damping * bandA;
        double bandB = bandA + g * highB - c * bandA * bandA * bandA;
        low1 = lowB;
        band1 = bandB;
        double y = lowA + lowB;
        y = y + shape * y * y;
        y = y * makeup / (std::fabs(y) * drive + 1.0);
        lowA = low2 + g * band2;
        // The second stage subtracts `band2` unscaled, which fixes its damping at 1 whatever the
        // resonance.
        highA = y - lowA - band2;
        bandA = band2 + g * highA - c * band2 * band2 * band2;
        lowB = lowA + g * bandA;
        highB = y - lowB - bandA;
        bandB = bandA + g * highB - c * bandA * bandA * bandA;
        low2 = lowB;
        band2 = bandB;
        double z = lowA + lowB;
        dither = -dither;
        z = z + shape * z * z;
        // The final × 2 × (1/6) scales the roughly fourfold DC gain of the two stages down to 4/3.
        return (float)(z * 2.0 * 0.16666666666666666);
    }
};
} // namespace

TEST(BrassFilter, KeepingGAndSkippingAUnitSoftClipChangeNoSample)
{
    struct Case
    {
        float drive;
        bool moveCutoff;
        float rate;
    };
    // There are five cases: negligible drive with a stepped or a moving cutoff, a mid drive at
    // 48000 Hz, full drive, and drive exactly 0.
    for (const Case& c : {Case{1e-11f, false, 44100.0f}, Case{1e-11f, true, 44100.0f}, Case{0.6f, true, 48000.0f},
                          Case{1.0f, false, 44100.0f}, Case{0.0f, true, 44100.0f}})
    {
        SCOPED_TRACE(c.drive);
        BrassFilter f = freshFilter();
        ReferenceBrassFilter r;
        for (int n = 0; n < 30000; ++n)
        {
            // Resonance jumps from 0.3 to 0.95 at sample 15000, which switches the cubic term on
            // partway through.
            const float resonance = n < 15000 ? 0.3f : 0.95f;
            // The cutoff either follows a slow sine or steps from 0.4 to 0.7 at sample 8000. Both
            // make the ramp restart with new steps.
            const float cutoff = c.moveCutoff ? 0.5f + 0.3f * (float)std::sin(n * 0.001) : (n < 8000 ? 0.4f : 0.7f);
            // A 0.2 spike every 7th sample adds broadband content on top of the sine.
            const float x = 0.3f * (float)std::sin(n * 0.05) + (n % 7 == 0 ? 0.2f : 0.0f);
            f.setParameters(resonance, cutoff, c.drive, c.rate);
            r.setParameters(resonance, cutoff, c.drive, c.rate);
            // `g` and `damping` must match exactly on every call, not only the output samples.
            ASSERT_EQ(f.g, r.g) << n;
            ASSERT_EQ(f.damping, r.damping) << n;
            const float a = f.processSample(x), b = r.processSample(x);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sample " << n << ": " << a << " vs " << b;
        }
    }
}
