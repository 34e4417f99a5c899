// The string ensemble on its own: sweep-copy delays, the swept line delays as
// heard in an impulse response, bypass, noise and silence.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "StringEnsemble.h"
#include "SynthTestSupport.h"

using namespace synthtest;

namespace
{
/** An ensemble set up and primed the way the engine does it. */
std::unique_ptr<StringEnsemble> makePrimedEnsemble(float rate, float delayScale = 1.21f)
{
    auto ensemble = std::make_unique<StringEnsemble>();
    ensemble->reset();
    ensemble->setSampleRate(rate);
    ensemble->slowAmount = 0.34f;
    ensemble->fastAmount = 0.12f;
    ensemble->delayScale = delayScale;
    ensemble->wet = 1.0f;
    for (int i = 0; i < 4096; ++i)
        ensemble->processSample(0.0f);
    return ensemble;
}
} // namespace

TEST(StringEnsemble, SweepCopiesLagBy120And122DegreesInWholeSamples)
{
    struct Case { float rate; int fast; int slow; };
    const Case cases[] = { { 44100.0f, 2262, 17378 }, { 48000.0f, 2462, 18915 } };
    for (const auto& c : cases)
    {
        auto ensemble = std::make_unique<StringEnsemble>();
        ensemble->setSampleRate(c.rate);
        EXPECT_EQ(ensemble->fastPhaseDelay, c.fast) << c.rate;
        EXPECT_EQ(ensemble->slowPhaseDelay, c.slow) << c.rate;
        EXPECT_EQ(ensemble->fastLfo.rate, 6.5f);
        EXPECT_EQ(ensemble->slowLfo.rate, 0.86f);
    }
}

struct LineDelayCase
{
    float rate;
    float delayScale;
    double minDelay; // samples: delayScale x 0.8 ms
    double maxDelay; // samples: delayScale x 5.12 ms
};

class StringEnsembleDelay : public ::testing::TestWithParam<LineDelayCase>
{
};

TEST_P(StringEnsembleDelay, ImpulsesArriveInsideTheWidthScaledDelayRangeAroundItsMiddle)
{
    const auto c = GetParam();
    auto ensemble = makePrimedEnsemble(c.rate, c.delayScale);
    ensemble->filterCutoff = 8600.0f;
    ensemble->inputFilter.setCutoff(8600.0f, 0.1f);

    const double middle = 0.5 * (c.minDelay + c.maxDelay);
    const int spacing = samples(0.1, c.rate);
    const int window = (int) c.maxDelay + 30;
    double centroidSum = 0.0;
    int earliest = 1 << 30, latest = 0;
    for (int impulse = 0; impulse < 14; ++impulse) // 1.4 s: more than one slow sweep
    {
        std::vector<float> out((size_t) spacing);
        for (int i = 0; i < spacing; ++i)
            out[(size_t) i] = ensemble->processSample(i == 0 ? 1.0f : 0.0f);

        const double p = peak(out, 0, (size_t) window);
        ASSERT_GT(p, 0.01);
        double energy = 0.0, moment = 0.0;
        for (int i = 0; i < window; ++i)
        {
            const double a = std::fabs(out[(size_t) i]);
            if (a > 0.25 * p) // above the first feedback echo (about 10%)
            {
                earliest = std::min(earliest, i);
                latest = std::max(latest, i);
            }
            energy += a * a;
            moment += a * a * i;
        }
        centroidSum += moment / energy;
    }
    // the input low-pass adds about two samples of group delay
    EXPECT_GE(earliest, (int) c.minDelay);
    EXPECT_LE(latest, (int) c.maxDelay + 6);
    EXPECT_NEAR(centroidSum / 14.0, middle + 2.0, 0.12 * middle);
}

INSTANTIATE_TEST_SUITE_P(RatesAndWidths, StringEnsembleDelay,
                         ::testing::Values(LineDelayCase { 44100.0f, 1.21f, 42.69, 273.21 },
                                           LineDelayCase { 44100.0f, 2.0f, 70.56, 451.58 },
                                           LineDelayCase { 48000.0f, 1.21f, 46.46, 297.37 },
                                           LineDelayCase { 48000.0f, 2.0f, 76.8, 491.52 }));

