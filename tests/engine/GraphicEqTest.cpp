#include "GraphicEq.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
double gainDbAt (GraphicEq& eq, double frequency, float sampleRate)
{
    return toDb (gainAt ([&eq] (float x) { return eq.process (x); }, frequency, sampleRate));
}
} // namespace

// Every band, at both engine rates, at five settings: the gain at the band's
// centre frequency is (b - 0.5) * 36 dB; the other bands stay flat.
TEST (GraphicEq, EachBandSetsItsGainAtItsCentreFrequency)
{
    const float settings[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    for (const float rate : engineRates)
        for (int band = 0; band < GraphicEq::numBands; ++band)
            for (const float b : settings)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, band " << band << ", b " << b);
                GraphicEq eq (rate);
                eq.setBand (band, b);
                const double expectedDb = (b - 0.5) * 36.0;
                EXPECT_NEAR (gainDbAt (eq, GraphicEq::frequencies[band], rate), expectedDb, 0.01);
            }
}

TEST (GraphicEq, BoostingOneBandLeavesDistantFrequenciesAlmostFlat)
{
    GraphicEq eq (44100.0f);
    eq.setBand (3, 1.0f);  // +18 dB at 1000 Hz

    EXPECT_NEAR (gainDbAt (eq, 1000.0, 44100.0f), 18.0, 0.01);
    EXPECT_LT (gainDbAt (eq, 120.0, 44100.0f), 1.0);
    EXPECT_LT (gainDbAt (eq, 12000.0, 44100.0f), 1.0);
}

TEST (GraphicEq, OutputGainScalesEveryFrequency)
{
    struct Case { float b; double expectedGain; };
    const Case cases[] = { { 0.0f, 0.12589 },  // -18 dB
                           { 0.25f, 0.35481 }, // -9 dB
                           { 0.5f, 1.0 },
                           { 1.0f, 7.94328 } }; // +18 dB

    for (const auto& c : cases)
        for (const double frequency : { 60.0, 1000.0, 15000.0 })
        {
            SCOPED_TRACE (testing::Message() << "b " << c.b << ", " << frequency << " Hz");
            GraphicEq eq (48000.0f);
            eq.setBand (7, c.b);
            EXPECT_NEAR (gainAt ([&eq] (float x) { return eq.process (x); }, frequency, 48000.0) / c.expectedGain, 1.0, 2e-3);
        }
}

TEST (GraphicEq, BandIndicesOutsideZeroToSevenChangeNothing)
{
    GraphicEq untouched (44100.0f);
    GraphicEq eq (44100.0f);
    eq.setBand (-1, 1.0f);
    eq.setBand (8, 0.0f);
    eq.setBand (100, 0.0f);

    const auto input = noise (4096);
    EXPECT_EQ (renderMono ([&eq] (float x) { return eq.process (x); }, input),
               renderMono ([&untouched] (float x) { return untouched.process (x); }, input));
}

TEST (GraphicEq, ResetSilencesTheFiltersButKeepsTheGains)
{
    GraphicEq eq (44100.0f);
    eq.setBand (0, 1.0f);
    eq.setBand (6, 0.0f);
    renderMono ([&eq] (float x) { return eq.process (x); }, noise (4096, 0.9f));

    eq.reset();

    const auto tail = renderMono ([&eq] (float x) { return eq.process (x); }, std::vector<float> (256, 0.0f));
    EXPECT_EQ (peak (tail, 0, tail.size()), 0.0);
    EXPECT_NEAR (gainDbAt (eq, 120.0, 44100.0f), 18.0, 0.01);
    EXPECT_NEAR (gainDbAt (eq, 12000.0, 44100.0f), -18.0, 0.01);
}

// The bands are peaking filters of Q 0.707: a band boosted to +18 dB is
// 2 asinh (1 / (2 Q)) / ln 2 = 1.90 octaves wide between the points where it
// boosts by half as many decibels (+9 dB), centred on the band in octaves.
TEST (GraphicEq, ABoostedBandIsNineteenTenthsOfAnOctaveWideAtHalfItsBoost)
{
    const double q = 0.707;
    const double expectedOctaves = 2.0 * std::asinh (1.0 / (2.0 * q)) / std::log (2.0);

    for (const float rate : engineRates)
    {
        SCOPED_TRACE (rate);
        GraphicEq eq (rate);
        eq.setBand (3, 1.0f); // 1000 Hz, +18 dB

        // The frequency between lo and hi where the boost crosses +9 dB, found by halving in octaves.
        auto halfBoostPoint = [&] (double lo, double hi, bool risingWithFrequency)
        {
            for (int step = 0; step < 14; ++step)
            {
                const double middle = std::sqrt (lo * hi);
                const bool above = gainDbAt (eq, middle, rate) > 9.0;
                (above == risingWithFrequency ? hi : lo) = middle;
            }
            return std::sqrt (lo * hi);
        };
        const double lower = halfBoostPoint (100.0, 1000.0, true);
        const double upper = halfBoostPoint (1000.0, 10000.0, false);
        EXPECT_NEAR (std::log2 (upper / lower), expectedOctaves, 0.03);
        EXPECT_NEAR (std::log2 (std::sqrt (lower * upper) / 1000.0), 0.0, 0.02) << "centred on the band";
    }
}
