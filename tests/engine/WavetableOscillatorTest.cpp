// WavetableOscillator. The optimised forms (the closed-form phase
// fold, the tone-filter coefficients computed once per note, the four-at-a-time
// filter batch) run beside the Part's straightforward forms, written out here,
// on the same input and must agree sample for sample, bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "SimpleSvf.h"
#include "WavetableOscillator.h"
#include "Wavetables.h"
#include "VoiceTestSupport.h"

namespace
{
// Both wavetables share one shape; ReferenceOscillator reads them with a stride of 128 floats per
// row, and the hand-built tables below are 401 rows of 128.
struct Tables
{
    // Rows run along the wave and columns are indexed by note, so a column is one note's complete
    // wave.
    float a[wavetableRows][wavetableColumns];
    float b[wavetableRows][wavetableColumns];
};

// Builds the tables once, on first use, and every test then shares them.
const Tables& tables()
{
    // The two tables sit together on the heap, owned by a function-local static that is set up
    // only on the first call.
    static const std::unique_ptr<Tables> t = [] {
        auto p = std::make_unique<Tables>();
        buildWavetables(p->a, p->b);
        return p;
    }();
    return *t;
}

// ---- The Part's straightforward forms ----

double loopFold(double pos, double L)
{
    // The loop stops once pos equals L, so an exact multiple folds to L rather than 0: 800 over
    // 400 gives 400. foldPosition must keep this.
    while (pos > L)
        pos -= L;
    return pos;
}

/** render() as the Part writes it: the fold as a loop of subtractions and both
    filter coefficients set on every call. */
class ReferenceOscillator
{
public:
    // Stays null until the test sets it; render and interpolate check only that length is zero.
    const float* table = nullptr;
    uint64_t length = 0;
    float noteFrequency[128];
    int noteColumn = 0;
    SimpleSvf highpassSvf, bandSvf;
    float toneShift = 1.0f;

