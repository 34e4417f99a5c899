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
