// Envelopes and sections through the engine: strings crescendo and sustain
// times, the brass attack and filter sweep, the 0.1 s section fades and the
// release down to silence.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthTestSupport.h"

using namespace synthtest;

namespace
{
constexpr float rate = 44100.0f;
constexpr int note = 69;
constexpr size_t hop = 44; // level every millisecond

/** RMS level in windows of 10 ms (fast changes) or 40 ms (slow changes,
    less ripple from partial cycles). */
std::vector<double> levels(const std::vector<float>& x, size_t window = 441) { return levelEnvelope(x, window, hop); }

/** Seconds (at the window centre) until the level first reaches `fraction` of
    `reference` (rising) or falls below it (falling). */
double crossingTime(const std::vector<double>& env, double reference, double fraction, bool rising,
                    size_t window = 441)
{
    for (size_t i = 0; i < env.size(); ++i)
        if (rising ? env[i] >= fraction * reference : env[i] < fraction * reference)
            return ((double) (i * hop) + 0.5 * window) / rate;
    return -1.0;
}

/** Strings 8' only, ensemble off so that the level is clean. */
std::unique_ptr<SynthEngine> makeStringsEngine(std::initializer_list<ParameterValue> overrides)
{
    auto engine = makeEngine(rate, { { 63, 1 } });
    for (const auto& p : overrides)
        engine->setParameter(p.index, p.value);
    return engine;
}

/** Brass only with the filter wide open and held (2 ms attack, 7 s decay). */
std::unique_ptr<SynthEngine> makeOpenBrassEngine()
{
    return makeEngine(rate, { { 63, 1 }, { 10, 0 }, { 4, 1 }, { 0, 0 }, { 1, 127 }, { 2, 127 } });
}
} // namespace