    // Fills the note frequencies by repeated multiplication in double, rounding each step to
    // float, as the oscillator's own table is checked to be built.
    ReferenceOscillator()
    {
        double f = 8.175798915636872;
        for (int i = 0; i < 128; ++i)
        {
            noteFrequency[i] = (float)f;
            f *= 1.059463094359;
        }
    }
    void setSampleRate(float sr)
    {
        highpassSvf.sampleRate = bandSvf.sampleRate = sr;
        highpassSvf.q = 0.96f;
        bandSvf.q = 0.42f;
    }
    // Reads the note's column at L * phase with a four-point Hermite curve through rows i-1, i,
    // i+1 and i+2 around the folded position.
    float interpolate(double phase) const
    {
        if (length == 0)
            return 0.0f;
        const double L = (double)length;
        double pos = L * phase;
        while (pos > L)
            pos -= L;
        // A negative phase is clamped to row 0.
        pos = std::max(0.0, pos);
        const int64_t i = (int64_t)pos;
        const double frac = pos - (double)i;
        const int64_t n = (int64_t)length;
        // Row 400 is a real row, so only an index past n wraps. At pos 399.5, i is 399: r0 is 399,
        // r1 is 400, r2 is 401 - 400 = 1, and row 0 is never read.
        int64_t r0 = i > n ? i - n : i;
        int64_t r1 = i + 1 > n ? i + 1 - n : i + 1;
        int64_t r2 = i + 2 > n ? i + 2 - n : i + 2;
        // At i = 0 the predecessor is row 400, not row 0.
        int64_t rm = i - 1;
        if (rm < 0)
            rm = n;
        if (rm > n)
            rm -= n;
        const float ym = table[rm * 128 + noteColumn], y0 = table[r0 * 128 + noteColumn];
        const float y1 = table[r1 * 128 + noteColumn], y2 = table[r2 * 128 + noteColumn];
        // At frac 0 the cubic below reduces to y0, so a whole-number position returns its row's
        // value exactly.
        const float c = (y1 - ym) * 0.5f;
        const float v = y0 - y1;
        const float w = c + v;
        const float a = w + v + (y2 - y0) * 0.5f;
        const float b = w + a;
        return (float)((((double)a * frac - (double)b) * frac + (double)c) * frac + (double)y0);
    }
    // Sets both cutoffs on every call; the oscillator computes them once per note, and the tests
    // require the two forms to give the same bits.
    float applyToneFilter(float x)
    {
        // A tone shift of exactly 0.5 tracks the highpass 12 notes lower; any other value leaves
        // it on the note.
        const int shift = toneShift == 0.5f ? 12 : 0;
        const int m = noteColumn - shift;
        // The & 127 keeps a negative m inside the table: note 5 shifted gives -7, which reads
        // entry 121.
        highpassSvf.setCutoff(0.55f * noteFrequency[m & 127]);
        bandSvf.setCutoff(4600.0f);
        // The band share falls as the note rises: 1 at m = 36, about 0.58 at m = 60.
        const float bandLevel = 1.0f - (float)(m - 36) * 2.2000003f / 127.0f;
        bandSvf.processLowpass(x);
        // The band-pass output is added to the dry sample, and that sum, scaled by the gain, goes
        // through the highpass.
        const float shaped = x + bandLevel * bandSvf.band;
        // The gain falls linearly from 1.6 at note 0 to 0.4 at note 127.
        const float gain = 1.6f - ((float)noteColumn / 127.0f) * 1.2f;
        return highpassSvf.processHighpass(gain * shaped);
    }
    float render(double phase)
    {
        if (length == 0)
            return 0.0f;
        return applyToneFilter(interpolate(phase));
    }
};

// Gives both oscillators the same table, rate, tone shift and note; the reference gets its length
// and its clamped column by hand.
void setUp(WavetableOscillator& osc, ReferenceOscillator& ref, const float* table, int note, float toneShift,
           float sr)
{
    osc.setTable(table);
    osc.setSampleRate(sr);
    osc.toneShift = toneShift;
    osc.setNote(note);
    ref.table = table;
    ref.length = 400;
    ref.setSampleRate(sr);
    ref.toneShift = toneShift;
    // Mirrors setNote, which clamps note 200 to column 127.
    ref.noteColumn = std::min(note, 127);
}

// Compares bit patterns, so 0.0f and -0.0f differ where == would call them equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(WavetableOscillator, ANewOscillatorHasNoTableAndRendersSilence)
{
    WavetableOscillator osc;
    EXPECT_EQ(osc.length, 0u);
    EXPECT_EQ(osc.table, nullptr);
    EXPECT_EQ(osc.toneShift, 1.0f);
    EXPECT_EQ(osc.highpassSvf.q, 0.5f);
    EXPECT_EQ(osc.bandSvf.sampleRate, 44100.0f);
    // With no table, render returns 0 and does not run the filters, so their state stays at zero.
    EXPECT_EQ(osc.render(0.3), 0.0f);
    EXPECT_EQ(osc.highpassSvf.band, 0.0f);
}

TEST(WavetableOscillator, NoteFrequenciesAreRepeatedDoubleMultiplications)
{
    WavetableOscillator osc;
    double f = 8.175798915636872;
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_EQ(osc.noteFrequency[i], (float)f) << i;
        f *= 1.059463094359;
    }
    // The repeated products put note 69 within 0.01 of 440 Hz.
    EXPECT_NEAR(osc.noteFrequency[69], 440.0f, 0.01f);
}

TEST(WavetableOscillator, SetSampleRateSetsBothFiltersAndTheirDamping)
{
    WavetableOscillator osc;
    osc.setSampleRate(48000.0f);
    EXPECT_EQ(osc.highpassSvf.sampleRate, 48000.0f);
    EXPECT_EQ(osc.bandSvf.sampleRate, 48000.0f);
    EXPECT_EQ(osc.highpassSvf.q, 0.96f);
    EXPECT_EQ(osc.bandSvf.q, 0.42f);
    osc.setNote(200);
    EXPECT_EQ(osc.noteColumn, 127);
}

// Phases up to 130 cover the voice bank's largest multiple, master times 128.
TEST(WavetableOscillator, ClosedFormFoldEqualsTheLoopOfSubtractions)
{
    const double L = 400.0;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> phase(0.0, 130.0);
    for (int n = 0; n < 200000; ++n)
    {
        const double pos = L * phase(random);
        ASSERT_EQ(WavetableOscillator::foldPosition(pos, L), loopFold(pos, L)) << pos;
    }
    // Exact multiples of the cycle and their neighbours.
    for (int k = 0; k <= 128 * 2; ++k)
    {
        const double exact = L * k;
        // Exact multiples, the doubles on either side and a half-row offset are the cases where a
        // closed form is most likely to land one cycle off.
        for (double pos : {exact, std::nextafter(exact, 0.0), std::nextafter(exact, 1e300), exact + 0.5})
        {
            ASSERT_EQ(WavetableOscillator::foldPosition(pos, L), loopFold(pos, L)) << pos;
        }
    }
    // The voice bank's phases: a master phase times a power of two, times 400.
    for (int n = 0; n < 50000; ++n)
    {
        const double master = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        for (int octave = 0; octave <= 7; ++octave)
        {
            const double pos = L * (master * std::ldexp(1.0, octave));
            ASSERT_EQ(WavetableOscillator::foldPosition(pos, L), loopFold(pos, L)) << pos;
        }
    }
}

