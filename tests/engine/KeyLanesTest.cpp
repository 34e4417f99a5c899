// The key lanes against the per-key objects they stand for: every envelope,
// gate and smoother state, the table reads and the tone filters, bit for bit,
// in the AVX2 code (where the processor has it) and in the SSE2 code.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ExpEnvelope.h"
#include "KeyLanes.h"
#include "KeyRamp.h"
#include "WavetableOscillator.h"
#include "Wavetables.h"

namespace
{
// Compares the bits, so -0.0 and +0.0 differ and a NaN matches a NaN with the same bits, unlike
// ==.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One key as the voice bank's per-key loop has it.
struct Key
{
    ExpEnvelope envelope;
    KeyRamp gate;
    float smoother = 0.0f;
    float smootherCoef = 0.02f;
    int semitone = 0;
    double octave = 1.0;
    WavetableOscillator voice[3]; // brass, 16', 8'
};

// Two wavetables and their Hermite segment arrays. Together they are large, so the test allocates
// them on the heap.
struct Tables
{
    float a[wavetableRows][wavetableColumns];
    float b[wavetableRows][wavetableColumns];
    float segA[wavetableColumns][wavetableRows][4];
    float segB[wavetableColumns][wavetableRows][4];
};

// Keys in every envelope and gate state, at pitches that fold the table
// position, with the states the lanes must reach on their own.
std::vector<Key> makeKeys(const Tables& t, int count)
{
    std::vector<Key> keys(count);
    for (int n = 0; n < count; ++n)
    {
        Key& k = keys[n];
        // Notes run from 36 to 96. For n = 1 the note is 43, its semitone is 7, and its octave is
        // ldexp(1, 43 / 12 - 1) = 4.
        const int note = 36 + (n * 7) % 61;
        k.semitone = note % 12;
        k.octave = std::ldexp(1.0, note / 12 - 1);
        k.envelope.setSampleRate(44100.0f);
        // The times, steps and coefficients cycle with n modulo 5, 3, 4 and 7, so neighbouring
        // lanes differ.
        k.envelope.attackTime = 0.0005f * (float)(1 + n % 5);
        k.envelope.releaseTime = 0.0004f * (float)(1 + n % 3);
        k.envelope.attackRatio = (double)0.001f;
        k.envelope.releaseRatio = 0.5;
        k.gate.attackStep = 0.01f * (float)(1 + n % 4);
        k.gate.releaseStep = 0.02f;
        k.smootherCoef = 0.01f * (float)(1 + n % 7);
        // Cycling n % 5 spreads the five starting states over the lanes, so every group of eight
        // holds several of them.
        switch (n % 5)
        {
            case 0: break;                                                  // idle
            case 1: k.envelope.startAttack(); k.gate.start(); break;        // rising
            // Output is overwritten after startAttack, so the release starts from 0.9; the gate
            // falls from 0.3.
            case 2: k.envelope.startAttack(); k.envelope.output = 0.9; k.envelope.release(); k.gate.level = 0.3f; k.gate.release(); break;
            case 3: k.envelope.output = 0.2; k.envelope.retrigger(); k.gate.level = 0.5f; k.gate.state = 2; break;
            default: k.envelope.state = 7; k.envelope.output = 0.4; k.gate.state = 9; k.gate.level = 0.25f; break; // unknown states hold
        }
        // Voices 0 and 1 read table a and voice 2 reads table b. This matches lowColumn and
        // highColumn taking segA and segB below.
        const float* tables[3] = { &t.a[0][0], &t.a[0][0], &t.b[0][0] };
        for (int v = 0; v < 3; ++v)
        {
            k.voice[v].setTable(tables[v]);
            k.voice[v].setSampleRate(44100.0f);
            k.voice[v].toneShift = v == 2 ? 1.0f : 0.5f;
            k.voice[v].setNote(note);
            // The filter coefficients computed here are what load copies into bandF, bandQ, highF
            // and highQ.
            k.voice[v].prepareToneFilter();
        }
    }
    return keys;
}

// Loads the lanes from `keys`; the lanes keep the filters of `mirror` up to date.
void load(KeyLanes& lanes, const std::vector<Key>& keys, std::vector<Key>& mirror, const Tables& t)
{
    // Every slot up to capacity is written. Slots past count take key 0's coefficients but get
    // zero output and idle states, so keys must not be empty.
    lanes.count = (int)keys.size();
    for (int s = 0; s < KeyLanes::capacity; ++s)
    {
        const bool used = s < lanes.count;
        const Key& k = keys[used ? s : 0];
        lanes.envOut[s] = used ? k.envelope.output : 0.0;
        lanes.envCoef[s] = k.envelope.coef;
        lanes.envPeak[s] = k.envelope.peak;
        lanes.envBase[s] = (double)k.envelope.base;
        lanes.envState[s] = used ? k.envelope.state : 0;
        lanes.gateLevel[s] = k.gate.level;
        lanes.gateAttack[s] = k.gate.attackStep;
        lanes.gateRelease[s] = k.gate.releaseStep;
        lanes.gateState[s] = used ? k.gate.state : 0;
        lanes.smoothLevel[s] = k.smoother;
        lanes.smoothCoef[s] = k.smootherCoef;
        lanes.octave[s] = k.octave;
        lanes.semitone[s] = k.semitone;
        // Column pointers come from the 16' voice's note column in segA and the 8' voice's note
        // column in segB.
        lanes.lowColumn[s] = t.segA[k.voice[1].noteColumn];
        lanes.highColumn[s] = t.segB[k.voice[2].noteColumn];
        for (int v = 0; v < 3; ++v)
        {
            const WavetableOscillator& o = k.voice[v];
            lanes.bandBand[v][s] = o.bandSvf.band;
            lanes.bandLow[v][s] = o.bandSvf.low;
            lanes.highBand[v][s] = o.highpassSvf.band;
            lanes.highLow[v][s] = o.highpassSvf.low;
            lanes.bandF[v][s] = o.bandSvf.f;
            lanes.bandQ[v][s] = o.bandSvf.q;
            lanes.highF[v][s] = o.highpassSvf.f;
            lanes.highQ[v][s] = o.highpassSvf.q;
            lanes.bandLevel[v][s] = o.toneBandLevel();
            lanes.gain[v][s] = o.toneGain();
            // The mirror's voices lie in one block: brass, 16', 8'.
            const char* block = reinterpret_cast<const char*>(mirror[0].voice);
            lanes.bandOffset[v] = reinterpret_cast<const char*>(&mirror[0].voice[v].bandSvf) - block;
            lanes.highOffset[v] = reinterpret_cast<const char*>(&mirror[0].voice[v].highpassSvf) - block;
        }
        // Used slots point into the mirror, and the lanes write state back through these pointers,
        // as the mirror checks below confirm. Unused slots point at the lanes' spare objects.
        lanes.voiceBlock[s] = used ? mirror[s].voice : lanes.spareVoices;
        lanes.envelope[s] = used ? &mirror[s].envelope : &lanes.spareEnvelope;
        lanes.gate[s] = used ? &mirror[s].gate : &lanes.spareGate;
        lanes.smoother[s] = used ? &mirror[s].smoother : &lanes.spareSmoother;
    }
}
} // namespace

