#include "Phaser.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <complex>

using namespace fxtest;

namespace
{
// The phase of one stage, (-c + z^-1) / (1 - c z^-1), is -2 atan(((1 + c) / (1 - c)) tan(w / 2)):
// a quarter turn at this frequency. Four stages are back in phase near it
// (a notch), two stages in antiphase (a peak).
double quarterTurnFrequency (double c, double sampleRate)
{
    return 2.0 * std::atan ((1.0 - c) / (1.0 + c)) * sampleRate / (2.0 * pi);
}

// Expected gain with a frozen coefficient: the output is half the input minus the
// chain A, with the previous chain output fed back: 0.5 * (1 - A / (1 + fb z^-1 A)).
double modelGain (double c, double fb, int stages, double frequency, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const std::complex<double> a = std::pow ((-c + z1) / (1.0 - c * z1), stages);
    return std::abs (0.5 * (1.0 - a / (1.0 + fb * z1 * a)));
}

double gainOf (Phaser phaser, double frequency, float sampleRate)
{
    return gainAt ([&phaser] (float x) { return phaser.process (x); }, frequency, sampleRate, 2048, 4096);
}

// The lowest (or highest) point of a response on a grid around `centre`.
template <typename Response>
double findExtreme (Response&& response, double centre, bool lowest)
{
    double bestFrequency = 0.0, best = lowest ? 1e9 : -1.0;
    for (double f = 0.6 * centre; f <= 1.6 * centre; f += centre / 250.0)
    {
        const double g = response (f);
        if (lowest ? g < best : g > best)
        {
            best = g;
            bestFrequency = f;
        }
    }
    return bestFrequency;
}

// Measures copies of `snapshot`, so the LFO starts from the same phase at every frequency.
double measuredExtreme (const Phaser& snapshot, double centre, float sampleRate, bool lowest)
{
    return findExtreme ([&] (double f) { return gainOf (snapshot, f, sampleRate); }, centre, lowest);
}

double modelExtreme (double c, double fb, int stages, double centre, float sampleRate, bool lowest)
{
    return findExtreme ([&] (double f) { return modelGain (c, fb, stages, f, sampleRate); }, centre, lowest);
}

Phaser makeStill (float sampleRate, float depthB, float manualB, float feedbackB, float typeB)
{
    Phaser phaser (sampleRate);
    phaser.setRate (0.0f);
    phaser.setDepth (depthB);
    phaser.setManual (manualB);
    phaser.setFeedback (feedbackB);
    phaser.setType (typeB);
    return phaser;
}
} // namespace

// Depth 0 holds the coefficient at 0.46 * manual + 0.48 whatever the LFO does.
// Four stages notch near the coefficient's quarter-turn frequency, two stages
// peak there; "pha_typ" exactly 0.5 still selects two stages and "pha_fbk" 0
// still feeds back 0.3.
TEST (Phaser, WithDepthZeroTheManualSettingPlacesTheNotchOrPeak)
{
    struct Case { float rate; float manual; float feedbackB; float typeB; int stages; };
    const Case cases[] = { { 44100.0f, 0.0f, 0.0f, 1.0f, 4 },  { 44100.0f, 0.5f, 0.5f, 1.0f, 4 },
                           { 48000.0f, 1.0f, 1.0f, 1.0f, 4 },  { 44100.0f, 0.3f, 1.0f, 0.51f, 4 },
                           { 44100.0f, 0.5f, 0.0f, 0.0f, 2 },  { 48000.0f, 0.5f, 0.5f, 0.5f, 2 },
                           { 44100.0f, 1.0f, 0.5f, 0.0f, 2 } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.rate << " Hz, manual " << k.manual << ", feedback b " << k.feedbackB
                                         << ", type b " << k.typeB);
        const Phaser phaser = makeStill (k.rate, 0.0f, k.manual, k.feedbackB, k.typeB);
        const double c = 0.46 * k.manual + 0.48;
        const double fb = k.feedbackB * 0.6 + 0.3;
        const double centre = quarterTurnFrequency (c, k.rate);
        const bool notch = k.stages == 4;

        const double expected = modelExtreme (c, fb, k.stages, centre, k.rate, notch);
        EXPECT_NEAR (measuredExtreme (phaser, centre, k.rate, notch) / expected, 1.0, 0.01)
            << (notch ? "notch" : "peak") << " expected at " << expected << " Hz";

        for (const double f : { 0.25 * centre, 0.5 * centre, expected, 2.0 * centre, 4.0 * centre })
        {
            const double model = modelGain (c, fb, k.stages, f, k.rate);
            EXPECT_NEAR (gainOf (phaser, f, k.rate), model, 0.02 * model) << "at " << f << " Hz";
        }
    }
}