TEST(WavetableOscillator, APhaseOfExactlyTwoReadsRow400)
{
    WavetableOscillator osc;
    osc.setTable(&tables().a[0][0]);
    osc.setNote(60);
    // 800 folds to 400, not 0, so phase 2 reads row 400, which holds different data from row 0.
    EXPECT_EQ(WavetableOscillator::foldPosition(800.0, 400.0), 400.0);
    EXPECT_EQ(osc.interpolate(2.0), tables().a[400][60]); // frac 0: y0 of row 400
    EXPECT_EQ(osc.interpolate(0.0), tables().a[0][60]);
    EXPECT_NE(tables().a[400][60], tables().a[0][60]);
}

TEST(WavetableOscillator, HermiteReadAtTheFoldUsesRow400BeforeRow0AndRows1And2AfterIt)
{
    // A table that is 0 everywhere except one marked row, so each read shows
    // which rows it used.
    auto table = std::make_unique<float[]>(401 * 128);
    // make_unique value-initialises the array to zero; only the row readAt marks is non-zero.
    WavetableOscillator osc;
    osc.setTable(table.get());
    osc.setNote(5);
    // Marks one row of column 5 with 1 and reads at pos rows; the read is non-zero only if the
    // curve used that row.
    auto readAt = [&](int markedRow, double pos) {
        std::fill(table.get(), table.get() + 401 * 128, 0.0f);
        table[markedRow * 128 + 5] = 1.0f;
        return osc.interpolate(pos / 400.0);
    };
    // pos in (0, 1): rows 400, 0, 1, 2.
    EXPECT_NE(readAt(400, 0.5), 0.0f);
    // Row 2 is the i+2 neighbour; rows 3 and 399 lie outside the four points.
    EXPECT_NE(readAt(2, 0.5), 0.0f);
    EXPECT_EQ(readAt(3, 0.5), 0.0f);
    EXPECT_EQ(readAt(399, 0.5), 0.0f);
    // pos in (399, 400): rows 398, 399, 400, 1 (row 0 is not read).
    EXPECT_NE(readAt(1, 399.5), 0.0f);
    // At 399.5 the successor of row 400 is row 1, so a mark in row 0 reads as silence.
    EXPECT_EQ(readAt(0, 399.5), 0.0f);
    EXPECT_NE(readAt(398, 399.5), 0.0f);
    // pos exactly 400 (phase 1 folds to L): y0 = row 400.
    EXPECT_EQ(readAt(400, 400.0), 1.0f);
    // Against the Part's straightforward read on real data around the fold.
    ReferenceOscillator ref;
    WavetableOscillator real;
    setUp(real, ref, &tables().b[0][0], 77, 1.0f, 44100.0f);
    // A step of 0.0625 is exact in binary, so the sweep hits 400.0 itself. Cycles up to 63 test
    // the fold far from the first cycle.
    for (double pos = 395.0; pos <= 405.0; pos += 0.0625)
        for (int cycle : {0, 1, 7, 63})
        {
            const double phase = (pos + 400.0 * cycle) / 400.0;
            ASSERT_TRUE(sameBits(real.interpolate(phase), ref.interpolate(phase))) << phase;
        }
}

