// The modulation section through the engine: the oscillator's rate (seen in
// lfoValue and in the pitch), its depth in cents, the destination switch and
// the delayed onset of each phrase.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthTestSupport.h"

using namespace synthtest;

namespace
{
constexpr float rate = 44100.0f;
constexpr int note = 81;           // 8' at about 879 Hz
constexpr double noteHz = 879.68;  // only a reference for the cents scale
constexpr size_t hop = 441;        // 10 ms

double modDepthFor(int value)
{
    const double e = value / 127.0;
    return e * e * e * 0.2;
}

double modRateFor(int value)
{
    const double e = value / 127.0;
    return e * e * e * e * 29.0 + 0.25;
}

/** Strings 8' with the ensemble off; modulation starting at once (onset 0). */
std::unique_ptr<SynthEngine> makeModulatedEngine(int depth, int rateValue, int destination, int onset = 0)
{
    return makeEngine(rate, { { 63, 1 }, { 14, onset }, { 15, rateValue }, { 16, depth }, { 17, destination } });
}
} // namespace

TEST(SynthEngineModulation, LfoValueSwingsFullyAtTheSetRateEvenWithDepthZero)
{
    const int rateValues[] = { 0, 64, 127 };
    for (int value : rateValues)
    {
        SCOPED_TRACE(value);
        auto engine = makeModulatedEngine(0, value, 1);
        std::vector<double> lfo;
        const int n = samples(8.0, rate);
        for (int i = 0; i < n; ++i)
        {
            engine->renderSample();
            lfo.push_back(engine->getLfoValue());
        }
        EXPECT_NEAR(oscillationHz(lfo, 1.0 / rate), modRateFor(value), modRateFor(value) * 0.003);
        EXPECT_GT(*std::max_element(lfo.begin(), lfo.end()), 0.999);
        EXPECT_LT(*std::min_element(lfo.begin(), lfo.end()), -0.999);
    }
}

TEST(SynthEngineModulation, PitchDepthIsAsSetAndDepthZeroHoldsThePitch)
{
    // +-1.72 x depth semitones; a slow 0.25 Hz sweep so the 40 ms windows see
    // the peaks.
    const int depths[] = { 0, 64, 100, 127 };
    for (int depth : depths)
    {
        SCOPED_TRACE(depth);
        auto engine = makeModulatedEngine(depth, 0, 1);
        engine->noteOn(note);
        const auto out = render(*engine, samples(4.6, rate));
        const auto track = pitchTrack(out, (size_t) samples(0.3, rate), out.size(), rate, noteHz, hop);
        EXPECT_NEAR(halfSwing(track), 172.0 * modDepthFor(depth), 0.5);
    }
}

TEST(SynthEngineModulation, PitchSwingsAtTheModulationRate)
{
    const int rateValues[] = { 40, 64, 90 };
    for (int value : rateValues)
    {
        SCOPED_TRACE(value);
        auto engine = makeModulatedEngine(127, value, 1);
        engine->noteOn(note);
        const auto out = render(*engine, samples(3.3, rate));
        const auto track = pitchTrack(out, (size_t) samples(0.3, rate), out.size(), rate, noteHz, hop);
        EXPECT_NEAR(oscillationHz(track, hop / (double) rate), modRateFor(value), modRateFor(value) * 0.02);
    }
}

TEST(SynthEngineModulation, DestinationZeroMovesTheBrassFilterInsteadOfThePitch)
{
    // Brass alone (its fundamental is an octave below the 8' note), filter
    // held open by a long decay. A moving low-pass shifts the phase of the
    // partials, which bends the measured pitch a little, far less than the
    // pitch destination does.
    auto renderBrass = [](int destination) {
        auto engine = makeModulatedEngine(127, 64, destination);
        engine->setParameter(10, 0);
        engine->setParameter(4, 1);
        engine->setParameter(0, 0);
        engine->setParameter(1, 127);
        engine->setParameter(2, 127);
        engine->noteOn(note);
        return render(*engine, samples(2.0, rate));
    };
    auto brightnessSwing = [](const std::vector<float>& out) {
        std::vector<double> centroids;
        for (size_t i = (size_t) samples(0.5, rate); i + 2048 <= out.size(); i += 441)
            centroids.push_back(spectralCentroid(out, i, 2048, rate));
        return halfSwing(centroids) / *std::min_element(centroids.begin(), centroids.end());
    };
    const double brassHz = noteHz * 0.5;

    const auto toFilter = renderBrass(0);
    const auto toPitch = renderBrass(1);
    EXPECT_LT(halfSwing(pitchTrack(toFilter, (size_t) samples(0.5, rate), toFilter.size(), rate, brassHz, hop)), 4.0);
    EXPECT_NEAR(halfSwing(pitchTrack(toPitch, (size_t) samples(0.5, rate), toPitch.size(), rate, brassHz, hop)), 34.4,
                1.0);
    EXPECT_GT(brightnessSwing(toFilter), 2.0 * brightnessSwing(toPitch));
}

TEST(SynthEngineModulation, OnsetGrowsAsTheCubeOfARampOverFourTimesTheDelaySetting)
{
    // Delay length 127: a 4 s onset; at 2 s the ramp is halfway, so the depth
    // is an eighth of the full 34.4 cents.
    auto engine = makeModulatedEngine(127, 64, 1, 127);
    engine->noteOn(note);
    const auto out = render(*engine, samples(5.5, rate));
    const auto track = pitchTrack(out, 0, out.size(), rate, noteHz, hop);
    auto swingAround = [&](double seconds) {
        const size_t centre = (size_t) (seconds * 100.0);
        return halfSwing(track, centre - 25, centre + 25); // +-0.25 s, about one cycle
    };
    EXPECT_LT(swingAround(0.35), 0.6);
    EXPECT_NEAR(swingAround(2.0), 34.4 * 0.125, 34.4 * 0.06);
    EXPECT_NEAR(swingAround(3.0), 34.4 * 0.42, 34.4 * 0.12);
    EXPECT_NEAR(swingAround(5.0), 34.4, 1.0);
}

TEST(SynthEngineModulation, OnlyANewPhraseRestartsTheOnset)
{
    // onset 64: about 2 s
    auto engine = makeModulatedEngine(127, 64, 1, 64);
    engine->noteOn(note);
    render(*engine, samples(3.0, rate));

    // a second key inside the phrase leaves the modulation at full depth
    engine->noteOn(note - 12);
    auto out = render(*engine, samples(0.6, rate));
    EXPECT_NEAR(halfSwing(pitchTrack(out, 0, out.size(), rate, noteHz, hop)), 34.4, 1.5);

    // releasing every key and playing again starts from silence
    engine->noteOff(note - 12);
    engine->noteOff(note);
    render(*engine, samples(0.05, rate));
    engine->noteOn(note);
    out = render(*engine, samples(0.4, rate));
    EXPECT_LT(halfSwing(pitchTrack(out, 0, out.size(), rate, noteHz, hop)), 0.6);
}
