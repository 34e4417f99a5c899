// The engine as a whole: construction, parameter application, equalisers,
// reset, the modulation light, and a long random session.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "SynthTestSupport.h"

using namespace synthtest;

namespace
{
constexpr float rate = 44100.0f;

/** Level in dB of the partial nearest `hz` (a harmonic of the note), in the
    steady part of a 1.5 s note. */
double partialLevelDb(std::initializer_list<ParameterValue> overrides, int note, double hz)
{
    auto engine = makeEngine(rate, { { 63, 1 } });
    for (const auto& p : overrides)
        engine->setParameter(p.index, p.value);
    engine->noteOn(note);
    const auto out = render(*engine, samples(2.0, rate));
    const size_t fftSize = (size_t) 1 << 16;
    const auto mag = magnitudeSpectrum(out, (size_t) samples(0.3, rate), fftSize, fftSize);
    return toDb(findPeak(mag, rate, fftSize, hz * 0.97, hz * 1.03).magnitude);
}
} // namespace

TEST(SynthEngine, NewEngineIsSilentUntilMasterVolumeIsApplied)
{
    auto engine = std::make_unique<SynthEngine>(rate);
    engine->noteOn(60);
    for (int i = 0; i < samples(0.3, rate); ++i)
        ASSERT_EQ(engine->renderSample(), 0.0f);
}

TEST(SynthEngine, EnsembleIsPrimedSoSilenceStartsSilent)
{
    // Without priming, the saturators' offset would come out as a click of
    // about -40 dB; after 4096 samples of silence it has died away. The same
    // holds after reset.
    auto engine = makeEngine(rate);
    auto fresh = std::make_unique<SynthEngine>(rate);
    fresh->setParameter(19, 127);
    EXPECT_LT(peak(render(*fresh, 4410)), 1e-8);
    fresh->reset();
    EXPECT_LT(peak(render(*fresh, 4410)), 1e-8);
}

TEST(SynthEngine, StringsEqualiserCutsAndBoostsEachBandByItsRange)
{
    // Same note, equaliser at 0, 64 and 127: differences of one partial near
    // the band's centre. At 64 a band is not flat but +0.079 dB (low) or
    // +0.094 dB (middle, high), so 64 against 0 gives the range plus that.
    struct Case { const char* band; int index; int note; double partialHz; double range; double at64; double tol; };
    const Case cases[] = {
        { "low 210 Hz", 6, 56, 207.6, 10.0, 0.079, 0.05 },    // G#3 fundamental
        { "middle 890 Hz", 7, 81, 879.7, 12.0, 0.094, 0.05 }, // A5 fundamental
        { "high 2900 Hz", 8, 90, 2960.0, 12.0, 0.094, 0.1 },  // F#6 second partial
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.band);
        const double cut = partialLevelDb({ { c.index, 0 } }, c.note, c.partialHz);
        const double middle = partialLevelDb({ { c.index, 64 } }, c.note, c.partialHz);
        const double boost = partialLevelDb({ { c.index, 127 } }, c.note, c.partialHz);
        EXPECT_NEAR(boost - cut, 2.0 * c.range, 0.3);
        EXPECT_NEAR(middle - cut, c.range + c.at64, c.tol);
    }
}

TEST(SynthEngine, VoicingEqualiserLiftsTheLowsAndTamesTheHighs)
{
    // Fixed bands: +3.5, +4.5, +0.5, +0.5, -4.5, -5.5, -5.5 dB at 120, 250,
    // 500, 1000, 2500, 5000 and 12000 Hz, one octave each, in series.
    struct Case { double hz; double lowDb; double highDb; };
    const Case cases[] = {
        { 120.0, 3.5, 7.0 }, { 250.0, 4.5, 7.5 }, { 700.0, -1.0, 2.0 },
        { 2500.0, -6.0, -3.5 }, { 5000.0, -9.0, -5.5 }, { 12000.0, -8.5, -5.5 },
    };
    auto engine = std::make_unique<SynthEngine>(rate);
    for (const auto& c : cases)
    {
        for (auto& b : engine->voicingEq)
            b.clearState();
        const double g = sineGainDb([&](float x) { return engine->processVoicingEq(x); }, c.hz, rate);
        EXPECT_GE(g, c.lowDb) << c.hz << " Hz";
        EXPECT_LE(g, c.highDb) << c.hz << " Hz";
    }
}