TEST(WavetableOscillator, RenderEqualsTheStraightforwardFormSampleForSample)
{
    struct Case
    {
        bool tableA;
        int note;
        float toneShift;
        float sr;
        double hz;
    };
    // The cases cover both tables, both tone shifts, both rates and notes from 5 to 127; note 5
    // with shift 0.5 wraps the highpass index.
    const Case cases[] = {
        {false, 69, 1.0f, 44100.0f, 440.0},  {true, 60, 0.5f, 44100.0f, 130.8},
        {true, 36, 0.5f, 48000.0f, 32.7},    {false, 96, 1.0f, 48000.0f, 2093.0},
        {true, 5, 0.5f, 44100.0f, 11.0},     {false, 127, 1.0f, 44100.0f, 6000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.note);
        const float* table = c.tableA ? &tables().a[0][0] : &tables().b[0][0];
        WavetableOscillator osc;
        ReferenceOscillator ref;
        setUp(osc, ref, table, c.note, c.toneShift, c.sr);
        // Phases as the voice bank forms them: a master phase times 2^k.
        double master = 0.0;
        // The master phase advances by hz/16 and the oscillator sees 16 times it, so 440 Hz at
        // 44100 moves about 0.00998 per sample, one cycle in about 100 samples.
        const double increment = c.hz / 16.0 / c.sr;
        for (int n = 0; n < 20000; ++n)
        {
            master += increment;
            if (master >= 1.0)
                master -= 1.0;
            const double phase = master * 16.0;
            const float a = osc.render(phase);
            const float b = ref.render(phase);
            ASSERT_TRUE(sameBits(a, b)) << "sample " << n << ": " << a << " vs " << b;
        }
        // Beyond equal output, the filter state and coefficients must also match after 20000
        // samples.
        EXPECT_EQ(osc.highpassSvf.band, ref.highpassSvf.band);
        EXPECT_EQ(osc.highpassSvf.low, ref.highpassSvf.low);
        EXPECT_EQ(osc.bandSvf.band, ref.bandSvf.band);
        EXPECT_EQ(osc.bandSvf.low, ref.bandSvf.low);
        EXPECT_EQ(osc.highpassSvf.f, ref.highpassSvf.f);
        EXPECT_EQ(osc.bandSvf.f, ref.bandSvf.f);
    }
}

// The reference recomputes its cutoffs on every sample, so any stale coefficient left after
// setNote or a direct toneShift write would show at sample 1000 or 2000.
TEST(WavetableOscillator, ANewNoteOrToneShiftRetunesTheFilterAtOnce)
{
    WavetableOscillator osc;
    ReferenceOscillator ref;
    setUp(osc, ref, &tables().a[0][0], 50, 1.0f, 44100.0f);
    double phase = 0.0;
    for (int n = 0; n < 3000; ++n)
    {
        if (n == 1000)
        {
            osc.setNote(80);
            ref.noteColumn = 80;
        }
        if (n == 2000)
        {
            osc.toneShift = 0.5f; // written directly, as the voice bank does
            ref.toneShift = 0.5f;
        }
        phase += 0.013;
        ASSERT_TRUE(sameBits(osc.render(phase), ref.render(phase))) << n;
    }
}

TEST(WavetableOscillator, ToneShiftHalfTracksTheHighpassAnOctaveLower)
{
    WavetableOscillator osc;
    osc.setTable(&tables().a[0][0]);
    osc.setSampleRate(44100.0f);
    osc.toneShift = 0.5f;
    osc.setNote(60);
    osc.render(0.1);
    // With shift 0.5, note 60 tracks entry 48; the band cutoff stays fixed at 4600 Hz.
    EXPECT_EQ(osc.highpassSvf.f, SimpleSvf::cutoffCoefficient(0.55f * osc.noteFrequency[48], 44100.0f));
    EXPECT_EQ(osc.bandSvf.f, 2.0f * std::sin(3.1415927f * 4600.0f / 44100.0f));
}

TEST(WavetableOscillator, FilterBatchEqualsOneOscillatorAtATime)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // The counts fall below, at and above multiples of the four-at-a-time batch, including
    // remainders of 1 and 3.
    for (int count : {1, 3, 4, 5, 8, 11, 17})
    {
        SCOPED_TRACE(count);
        // Batch and single copies get the same setup and the same noise, so their filters must
        // stay in step sample for sample.
        std::vector<WavetableOscillator> batch(count), single(count);
        std::vector<WavetableOscillator*> pointers(count);
        for (int j = 0; j < count; ++j)
        {
            for (auto* o : {&batch[j], &single[j]})
            {
                o->setTable(&tables().a[0][0]);
                o->setSampleRate(j % 2 ? 48000.0f : 44100.0f);
                o->toneShift = j % 3 ? 0.5f : 1.0f;
                o->setNote(36 + 5 * j);
            }
            pointers[j] = &batch[j];
        }
        std::vector<float> in(count), out(count);
        for (int n = 0; n < 2000; ++n)
        {
            for (float& x : in)
                x = noise(random);
            WavetableOscillator::toneFilterBatch(pointers.data(), in.data(), out.data(), count);
            for (int j = 0; j < count; ++j)
            {
                float x = in[j];
                const float expected = single[j].applyToneFilter(x);
                ASSERT_TRUE(sameBits(out[j], expected)) << "sample " << n << " oscillator " << j;
            }
        }
    }
}