// At full depth the LFO sweeps the coefficient over 0.48..0.94: at LFO phase 0
// the notch sits at its highest frequency, half a cycle later at its lowest.
TEST (Phaser, FullDepthSweepsTheNotchAcrossItsRangeWhateverManualSays)
{
    for (const float rate : engineRates)
        for (const float manual : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, manual " << manual);
            Phaser phaser = makeStill (rate, 1.0f, manual, 0.5f, 1.0f);

            const double high = modelExtreme (0.48, 0.6, 4, quarterTurnFrequency (0.48, rate), rate, true);
            EXPECT_NEAR (measuredExtreme (phaser, high, rate, true) / high, 1.0, 0.01);

            // Half a cycle at 10 Hz, then hold the LFO near phase 0.5.
            phaser.setRate (1.0f);
            for (int n = 0; n < static_cast<int> (rate * 0.05f); ++n)
                phaser.process (0.0f);
            phaser.setRate (0.0f);

            const double low = modelExtreme (0.94, 0.6, 4, quarterTurnFrequency (0.94, rate), rate, true);
            EXPECT_NEAR (measuredExtreme (phaser, low, rate, true) / low, 1.0, 0.01);
            const double atOldNotch = modelGain (0.94, 0.6, 4, high, rate);
            EXPECT_NEAR (gainOf (phaser, high, rate), atOldNotch, 0.02 * atOldNotch) << "the notch has left its old place";
        }
}

// "pha_rat" at 0 still runs the LFO at 0.001 Hz: after 50 s the phase is 0.05,
// which moves the full-depth coefficient from 0.48 to 0.48 + 0.46 * (1 - 0.9^2).
TEST (Phaser, RateZeroStillMovesTheSweepAtOneThousandthHertz)
{
    Phaser phaser = makeStill (44100.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    for (int n = 0; n < 50 * 44100; ++n)
        phaser.process (0.0f);

    const double c = 0.48 + 0.46 * (1.0 - 0.9 * 0.9);
    const double expected = modelExtreme (c, 0.6, 4, quarterTurnFrequency (c, 44100.0), 44100.0f, true);
    EXPECT_NEAR (measuredExtreme (phaser, expected, 44100.0f, true) / expected, 1.0, 0.01);
}

// The level of a fixed tone rises and falls once per LFO cycle, b^2 * 9.999 + 0.001 Hz.
TEST (Phaser, SweepRepeatsAtTheLfoRate)
{
    constexpr float rate = 44100.0f;
    constexpr int block = 32;

    for (const float b : { 0.3f, 0.6f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "rate b " << b);
        const double lfoHz = b * b * 9.999 + 0.001;
        const double periodBlocks = rate / lfoHz / block;

        Phaser phaser = makeStill (rate, 1.0f, 0.5f, 0.5f, 1.0f);
        phaser.setRate (b);
        const auto out = renderMono ([&phaser] (float x) { return phaser.process (x); },
                                     sine (4000.0, rate, static_cast<int> (3.5 * periodBlocks * block)));

        std::vector<double> envelope;
        for (size_t i = 0; i + block <= out.size(); i += block)
            envelope.push_back (rms (out, i, i + block));
        double mean = 0.0;
        for (double e : envelope)
            mean += e / static_cast<double> (envelope.size());

        int bestLag = 0;
        double bestScore = -1e30;
        for (int lag = static_cast<int> (0.6 * periodBlocks); lag <= static_cast<int> (1.4 * periodBlocks); ++lag)
        {
            double score = 0.0;
            for (size_t i = 0; i + static_cast<size_t> (lag) < envelope.size(); ++i)
                score += (envelope[i] - mean) * (envelope[i + static_cast<size_t> (lag)] - mean);
            score /= static_cast<double> (envelope.size() - static_cast<size_t> (lag));
            if (score > bestScore)
            {
                bestScore = score;
                bestLag = lag;
            }
        }
        EXPECT_NEAR (bestLag / periodBlocks, 1.0, 0.015);
    }
}

// Half the input minus the chain: at DC the chain passes everything, so the
// output is 0.5 * (1 - 1 / (1 + fb)) of the input at every depth, never the dry input.
TEST (Phaser, SteadyInputComesOutAsHalfTheInputMinusTheChainAtEveryDepth)
{
    for (const float depth : { 0.0f, 0.5f, 1.0f })
        for (const float feedbackB : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "depth " << depth << ", feedback b " << feedbackB);
            Phaser phaser = makeStill (44100.0f, depth, 0.5f, feedbackB, 1.0f);
            const auto out = renderMono ([&phaser] (float x) { return phaser.process (x); }, std::vector<float> (8192, 1.0f));
            EXPECT_NEAR (out.back(), modelGain (0.7, feedbackB * 0.6 + 0.3, 4, 0.0, 44100.0), 1e-4);
        }
}

TEST (Phaser, ClearSilencesTheTailButKeepsSettings)
{
    Phaser phaser = makeStill (44100.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    const double centre = modelExtreme (0.94, 0.9, 2, quarterTurnFrequency (0.94, 44100.0), 44100.0f, false);
    const double before = gainOf (phaser, centre, 44100.0f);

    renderMono ([&phaser] (float x) { return phaser.process (x); }, noise (4096, 0.9f));
    phaser.clear();

    const auto tail = renderMono ([&phaser] (float x) { return phaser.process (x); }, std::vector<float> (4096, 0.0f));
    EXPECT_EQ (peak (tail, 0, tail.size()), 0.0);
    EXPECT_NEAR (gainOf (phaser, centre, 44100.0f), before, before * 1e-3);
}