TEST(KeyLanes, EveryLaneStepsBitForBitAsItsKeyObjectsInBothInstructionSets)
{
    auto t = std::make_unique<Tables>();
    buildWavetables(t->a, t->b);
    buildHermiteSegments(t->a, t->segA);
    buildHermiteSegments(t->b, t->segB);
    const int count = 19; // two whole groups of eight, and three lanes of a third (its second half idle)

    for (const bool widest : { true, false })
    {
        SCOPED_TRACE(widest ? "widest" : "SSE2");
        std::vector<Key> keys = makeKeys(*t, count);
        // keys is stepped by the scalar objects while mirror is updated only by the lanes through
        // the pointers set in load; both must stay bitwise equal.
        std::vector<Key> mirror = keys;
        auto lanes = std::make_unique<KeyLanes>();
        load(*lanes, keys, mirror, *t);
        // The instruction set is chosen after loading, so both runs start from identical lane
        // contents.
        lanes->widest = widest;
        double masterPhase[12];
        int settledSteps = 0; // group steps the lanes skipped as settled
        for (int step = 0; step < 3000; ++step)
        {
            for (int i = 0; i < 12; ++i)
                masterPhase[i] = std::fmod(0.0137 * (i + 1) * step + 0.071 * i, 1.0);
            // Transpose switches between 1.0 and 0.5 every 700 steps.
            const double transpose = (step / 700) % 2 == 0 ? 1.0 : 0.5;
            // A rising ceiling, then a steady one (keys settle), then a step up.
            const float ceiling = step < 1000 ? 0.2f + 0.0004f * (float)step : (step < 2000 ? 0.6f : 1.0f);
            // Voice 0 is switched off for the last 100 steps of every 1000, voice 1 for the last
            // 200 of every 1500, and voice 2 always renders.
            const bool render[3] = { step % 1000 < 900, step % 1500 < 1300, true };
            for (int g = 0; g * 8 < count; ++g)
                settledSteps += lanes->settled[g] ? 1 : 0;
            lanes->step(masterPhase, transpose, ceiling, render);
            float sums[3] = { 0.0f, 0.0f, 0.0f };

            for (int s = 0; s < count; ++s)
            {
                Key& k = keys[s];
                // The reference order for each key: envelope, gate against the ceiling, then a
                // one-pole smoother that closes smootherCoef of the gap each call.
                const float env = k.envelope.process();
                const float level = k.gate.process(ceiling);
                const float previous = k.smoother;
                k.smoother += (level - k.smoother) * k.smootherCoef;
                const double phase = masterPhase[k.semitone] * k.octave;
                // Voice 0 sounds while the envelope is not idle and is weighted by the envelope.
                // Voices 1 and 2 sound while the gate is not idle and are weighted by the
                // smoother.
                const bool on[3] = { render[0] && k.envelope.state != 0, render[1] && k.gate.state != 0,
                                     render[2] && k.gate.state != 0 };
                // Voices 0 and 1 run at half the key phase and voice 2 at the full phase, all
                // scaled by transpose.
                const double voicePhase[3] = { transpose * 0.5 * phase, transpose * 0.5 * phase, transpose * phase };
                const float weight[3] = { env, k.smoother, k.smoother };
                ASSERT_TRUE(same(lanes->envOut[s], k.envelope.output)) << "step " << step << " key " << s;
                ASSERT_EQ(lanes->envState[s], k.envelope.state) << "step " << step << " key " << s;
                ASSERT_TRUE(same(lanes->envCoef[s], k.envelope.coef)) << "step " << step << " key " << s;
                ASSERT_TRUE(same(lanes->env[s], env)) << "step " << step << " key " << s;
                ASSERT_TRUE(same(lanes->gateLevel[s], k.gate.level)) << "step " << step << " key " << s;
                ASSERT_EQ(lanes->gateState[s], k.gate.state) << "step " << step << " key " << s;
                ASSERT_TRUE(same(lanes->previousSmoothed[s], previous));
                ASSERT_TRUE(same(lanes->smoothLevel[s], k.smoother)) << "step " << step << " key " << s;
                ASSERT_TRUE(same(mirror[s].envelope.output, k.envelope.output));
                ASSERT_TRUE(same(mirror[s].gate.level, k.gate.level));
                ASSERT_EQ(mirror[s].gate.state, k.gate.state);
                ASSERT_TRUE(same(mirror[s].smoother, k.smoother));
                ASSERT_TRUE(same(lanes->lowValue[s], k.voice[1].interpolate(voicePhase[1])));
                ASSERT_TRUE(same(lanes->highValue[s], k.voice[2].interpolate(voicePhase[2])));
                for (int v = 0; v < 3; ++v)
                {
                    const float term = on[v] ? k.voice[v].render(voicePhase[v]) * weight[v] : 0.0f;
                    // Terms are added in key order, and float addition depends on order, so the
                    // bitwise match of sums below requires the lanes to add in that order too.
                    sums[v] += term;
                    ASSERT_TRUE(same(lanes->term[v][s], term)) << "step " << step << " key " << s << " voice " << v;
                    ASSERT_TRUE(same(lanes->bandBand[v][s], k.voice[v].bandSvf.band));
                    ASSERT_TRUE(same(lanes->highLow[v][s], k.voice[v].highpassSvf.low));
                    const WavetableOscillator& m = mirror[s].voice[v];
                    ASSERT_TRUE(same(m.bandSvf.band, k.voice[v].bandSvf.band));
                    ASSERT_TRUE(same(m.bandSvf.low, k.voice[v].bandSvf.low));
                    ASSERT_TRUE(same(m.highpassSvf.band, k.voice[v].highpassSvf.band));
                    ASSERT_TRUE(same(m.highpassSvf.low, k.voice[v].highpassSvf.low));
                }
            }
            for (int v = 0; v < 3; ++v)
                ASSERT_TRUE(same(lanes->sums[v], sums[v])) << "step " << step << " voice " << v;
        }
        // While the ceiling holds still, keys at rest or held settle: the lanes
        // skip their envelopes and gates, and the comparisons above still hold.
        EXPECT_GT(settledSteps, 0);
    }
}