// The same seven bands, to a twentieth of a decibel: the response of seven
// cookbook peaking sections (one octave, bandwidth form) with the gains and
// frequencies above, in series, worked out from those numbers alone.
TEST(SynthEngine, VoicingEqualiserResponseIsThatOfItsSevenBandsInSeries)
{
    struct Case { float rate; double hz; double db; };
    const Case cases[] = {
        { 44100.0f, 60.0, 0.795 },    { 44100.0f, 120.0, 4.263 },   { 44100.0f, 250.0, 5.152 },
        { 44100.0f, 500.0, 1.397 },   { 44100.0f, 1000.0, 0.124 },  { 44100.0f, 2500.0, -5.739 },
        { 44100.0f, 5000.0, -7.267 }, { 44100.0f, 12000.0, -5.981 },
        { 48000.0f, 120.0, 4.263 },   { 48000.0f, 2500.0, -5.708 }, { 48000.0f, 12000.0, -6.023 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz engine, " << c.hz << " Hz");
        auto engine = std::make_unique<SynthEngine>(c.rate);
        const double g = sineGainDb([&](float x) { return engine->processVoicingEq(x); }, c.hz, c.rate);
        EXPECT_NEAR(g, c.db, 0.05);
    }
}

TEST(SynthEngine, RepeatedValuesAreIgnoredAndResetKeepsTheWidthTheParameterGave)
{
    auto fresh = std::make_unique<SynthEngine>(rate); // about 4 MB: not on the stack
    EXPECT_FLOAT_EQ(fresh->ensemble.delayScale, 1.21f); // no width applied yet
    fresh->reset();
    EXPECT_FLOAT_EQ(fresh->ensemble.delayScale, 1.21f);

    auto engine = makeEngine(rate, { { 61, 127 } });
    EXPECT_FLOAT_EQ(engine->ensemble.delayScale, 2.0f);
    engine->reset(); // the parameter still says 127: a reset must not change the sound
    EXPECT_FLOAT_EQ(engine->ensemble.delayScale, 2.0f);
    engine->setParameter(61, 127); // the same value as before: nothing happens
    EXPECT_FLOAT_EQ(engine->ensemble.delayScale, 2.0f);
    engine->setParameter(61, 126);
    EXPECT_FLOAT_EQ(engine->ensemble.delayScale, 1.0f + 126.0f / 127.0f);

    // a per-note tuning applied twice moves the pitch once
    auto once = makeEngine(rate, { { 55, 127 }, { 63, 1 } });
    auto twice = makeEngine(rate, { { 55, 127 }, { 55, 127 }, { 63, 1 } });
    once->noteOn(69);
    twice->noteOn(69);
    const auto a = render(*once, 8192);
    const auto b = render(*twice, 8192);
    EXPECT_EQ(a, b);
}

TEST(SynthEngine, ResetClearsTheSoundButKeepsParametersAndTuning)
{
    auto engine = makeEngine(rate, { { 45, 100 }, { 62, 20 }, { 58, 90 } });
    engine->noteOn(60);
    render(*engine, samples(0.3, rate));
    engine->noteOff(60);
    engine->reset();
    EXPECT_EQ(engine->globalTune, (double) (100.0f / 127.0f));
    EXPECT_FLOAT_EQ(engine->ensemble.filterCutoff, (20.0f / 127.0f) * (20.0f / 127.0f) * 6100.0f + 2500.0f);
    EXPECT_FLOAT_EQ(engine->ensemble.noiseLevel, 90.0f / 127.0f * 0.55f);
    for (const auto& b : engine->stringsEq)
        EXPECT_EQ(b.y1 + b.y2 + b.x1 + b.x2, 0.0f);
    EXPECT_EQ(engine->highpass.y1 + engine->highpass.x1, 0.0f);
}

TEST(SynthEngine, ParametersOutsideTheTableAreIgnored)
{
    auto engine = makeEngine(rate);
    engine->setParameter(-1, 5);
    engine->setParameter(68, 5);
    engine->setParameter(1000, 5);
    engine->setParameter(30, 99); // an effect parameter: nothing in the engine moves
    engine->noteOn(60);
    auto reference = makeEngine(rate);
    reference->noteOn(60);
    EXPECT_EQ(render(*engine, 4410), render(*reference, 4410));
}

TEST(SynthEngine, ModulationLightCanBeReadFromAnotherThread)
{
    // The reader takes one reading after every rendered chunk (a hand-shake, so
    // the result does not depend on how the threads are scheduled).
    auto engine = makeEngine(rate, { { 15, 127 } });
    std::atomic<int> rendered { 0 }, read { 0 };
    std::atomic<bool> done { false };
    float seenLow = 0.0f, seenHigh = 0.0f;
    std::thread reader([&] {
        while (!done.load())
        {
            const int chunk = rendered.load();
            if (chunk == read.load())
            {
                std::this_thread::yield();
                continue;
            }
            const float v = engine->getLfoValue();
            seenLow = std::min(seenLow, v);
            seenHigh = std::max(seenHigh, v);
            read.store(chunk);
        }
    });
    const int chunks = samples(1.0, rate) / 100;
    for (int c = 1; c <= chunks; ++c)
    {
        render(*engine, 100);
        rendered.store(c);
        while (read.load() != c)
            std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_GE(seenLow, -1.0f);
    EXPECT_LE(seenHigh, 1.0f);
    EXPECT_LT(seenLow, -0.5f);
    EXPECT_GT(seenHigh, 0.5f);
}

TEST(SynthEngine, SkippingTheRetuneWhileTheTuneHoldsChangesNoSample)
{
    // The engine recomputes the voice bank's increments only when the tune
    // moves. A twin whose remembered tune is made unequal to any tune before
    // every sample follows the plain every-sample rule; it must render bit
    // for bit the same, through tuning, modulation and note changes.
    auto engine = makeEngine(rate);
    auto twin = makeEngine(rate);
    std::mt19937 random(7u);
    const int tuningIndices[] = { 45, 46, 50, 55, 57, 16, 17, 14, 15, 18 };
    std::vector<float> a, b;
    for (int block = 0; block < 2000; ++block)
    {
        if (block % 40 == 0)
        {
            const int index = tuningIndices[random() % 10];
            const int value = (index == 17 || index == 18) ? (int) (random() % 2) : (int) (random() % 128);
            engine->setParameter(index, value);
            twin->setParameter(index, value);
        }
        if (block % 25 == 0)
        {
            const int note = 48 + (int) (random() % 49);
            const bool on = random() % 2;
            (on ? engine->noteOn(note) : engine->noteOff(note));
            (on ? twin->noteOn(note) : twin->noteOff(note));
        }
        for (int i = 0; i < 64; ++i)
        {
            a.push_back(engine->renderSample());
            twin->voices.tune = std::nan(""); // no tune equals it: the twin retunes every sample
            b.push_back(twin->renderSample());
        }
    }
    ASSERT_GT(peak(a), 0.01);
    EXPECT_EQ(a, b);
}

TEST(SynthEngine, SixtySecondsOfRandomPlayingStayFiniteAndBounded)
{
    // Dense random notes (48..96) and random changes of every instrument
    // parameter, extremes included, as the processor would deliver them.
    ScopedFlushDenormals ftz;
    auto engine = makeEngine(rate);
    std::mt19937 random(20260214u);
    std::vector<int> parameters;
    for (int i = 0; i < 68; ++i)
        if (defaultParameterValue(i) >= 0)
            parameters.push_back(i);
    const bool isSwitch[68] = { false, false, false, false, true, false, false, false, false, true, true,
                                false, false, false, false, false, false, true, true, false };
    bool held[128] = {};
    double peakLevel = 0.0;
    int nonFinite = 0;
    const int blocks = samples(60.0, rate) / 64;
    for (int block = 0; block < blocks; ++block)
    {
        const int events = (int) (random() % 3);
        for (int e = 0; e < events; ++e)
        {
            const int note = 48 + (int) (random() % 49);
            if (held[note])
                engine->noteOff(note);
            else
                engine->noteOn(note);
            held[note] = !held[note];
        }
        if (random() % 4 == 0)
        {
            const int index = parameters[random() % parameters.size()];
            const bool sw = index < 20 ? isSwitch[index] : (index == 59 || index == 60 || index == 63);
            int value = sw ? (int) (random() % 2) : (int) (random() % 128);
            if (!sw && random() % 4 == 0)
                value = random() % 2 ? 127 : 0;
            if (index == 19)
                value = std::max(value, 64); // keep the output audible
            engine->setParameter(index, value);
        }
        if (block % 6000 == 5999) // now and then every key up
            for (int n = 0; n < 128; ++n)
                if (held[n])
                {
                    engine->noteOff(n);
                    held[n] = false;
                }
        for (int i = 0; i < 64; ++i)
        {
            const float y = engine->renderSample();
            if (!std::isfinite(y))
                ++nonFinite;
            else
                peakLevel = std::max(peakLevel, (double) std::fabs(y));
        }
    }
    EXPECT_EQ(nonFinite, 0);
    // About 24 keys are down at a time; the engine does not limit (the
    // processor clips its output), so the bound allows for their sum.
    EXPECT_LT(peakLevel, 32.0);
    EXPECT_GT(peakLevel, 0.01) << "it did play";
}
