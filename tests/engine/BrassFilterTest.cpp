// Part 2.105: the brass filter's 256-call glides, its coefficient rules and its
// behaviour on rendered audio.

#include <gtest/gtest.h>

#include <cmath>

#include "BrassFilter.h"
#include "VoiceTestSupport.h"

namespace
{
constexpr float rate = 44100.0f;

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
    for (int call = 1; call <= 100; ++call)
        f.setParameters(0.0f, 0.2f, 1e-11f, rate);
    const float step = f.cutoffStep;
    for (int call = 101; call <= 256; ++call)
    {
        f.setParameters(0.0f, 0.9f, 1e-11f, rate);
        ASSERT_EQ(f.cutoffStep, step) << "call " << call;
    }
    EXPECT_NEAR(f.cutoffNow, 0.2f, 1e-5f);
    for (int call = 257; call <= 512; ++call)
        f.setParameters(0.0f, 0.9f, 1e-11f, rate);
    EXPECT_NEAR(f.cutoffNow, 0.9f, 1e-5f); // reached within 512 calls
}

TEST(BrassFilter, CoefficientsFollowTheCutoffMapping)
{
    BrassFilter f = freshFilter();
    for (int i = 0; i < 256; ++i)
        f.setParameters(0.2f, 1.0f, 1e-11f, rate);
    const float fc = std::pow(1.0594631f, 120.0f * f.cutoffNow) * 16.3516f;
    EXPECT_NEAR(fc, 16744.0f, 30.0f); // ten octaves above 16.35 Hz
    const float w = fc * (3.1415927f / (2.0f * rate));
    const float w3 = w * w * w;
    EXPECT_EQ(f.g, 2.0 * ((double)w - 0.1616011013886495 * (double)w3));
    EXPECT_EQ(f.damping, std::min(2.0 / f.g - f.g / 2.0, (double)f.dampingNow));
}

TEST(BrassFilter, TheCubicTermStartsAtResonance08)
{
    BrassFilter f = freshFilter();
    f.setParameters(0.79f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(f.cubic, 0.0f);
    f.setParameters(1.0f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(f.cubic, (1.0f - 0.8f) * 0.01f);
    EXPECT_NEAR(f.cubic, 0.002f, 1e-7f);
    // At resonance 1 the damping target is 0.
    BrassFilter g = freshFilter();
    for (int i = 0; i < 256; ++i)
        g.setParameters(1.0f, 0.5f, 1e-11f, rate);
    EXPECT_EQ(g.dampingNow, 0.0f);
    EXPECT_EQ(g.damping, 0.0);
}

TEST(BrassFilter, DriveTargetIs198FromDrive1AndAlmostNothingFromTheVoiceBanksDrive)
{
    BrassFilter f = freshFilter();
    for (int i = 0; i < 256; ++i)
        f.setParameters(0.2f, 0.5f, 1.0f, rate);
    EXPECT_NEAR(f.drive, 198.0, 1e-3);
    EXPECT_NEAR(f.makeup, 199.0, 1e-3);
    BrassFilter g = freshFilter();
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
        f.setParameters(0.0f, 0.8f, 1e-11f, rate);
        y = f.processSample(0.001f);
    }
    EXPECT_NEAR(y / 0.001f, 4.0f / 3.0f, 0.001f);
}

TEST(BrassFilter, ItCutsAboveItsCutoffAndResonanceLiftsTheCutoffRegion)
{
    auto gain = [](float resonance, double hz) {
        BrassFilter f = freshFilter();
        return voicetest::sineGainDb(
            [&](float x) {
                f.setParameters(resonance, 0.5f, 1e-11f, rate); // about 528 Hz
                return f.processSample(x * 0.01f) * 100.0f;
            },
            hz, rate);
    };
    EXPECT_NEAR(gain(0.0f, 60.0), 20.0 * std::log10(4.0 / 3.0), 0.3);
    EXPECT_LT(gain(0.0f, 5000.0), -30.0);
    EXPECT_GT(gain(0.9f, 528.0), gain(0.0f, 528.0) + 10.0);
}

TEST(BrassFilter, SilenceInGivesSilenceOut)
{
    BrassFilter f = freshFilter();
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
    // the processor renders with flush-to-zero (Part 1.102), which ends them at 0.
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
    for (double s : {f.low1, f.low2, f.band1, f.band2, f.previousInput})
        EXPECT_FALSE(voicetest::isDenormal(s)) << s;
}

TEST(BrassFilter, DitherFlipsSignEverySample)
{
    BrassFilter f = freshFilter();
    f.setParameters(0.2f, 0.5f, 1e-11f, rate);
    f.processSample(0.0f);
    EXPECT_EQ(f.dither, -1e-25);
    f.processSample(0.0f);
    EXPECT_EQ(f.dither, 1e-25);
}