TEST(KeyLanes, AdvancingTheMasterPhasesIsTheScalarLoopBitForBitAndFlagsPhasesTheTablesCannotBeReadAt)
{
    const double nan = std::nan("");
    struct Case
    {
        double start;
        double increment;
    };
    // Phases that wrap, stay, land on 1 exactly, and leave [0, 1024) (negative, huge, NaN).
    const Case cases[] = { { 0.5, 0.25 },   { 0.9999, 0.0002 }, { 0.75, 0.25 },  { 0.0, 0.0 },
                           { -0.25, 0.01 }, { 2000.0, 1.0 },    { nan, 0.1 },    { 0.3, 1e-9 },
                           { 1023.5, 0.25 }, { 0.999999, 1e-6 }, { -0.0, 0.0 },  { 0.123, 0.877 } };
    // Runs 0 to 12 use the widest code and runs 13 to 25 use SSE2. outside is -1 when no case may
    // leave the range, otherwise the index of the one case that may.
    for (int run = 0; run < 2 * 13; ++run)
    {
        const bool widest = run < 13;
        const int outside = run % 13 - 1; // the case that may leave the range, or none
        SCOPED_TRACE(widest ? "widest" : "SSE2");
        SCOPED_TRACE(outside);
        double phase[12], increment[12], expected[12];
        bool inRange = true;
        for (int i = 0; i < 12; ++i)
        {
            // Case `outside` alone may leave the range; the others are in [0, 1).
            const Case& c = cases[i];
            // A case keeps its start if it is the chosen one, or if its start is not NaN and its
            // next phase stays in [0, 1024); otherwise it starts at 0.5. Start 1023.5 is kept this
            // way, since 1023.75 is in range.
            const bool keep = i == outside || !(c.start + c.increment < 0.0 || c.start + c.increment >= 1024.0
                                                || std::isnan(c.start));
            phase[i] = keep ? c.start : 0.5;
            increment[i] = c.increment;
            // The scalar rule subtracts 1 at most once. 0.75 + 0.25 gives exactly 0.0, -0.0 + 0.0
            // gives +0.0, and 2000 + 1 gives 2000, which is out of range.
            double p = phase[i] + increment[i];
            if (p >= 1.0)
                p -= 1.0;
            expected[i] = p;
            // NaN fails both comparisons, so a NaN phase clears inRange.
            inRange = inRange && p >= 0.0 && p < 1024.0;
        }
        // The return value must equal inRange, and every phase must match bit for bit even when a
        // case is flagged.
        EXPECT_EQ(KeyLanes::advancePhases(phase, increment, widest), inRange);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(std::memcmp(&phase[i], &expected[i], sizeof(double)), 0) << i;
    }
}
