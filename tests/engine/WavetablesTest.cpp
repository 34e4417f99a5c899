// The two source waves (transcribed data), the crossfade curve and
// the per-note wavetable columns.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Wavetables.h"

namespace
{
// Same layout as the oscillator test's tables; each test here builds its own.
struct Tables
{
    float a[wavetableRows][wavetableColumns];
    float b[wavetableRows][wavetableColumns];
};

std::unique_ptr<Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    buildWavetables(t->a, t->b);
    return t;
}
} // namespace

// Index 400 is valid, so each source wave has 401 samples.
TEST(SourceWaves, SpotValuesMatchTheTranscribedWaves)
{
    EXPECT_EQ(sourceWave1[0], -0.00415f);
    EXPECT_EQ(sourceWave1[55], -0.360657f); // the minimum of the ramp
    EXPECT_EQ(sourceWave1[203], -0.001526f);
    EXPECT_EQ(sourceWave1[204], 0.000092f);
    EXPECT_EQ(sourceWave1[377], 0.423065f); // the maximum
    EXPECT_EQ(sourceWave1[399], 0.031097f);
    EXPECT_EQ(sourceWave1[400], 0.010529f);
    EXPECT_EQ(sourceWave2[0], -0.701233f);
    EXPECT_EQ(sourceWave2[6], -1.0f);
    EXPECT_EQ(sourceWave2[98], 0.08255f);
    EXPECT_EQ(sourceWave2[374], -0.004639f);
    EXPECT_EQ(sourceWave2[400], -0.002319f);
}

TEST(SourceWaves, RangesAreThoseOfTheTwoWaves)
{
    float min1 = 1, max1 = -1, min2 = 1;
    int minIndex2 = -1;
    for (int k = 0; k < sourceWaveLength; ++k)
    {
        min1 = std::min(min1, sourceWave1[k]);
        max1 = std::max(max1, sourceWave1[k]);
        // Strict < keeps the first index of the minimum, so a later -1.0 would not move minIndex2
        // off 6.
        if (sourceWave2[k] < min2)
        {
            min2 = sourceWave2[k];
            minIndex2 = k;
        }
    }
    EXPECT_NEAR(min1, -0.36f, 0.001f);
    EXPECT_NEAR(max1, 0.42f, 0.01f);
    EXPECT_EQ(min2, -1.0f);
    EXPECT_EQ(minIndex2, 6);
}

// The curve is 0 up to note 47 and 1 from note 94, and between them slightly negative at 48 and
// 49.
TEST(Wavetables, CrossfadeCurvePassesTheSpecifiedValues)
{
    EXPECT_EQ(wavetableCrossfade(0), 0.0f);
    EXPECT_EQ(wavetableCrossfade(47), 0.0f);
    EXPECT_NEAR(wavetableCrossfade(48), -0.002711f, 5e-7f);
    EXPECT_NEAR(wavetableCrossfade(49), -0.000246f, 5e-7f);
    EXPECT_NEAR(wavetableCrossfade(60), 0.042795f, 5e-7f);
    EXPECT_NEAR(wavetableCrossfade(72), 0.158753f, 5e-7f);
    EXPECT_NEAR(wavetableCrossfade(84), 0.480470f, 5e-7f);
    EXPECT_NEAR(wavetableCrossfade(93), 0.987754f, 5e-7f);
    EXPECT_EQ(wavetableCrossfade(94), 1.0f);
    EXPECT_EQ(wavetableCrossfade(127), 1.0f);
    const double n = 72.0;
    // At n = 72 the rational curve is (0.051768 - 0.0353) / (1 - 1.3996332 + 0.5033664), about
    // 0.1588, matching the spot value above.
    EXPECT_EQ(wavetableCrossfade(72), (float)((0.000719 * n - 0.0353) / (1.0 - 0.01943935 * n + 0.0000971 * n * n)));
}

TEST(Wavetables, LinearRampRunsFrom48To93)
{
    EXPECT_EQ(wavetableRamp(47), 0.0f);
    EXPECT_EQ(wavetableRamp(48), 0.0f);
    // The ramp is (n - 48) / 45, so note 57 gives 9/45 = 0.2.
    EXPECT_EQ(wavetableRamp(57), (float)(9.0 / 45.0));
    EXPECT_EQ(wavetableRamp(93), 1.0f);
    EXPECT_EQ(wavetableRamp(94), 1.0f);
}

TEST(Wavetables, NotesBelow48ArePureSourceWave2InBothTables)
{
    auto t = buildTables();
    for (int n : {0, 36, 47})
        for (int k = 0; k < wavetableRows; ++k)
        {
            ASSERT_EQ(t->a[k][n], sourceWave2[k]);
            ASSERT_EQ(t->b[k][n], sourceWave2[k]);
        }
}

TEST(Wavetables, NotesAbove93ArePureSourceWave1AndItsScaledCopy)
{
    auto t = buildTables();
    for (int n : {94, 96, 127})
        for (int k = 0; k < wavetableRows; ++k)
        {
            ASSERT_EQ(t->a[k][n], sourceWave1[k]);
            // Table b's copy of wave 1 is scaled by 1.6; table a uses it as is.
            ASSERT_EQ(t->b[k][n], sourceWave1[k] * 1.6f);
        }
}

TEST(Wavetables, MiddleColumnsBlendWithTheirCurves)
{
    auto t = buildTables();
    const float c48 = wavetableCrossfade(48);
    ASSERT_LT(c48, 0.0f); // a slightly negative share of sourceWave1
    for (int k = 0; k < wavetableRows; ++k)
    {
        // With a negative share, column 48 holds slightly more than the whole of sourceWave2 minus
        // a little of sourceWave1.
        ASSERT_EQ(t->a[k][48], sourceWave1[k] * c48 + sourceWave2[k] * (1.0f - c48));
        const float c = wavetableCrossfade(72), a = wavetableRamp(72);
        ASSERT_EQ(t->a[k][72], sourceWave1[k] * c + sourceWave2[k] * (1.0f - c));
        // Table b blends with the linear ramp rather than the crossfade curve, scaling wave 1 by
        // 1.6.
        ASSERT_EQ(t->b[k][72], sourceWave1[k] * (1.6f * a) + sourceWave2[k] * (1.0f - a));
    }
}

TEST(Wavetables, HermiteSegmentsFollowTheRowWrap)
{
    auto t = buildTables();
    // One block per column, each holding four coefficients for every row.
    auto segments = std::make_unique<float[][wavetableRows][4]>(wavetableColumns);
    buildHermiteSegments(t->a, segments.get());
    // Row 0's predecessor is row 400; row 400's successors are rows 1 and 2.
    const int n = 60;
    const float* s0 = segments[n][0];
    // Entry 2 is the half difference of a row's neighbours and entry 3 is the row value, the same
    // c and y0 as the oscillator's Hermite read.
    EXPECT_EQ(s0[2], (t->a[1][n] - t->a[400][n]) * 0.5f);
    EXPECT_EQ(s0[3], t->a[0][n]);
    const float* s400 = segments[n][400];
    EXPECT_EQ(s400[2], (t->a[1][n] - t->a[399][n]) * 0.5f);
    EXPECT_EQ(s400[3], t->a[400][n]);
}