TEST(SynthEngineEnvelope, StringsCrescendoSwellsOverItsSetTime)
{
    // The shared ceiling climbs from 0.01 to 1 over e x 2.5 + 0.014 s; the
    // gate follows it (never faster than 41 ms for the whole rise), and its
    // smoother lags about 6 ms. Half level comes after 0.49 of the climb.
    struct Case { int value; double halfLevelSeconds; double tolerance; size_t window; };
    const Case cases[] = {
        { 0, 0.0205 + 0.006, 0.004, 441 },                              // the 41 ms gate rise dominates
        { 64, 0.49 * (64.0 / 127.0 * 2.5 + 0.014) + 0.006, 0.015, 1764 },
        { 127, 0.49 * 2.514 + 0.006, 0.025, 1764 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto engine = makeStringsEngine({ { 11, c.value } });
        engine->noteOn(note);
        const auto out = render(*engine, samples(3.2, rate));
        const auto env = levels(out, c.window);
        const double sustained = rms(out, out.size() - 8820);
        ASSERT_GT(sustained, 1e-3);
        EXPECT_NEAR(crossingTime(env, sustained, 0.5, true, c.window), c.halfLevelSeconds, c.tolerance);
    }
}

TEST(SynthEngineEnvelope, LaterKeysOfAPhraseJoinAtTheCrescendoLevelReachedSoFar)
{
    // Crescendo 127 (2.5 s): a key added at 1 s rises in about 41 ms to the
    // level the first key has reached, instead of swelling from the start.
    auto engine = makeStringsEngine({ { 11, 127 } });
    engine->noteOn(note);
    render(*engine, samples(1.0, rate));
    auto single = makeStringsEngine({ { 11, 127 } });
    single->noteOn(note + 7);
    const auto alone = render(*single, samples(3.2, rate));
    const double full = rms(alone, alone.size() - 8820);

    auto other = makeStringsEngine({ { 11, 127 } });
    other->noteOn(note);
    render(*other, samples(1.0, rate));

    engine->noteOn(note + 7);
    const auto both = render(*engine, samples(0.1, rate));
    const auto first = render(*other, samples(0.1, rate));
    std::vector<float> added(both.size());
    for (size_t i = 0; i < both.size(); ++i)
        added[i] = both[i] - first[i]; // the second key by itself
    const double level = rms(added, (size_t) samples(0.07, rate)) / full;
    EXPECT_NEAR(level, 0.01 + 1.07 / 2.514, 0.03) << "level of the ceiling at about 1.07 s";
}

TEST(SynthEngineEnvelope, StringsReleaseLastsTheSustainTime)
{
    // The gate falls linearly to 0 over t = 5.5 e^3 + 0.12 s, or over a fixed
    // 0.14 s when "Sustain Mod" is 0 while brass and a strings register are on.
    struct Case { int sustain; bool brassOn; int sustainMod; double releaseSeconds; };
    const auto t = [](int v) { const double e = v / 127.0; return e * 5.5 * e * e + 0.12; };
    const Case cases[] = {
        { 0, false, 0, t(0) },
        { 72, false, 0, t(72) },
        { 127, false, 0, t(127) },
        { 127, true, 0, 0.14 },
        { 127, true, 1, t(127) },
        { 20, true, 0, 0.14 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "sustain " << c.sustain << " brass " << c.brassOn << " mod "
                                          << c.sustainMod);
        // brass at volume 0: it switches the release rule but stays silent
        auto engine = makeStringsEngine({ { 12, c.sustain }, { 5, 0 }, { 59, c.sustainMod }, { 4, c.brassOn ? 1 : 0 } });
        engine->noteOn(note);
        const auto held = render(*engine, samples(0.5, rate));
        const double sustained = rms(held, held.size() - 4410);
        engine->noteOff(note);
        const auto tail = render(*engine, samples(c.releaseSeconds + 0.3, rate));
        const auto env = levels(tail, 1764);
        EXPECT_NEAR(crossingTime(env, sustained, 0.5, false, 1764), 0.5 * c.releaseSeconds + 0.006,
                    0.03 * c.releaseSeconds + 0.004);
        EXPECT_LT(rms(tail, (size_t) samples(c.releaseSeconds + 0.05, rate)), 1e-3 * sustained);
    }
}

TEST(SynthEngineEnvelope, BrassAttacksInAbout25Milliseconds)
{
    auto engine = makeOpenBrassEngine();
    engine->noteOn(note);
    const auto out = render(*engine, samples(0.3, rate));
    const auto env = levels(out);
    const double full = rms(out, (size_t) samples(0.1, rate), (size_t) samples(0.2, rate));
    ASSERT_GT(full, 1e-3);
    const double reach90 = crossingTime(env, full, 0.9, true);
    EXPECT_GT(reach90, 0.004);
    EXPECT_LT(reach90, 0.025);
    EXPECT_NEAR(rms(out, (size_t) samples(0.03, rate), (size_t) samples(0.05, rate)) / full, 1.0, 0.05)
        << "full level once the 25 ms attack is over";
}

TEST(SynthEngineEnvelope, BrassFilterSweepsUpOverTheAttackAndBackOverTheDecay)
{
    // Type B: attack (e^5 x 5000 + 2) ms, then the envelope releases over
    // (e^5 x 7100 + 2) ms. Brightness is the spectral centroid in 40 ms
    // windows; noise level 0 keeps the brass noise out of it.
    auto brightness = [](int attack, int decay, double atSeconds) {
        auto engine = makeEngine(rate, { { 63, 1 }, { 10, 0 }, { 4, 1 }, { 58, 0 }, { 0, attack }, { 1, decay },
                                         { 2, 80 } });
        engine->noteOn(note);
        const auto out = render(*engine, samples(atSeconds + 0.05, rate));
        return spectralCentroid(out, (size_t) samples(atSeconds - 0.02, rate), (size_t) samples(0.04, rate), rate);
    };
    const auto attackSeconds = [](int v) { const double e = v / 127.0; return (std::pow(e, 5) * 5000.0 + 2.0) * 0.001; };

    // slow attack (value 100, about 1.5 s): dark at first, bright at its end
    const double slow = attackSeconds(100);
    const double start = brightness(100, 127, 0.03);
    const double middle = brightness(100, 127, 0.5 * slow);
    const double top = brightness(100, 127, slow);
    EXPECT_GT(middle, 1.3 * start);
    EXPECT_GT(top, 1.05 * middle);

    // a faster attack gets there sooner
    EXPECT_GT(brightness(80, 127, 0.4), 1.2 * brightness(110, 127, 0.4));

    // after the peak a short decay (value 60, about 170 ms) falls back
    // towards the start, a long one (value 120, about 5.4 s) stays bright
    const double quick = attackSeconds(70);
    const double peakShort = brightness(70, 60, quick);
    EXPECT_LT(brightness(70, 60, quick + 0.5), 0.6 * peakShort);
    EXPECT_GT(brightness(70, 120, quick + 0.5), 0.85 * brightness(70, 120, quick));
}

TEST(SynthEngineEnvelope, FilterTypeAHoldsItsEnvelopeFor41Milliseconds)
{
    // Type A: the filter envelope waits 41 ms after the first key of a phrase,
    // so the brightness stays flat at first; type B (attack value 58, about
    // 100 ms) moves at once.
    auto track = [](int type, int attack) {
        auto engine = makeEngine(rate, { { 63, 1 }, { 10, 0 }, { 4, 1 }, { 58, 0 }, { 60, type }, { 0, attack },
                                         { 1, 127 }, { 2, 60 } });
        engine->noteOn(note);
        const auto out = render(*engine, samples(0.2, rate));
        std::vector<double> c;
        for (double t : { 0.010, 0.020, 0.030, 0.090 })
            c.push_back(spectralCentroid(out, (size_t) samples(t, rate), 441, rate));
        return c;
    };
    const auto a = track(1, 0);
    EXPECT_NEAR(a[1] / a[0], 1.0, 0.08) << "type A: no sweep during the onset delay";
    EXPECT_NEAR(a[2] / a[0], 1.0, 0.08);
    EXPECT_GT(a[3], 1.3 * a[2]) << "type A sweeps after the delay";
    const auto b = track(0, 58);
    EXPECT_GT(b[2], 1.15 * b[0]) << "type B sweeps at once";
}

struct FadeCase
{
    const char* name;
    int switchIndex;                           // parameter that turns the section on and off
    std::initializer_list<ParameterValue> setup; // everything else silent
};

TEST(SynthEngineSections, SwitchingASectionFadesItLinearlyOverATenthOfASecond)
{
    const FadeCase cases[] = {
        { "brass", 4, { { 10, 0 }, { 4, 1 }, { 0, 0 }, { 1, 127 }, { 2, 127 } } },
        { "16'", 9, { { 10, 0 }, { 9, 1 } } },
        { "8'", 10, { { 10, 1 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto engine = makeEngine(rate, { { 63, 1 }, { 12, 127 } });
        for (const auto& p : c.setup)
            engine->setParameter(p.index, p.value);
        engine->noteOn(note);
        const auto held = render(*engine, samples(0.5, rate));
        const double full = rms(held, held.size() - 4410);
        ASSERT_GT(full, 1e-3);

        engine->setParameter(c.switchIndex, 0);
        const auto off = render(*engine, samples(0.3, rate));
        engine->setParameter(c.switchIndex, 1);
        const auto on = render(*engine, samples(0.3, rate));

        // mean gain over 10 ms windows, against the linear ramp
        for (double t : { 0.025, 0.05, 0.075 })
        {
            const size_t a = (size_t) samples(t - 0.005, rate), b = (size_t) samples(t + 0.005, rate);
            EXPECT_NEAR(rms(off, a, b) / full, 1.0 - t / 0.1, 0.06) << "fading out at " << t << " s";
            EXPECT_NEAR(rms(on, a, b) / full, t / 0.1, 0.06) << "fading in at " << t << " s";
        }
        EXPECT_LT(rms(off, (size_t) samples(0.12, rate), (size_t) samples(0.3, rate)), 1e-3 * full)
            << "silent after the fade";
        EXPECT_NEAR(rms(on, (size_t) samples(0.15, rate), (size_t) samples(0.3, rate)) / full, 1.0, 0.05);
    }
}

TEST(SynthEngineSections, BrassPassesNeitherEqualisersNorEnsemble)
{
    auto renderBrass = [](std::initializer_list<ParameterValue> extra) {
        auto engine = makeOpenBrassEngine();
        for (const auto& p : extra)
            engine->setParameter(p.index, p.value);
        engine->noteOn(note);
        engine->noteOn(note + 4);
        return render(*engine, samples(0.5, rate));
    };
    const auto plain = renderBrass({});
    const auto shaped = renderBrass({ { 6, 0 }, { 7, 127 }, { 8, 0 }, { 63, 0 }, { 61, 30 }, { 62, 0 } });
    ASSERT_GT(rms(plain), 1e-3);
    double maxDiff = 0.0;
    for (size_t i = 0; i < plain.size(); ++i)
        maxDiff = std::max(maxDiff, (double) std::fabs(plain[i] - shaped[i]));
    // only the ensemble's own silent residue (below -180 dB) may differ
    EXPECT_LT(maxDiff, 1e-8);
}

TEST(SynthEngineSections, ReleasedChordDecaysToExactZeroWithoutDenormals)
{
    // As the processor renders: flush-to-zero on. A chord, release, then long
    // silence. Every gate, envelope and the voice bank's output reach exactly
    // 0. After them, the fixed equaliser sections (which never flush) keep a
    // residue near 1e-36 at the edge of the normal range, the brass filter
    // runs on its +-1e-25 dither while the section is on, and the ensemble's
    // line loop keeps a rounding residue near 1e-9 (-180 dB).
    ScopedFlushDenormals ftz;
    struct Case { const char* name; int brass; int ensembleBypass; double limit; };
    const Case cases[] = {
        { "strings, ensemble off", 0, 1, 1e-30 },
        { "strings and brass, ensemble off", 1, 1, 1e-30 },
        { "strings and brass, ensemble on", 1, 0, 1e-8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto engine = makeEngine(rate, { { 63, c.ensembleBypass }, { 4, c.brass }, { 9, 1 }, { 10, 1 }, { 12, 0 },
                                         { 3, 127 }, { 16, 64 }, { 14, 0 } });
        const int chord[] = { 48, 55, 60, 64, 67, 72, 76, 96 };
        for (int n : chord)
            engine->noteOn(n);
        const auto held = render(*engine, samples(0.5, rate));
        ASSERT_GT(rms(held), 1e-2);
        for (int n : chord)
            engine->noteOff(n);
        const auto tail = render(*engine, samples(6.0, rate));
        EXPECT_LE(peak(tail, tail.size() - (size_t) samples(1.0, rate)), c.limit);
        EXPECT_EQ(engine->voices.renderSample(), 0.0f) << "the voice bank's strings are exactly silent";
        EXPECT_EQ(engine->voices.brassOutput * (float) (1 - c.brass), 0.0f);

        int denormals = 0;
        auto check = [&](auto x) { denormals += isDenormal(x) ? 1 : 0; };
        const auto& v = engine->voices;
        check(v.brassOutput);
        check(v.stringsHighpass.low);
        check(v.stringsHighpass.band);
        check(v.filterEnvSmoothed);
        check(v.brassFilter.low1);
        check(v.brassFilter.low2);
        check(v.brassFilter.band1);
        check(v.brassFilter.band2);
        const std::initializer_list<const Biquad*> sections = { &v.brassToneFilter, &engine->stringsEq[0],
                                                                &engine->stringsEq[1], &engine->stringsEq[2],
                                                                &engine->highpass };
        for (const Biquad* b : sections)
            for (float x : { b->y1, b->y2, b->x1, b->x2 })
                check(x);
        for (const auto& b : engine->voicingEq)
            for (float x : { b.y1, b.y2, b.x1, b.x2 })
                check(x);
        for (int k = 0; k < VoiceBank::numKeys; ++k)
        {
            check(v.stringSmoother[k].level);
            EXPECT_EQ(v.stringGate[k].level, 0.0f);
            EXPECT_EQ(v.keyEnvelope[k].output, 0.0);
        }
        const auto& e = engine->ensemble;
        for (float x : { e.envelope, e.dcBlocker.y1, e.dcBlocker.x1, e.inputFilter.w1First, e.inputFilter.w2First,
                         e.inputFilter.w1Second, e.inputFilter.w2Second, e.noiseBandpass.y1, e.noiseBandpass.y2,
                         e.fastLfo.smoothed, e.slowLfo.smoothed })
            check(x);
        for (const auto& st : e.stages)
        {
            check(st.y1);
            check(st.x1);
        }
        for (const auto& line : e.lines)
            for (float x : line.buffer)
                check(x);
        EXPECT_EQ(denormals, 0);
    }
}