TEST(StringEnsemble, BypassReturnsZeroAndFreezesEveryState)
{
    auto frozen = makePrimedEnsemble(44100.0f);
    auto reference = makePrimedEnsemble(44100.0f);
    frozen->noiseLevel = reference->noiseLevel = 0.3f;

    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.4f * std::sin(0.031f * (float) i);
        frozen->processSample(x);
        reference->processSample(x);
    }
    frozen->bypass = true;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(frozen->processSample(0.7f), 0.0f);
    frozen->bypass = false;

    // picks up exactly where it stopped
    for (int i = 2000; i < 6000; ++i)
    {
        const float x = 0.4f * std::sin(0.031f * (float) i);
        ASSERT_EQ(frozen->processSample(x), reference->processSample(x)) << "sample " << i;
    }
}

TEST(StringEnsemble, NoiseFollowsTheInputAndDiesAwayInSilence)
{
    // Band energy around the 4600 Hz noise band for a 220 Hz input, which by
    // itself has little there after the input low-pass at 2500 Hz.
    auto bandLevel = [](float noiseLevel, float amplitude) {
        auto ensemble = makePrimedEnsemble(44100.0f);
        ensemble->filterCutoff = 2500.0f;
        ensemble->inputFilter.setCutoff(2500.0f, 0.1f);
        ensemble->noiseLevel = noiseLevel;
        std::vector<float> out(32768);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = ensemble->processSample(amplitude * (float) std::sin(2.0 * pi * 220.0 * (double) i / 44100.0));
        const auto mag = magnitudeSpectrum(out, 16384, 16384, 16384);
        double e = 0.0;
        for (size_t k = (size_t) (4000.0 / 44100.0 * 16384); k < (size_t) (5300.0 / 44100.0 * 16384); ++k)
            e += mag[k] * mag[k];
        return std::sqrt(e);
    };
    const double quiet = bandLevel(0.0f, 0.5f);
    const double noisy = bandLevel(0.55f, 0.5f);
    const double noisyHalf = bandLevel(0.55f, 0.25f);
    EXPECT_GT(toDb(noisy / quiet), 10.0) << "noise in the 4600 Hz band";
    EXPECT_NEAR(toDb(noisy / noisyHalf), 6.0, 2.0) << "noise follows the input level";

    // With full noise level and silence in, only what remains in the lines
    // comes out, and it dies away. (The loop of line, saturator offset and
    // feedback keeps a rounding residue near 1e-9, -180 dB.)
    ScopedFlushDenormals ftz;
    auto ensemble = makePrimedEnsemble(44100.0f);
    ensemble->noiseLevel = 0.55f;
    for (int i = 0; i < 44100; ++i)
        ensemble->processSample(0.5f * std::sin(0.06f * (float) i));
    std::vector<float> tail(5 * 44100);
    for (auto& s : tail)
        s = ensemble->processSample(0.0f);
    EXPECT_LT(peak(tail, 44100, 44100 + 4410), 1e-6);
    EXPECT_LT(peak(tail, tail.size() - 44100), 1e-8);
}

// With the sweeps and the line feedback at 0, a quiet tone passes the three
// lines alike: written at half the filtered input, read at one delay, shaped
// with slope 0.912890447963023 near 0, DC-removed twice by one-poles with a
// 40 Hz corner (the stage's and the output's, r = 1 - 251.32742 / sr), summed
// and scaled by 1.1. Its level relative to the filtered input is therefore
// 1.1 x 3 x 0.5 x 0.912890447963023 x |1 - e^-jw|^2 / |1 - r e^-jw|^2.
TEST(StringEnsemble, AQuietToneLeavesAtTheThreeTapsSumTimesOnePointOne)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE(rate);
        auto ensemble = makePrimedEnsemble(rate);
        ensemble->slowAmount = ensemble->fastAmount = 0.0f;
        ensemble->feedback = 0.0f;
        FourPoleLowpass filtered; // the input low-pass, as the ensemble sets it
        filtered.setSampleRate(rate);
        filtered.setCutoff(ensemble->filterCutoff, 0.1f);
        for (int i = 0; i < 44100; ++i) // the sweeps' smoothers die down to 0
            ensemble->processSample(0.0f);

        const double hz = 500.0;
        const int n = samples(1.0, rate);
        std::vector<float> in((size_t) n), out((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float x = 0.02f * (float) std::sin(2.0 * pi * hz * i / rate);
            in[(size_t) i] = filtered.processSample(x);
            out[(size_t) i] = ensemble->processSample(x);
        }
        const double r = 1.0 - 251.32742 / rate;
        const double w = 2.0 * pi * hz / rate;
        const double highPass = (2.0 - 2.0 * std::cos(w)) / (1.0 - 2.0 * r * std::cos(w) + r * r);
        const double expected = 1.1 * 3.0 * 0.5 * 0.912890447963023 * highPass;
        const size_t from = (size_t) n / 2;
        EXPECT_NEAR(rms(out, from) / rms(in, from), expected, 0.003 * expected);
    }
}