TEST(WavetableOscillator, SilenceInTheTableGivesExactSilenceAndNoDenormalState)
{
    auto silent = std::make_unique<float[]>(401 * 128);
    WavetableOscillator osc;
    osc.setTable(silent.get());
    osc.setSampleRate(44100.0f);
    osc.setNote(60);
    // Seeds non-zero filter state so the test sees it decay to exact zeros without passing through
    // denormals.
    osc.highpassSvf.band = 0.3f;
    osc.highpassSvf.low = -0.2f;
    osc.bandSvf.band = 0.5f;
    osc.bandSvf.low = 0.1f;
    double phase = 0.0;
    float y = 1.0f;
    for (int n = 0; n < 44100 * 3; ++n)
    {
        phase += 0.01;
        y = osc.render(phase);
        ASSERT_FALSE(voicetest::isDenormal(y));
        ASSERT_FALSE(voicetest::isDenormal(osc.highpassSvf.band));
        ASSERT_FALSE(voicetest::isDenormal(osc.highpassSvf.low));
        ASSERT_FALSE(voicetest::isDenormal(osc.bandSvf.band));
        ASSERT_FALSE(voicetest::isDenormal(osc.bandSvf.low));
    }
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(osc.highpassSvf.band, 0.0f);
    EXPECT_EQ(osc.highpassSvf.low, 0.0f);
    EXPECT_EQ(osc.bandSvf.band, 0.0f);
    // The band-pass filter's low state can stop just above the flush threshold:
    // once band flushes to 0, low = f * 0 + low keeps its value. It feeds nothing
    // while band is 0, so the output stays exactly 0.
    EXPECT_LT(std::fabs(osc.bandSvf.low), 1e-33f);
}

TEST(WavetableOscillator, PitchOfARenderedNoteFollowsItsPhase)
{
    WavetableOscillator osc;
    osc.setTable(&tables().b[0][0]);
    osc.setSampleRate(44100.0f);
    osc.setNote(69);
    // The rate is off the nominal note 69 frequency, so the measured pitch must come from the
    // phase, not the note.
    const double hz = 439.33;
    std::vector<float> out(44100 * 2);
    double master = 0.0;
    for (float& y : out)
    {
        master += hz / 16.0 / 44100.0;
        if (master >= 1.0)
            master -= 1.0;
        y = osc.render(master * 16.0);
    }
    EXPECT_NEAR(voicetest::cents(voicetest::measureFrequency(out, 44100.0, hz), hz), 0.0, 0.1);
}

TEST(SimpleSvf, CutoffAndFlushFollowThePart)
{
    SimpleSvf s;
    EXPECT_EQ(s.q, 0.5f);
    EXPECT_EQ(s.sampleRate, 44100.0f);
    s.setCutoff(1000.0f);
    EXPECT_EQ(s.f, 2.0f * std::sin(3.1415927f * 1000.0f / 44100.0f));
    // Magnitude 1.1754944e-34 flushes to zero while 1.2e-34 survives, so the cut lies between
    // them.
    EXPECT_EQ(SimpleSvf::flush(1.1754944e-34f), 0.0f);
    EXPECT_EQ(SimpleSvf::flush(-1.1754944e-34f), 0.0f);
    EXPECT_EQ(SimpleSvf::flush(1.2e-34f), 1.2e-34f);
    // Low-pass: unity at DC.
    float y = 0.0f;
    // After 20000 samples at a 1000 Hz cutoff the lowpass has settled on its DC input.
    for (int i = 0; i < 20000; ++i)
        y = s.processLowpass(0.25f);
    EXPECT_NEAR(y, 0.25f, 1e-5f);
    // High-pass: nothing at DC.
    SimpleSvf h;
    h.setCutoff(200.0f);
    for (int i = 0; i < 20000; ++i)
        y = h.processHighpass(0.25f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
}