// The noise follows the envelope of the filtered input through a one-pole of
// 20 Hz: after a step it covers 1 - 1/e of the way in sr / (2 pi 20) samples.
TEST(StringEnsemble, TheNoiseEnvelopeFollowsTheInputWithATwentyHertzCorner)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE(rate);
        auto ensemble = makePrimedEnsemble(rate);
        for (int i = 0; i < 8192; ++i)
            ensemble->processSample(0.0f);
        ASSERT_LT(ensemble->envelope, 1e-6f);

        std::vector<float> envelope;
        for (int i = 0; i < samples(0.2, rate); ++i)
        {
            ensemble->processSample(1.0f); // a held level: the input low-pass gives 0.5
            envelope.push_back(ensemble->envelope);
        }
        const float settled = envelope.back();
        ASSERT_NEAR(settled, 0.5f, 0.01f);
        size_t crossing = 0;
        while (crossing < envelope.size() && envelope[crossing] < settled * (1.0f - std::exp(-1.0f)))
            ++crossing;
        const double cornerHz = rate / (2.0 * pi * (double) (crossing + 1));
        EXPECT_NEAR(cornerHz, 20.0, 0.3);
    }
}

namespace
{
/** Where an impulse placed in line `line` alone comes out, in samples after it
    was placed, for `count` impulses 2000 samples apart; the other lines stay
    silent and nothing is fed back, so only that line's swept delay is heard. */
std::vector<int> lineArrivals(float slowAmount, float fastAmount, int line, int count)
{
    auto ensemble = makePrimedEnsemble(44100.0f);
    ensemble->slowAmount = slowAmount;
    ensemble->fastAmount = fastAmount;
    ensemble->feedback = 0.0f;
    for (int i = 0; i < 44100; ++i) // the sweep copies fill (0.39 s for the slow one)
        ensemble->processSample(0.0f);

    std::vector<int> arrivals;
    for (int k = 0; k < count; ++k)
    {
        auto& l = ensemble->lines[line];
        l.buffer[(l.writeIndex - 1) & 4095] = 1.0f; // the newest sample: one sample of delay at the next read
        std::vector<float> out(2000);
        for (auto& s : out)
            s = ensemble->processSample(0.0f);
        size_t loudest = 0;
        for (size_t i = 0; i < 400; ++i)
            if (std::fabs(out[i]) > std::fabs(out[loudest]))
                loudest = i;
        arrivals.push_back((int) loudest + 1);
    }
    return arrivals;
}
} // namespace

// Line 0 is swept by f + s, line 1 by the sweep copies fd + sd and line 2 by
// -(fd + s). With only the slow sweep, line 2 mirrors line 0 around the middle
// of the delay range; with only the fast one it mirrors line 1. Mirrored delays
// add up to minDelay + maxDelay (42.69 + 273.21 samples at 44100 Hz, width 1.21).
TEST(StringEnsemble, LineTwoIsSweptAgainstTheSlowSweepAndTheFastCopy)
{
    const double mirrorSum = 42.69 + 273.21;
    struct Case { float slow, fast; int mirrorOfLineTwo; const char* what; };
    const Case cases[] = { { 1.0f, 0.0f, 0, "slow sweep only" }, { 0.0f, 0.5f, 1, "fast sweep only" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto lineTwo = lineArrivals(c.slow, c.fast, 2, 30);
        const auto mirror = lineArrivals(c.slow, c.fast, c.mirrorOfLineTwo, 30);
        int swing = 0;
        for (size_t k = 0; k < lineTwo.size(); ++k)
        {
            EXPECT_NEAR(lineTwo[k] + mirror[k], mirrorSum, 4.0) << "impulse " << k;
            swing = std::max(swing, std::abs(lineTwo[k] - mirror[k]));
        }
        EXPECT_GT(swing, 30) << "the sweep must move the lines apart";
    }
}
