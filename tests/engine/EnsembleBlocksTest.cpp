// The small units the string ensemble is built from: sweep oscillator, sweep
// ring buffer, interpolating delay line, tap saturator, DC blocker and the
// four-pole input low-pass.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BbdLine.h"
#include "BbdStage.h"
#include "DcBlocker.h"
#include "DelayB.h"
#include "FourPoleLowpass.h"
#include "ModuleLFOsx.h"
#include "SynthTestSupport.h"

using namespace synthtest;

// ---------------------------------------------------------------- ModuleLFOsx

struct SquareRateCase
{
    float sampleRate;
    float rate;          // Hz asked for
    float storedRate;    // Hz after the first tick
    // The whole part of twice the half period, because the counter wraps by a truncated count. For
    // example, 44100 / 0.86 = 51279.07 gives 51279, and 44100 / 5512.5 gives exactly 8.
    int period;          // samples between rising edges of the square
};

// Counts the samples between rising edges of squareValue. That shows both whether the rate was
// clamped before use and whether every cycle lasts a whole number of samples.
TEST(ModuleLFOsx, SquareRunsAtTheClampedRateWithAWholeSamplePeriod)
{
    const SquareRateCase cases[] = {
        { 44100.0f, 6.5f, 6.5f, 6784 },          // half = 3392.3 samples
        { 44100.0f, 0.86f, 0.86f, 51279 },
        { 48000.0f, 6.5f, 6.5f, 7384 },
        { 44100.0f, 0.0f, 0.1f, 441000 },        // lower limit 0.1 Hz
        { 44100.0f, 100000.0f, 5512.5f, 8 },     // upper limit sampleRate / 8
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sampleRate << " Hz, rate " << c.rate);
        ModuleLFOsx lfo;
        lfo.setSampleRate(c.sampleRate);
        lfo.setRate(c.rate);
        std::vector<int> risingEdges;
        // The first tick already gives +1, because counter 1 is below half a period, and against
        // this -1 it would look like a rising edge. The i > 0 check skips it.
        float previous = -1.0f;
        // The bound of three periods plus ten samples ends the run even if the square never rises.
        // The size check then fails, rather than the loop running on.
        for (int i = 0; i < 3 * c.period + 10 && risingEdges.size() < 3; ++i)
        {
            lfo.processSmoothedSquare();
            if (i > 0 && previous < 0.0f && lfo.squareValue > 0.0f)
                risingEdges.push_back(i);
            previous = lfo.squareValue;
        }
        // The clamped rate is written back into rate on the tick. So 0 reads 0.1 and 100000 reads
        // 44100 × 0.125 = 5512.5.
        EXPECT_FLOAT_EQ(lfo.rate, c.storedRate);
        ASSERT_EQ(risingEdges.size(), 3u);
        EXPECT_EQ(risingEdges[1] - risingEdges[0], c.period);
        EXPECT_EQ(risingEdges[2] - risingEdges[1], c.period);
    }
}

TEST(ModuleLFOsx, SquareHoldsPlusOneForTheFirstHalfPeriodAtSixPointFiveHertz)
{
    ModuleLFOsx lfo;
    lfo.setSampleRate(44100.0f);
    lfo.setRate(6.5f);
    int firstNegative = -1;
    // One period of 6784 ticks bounds the search. The counter first wraps at 6785, so here it
    // equals i + 1, and tick 3392 is the first with a counter above 3392.3.
    for (int i = 0; i < 6784 && firstNegative < 0; ++i)
    {
        lfo.processSmoothedSquare();
        if (lfo.squareValue < 0.0f)
            firstNegative = i;
    }
    EXPECT_EQ(firstNegative, 3392) << "counter values 1..3392 give +1";
}

TEST(ModuleLFOsx, SmoothedSquareSwingsAsAOnePoleAtATenthOfTheRate)
{
    // A +-1 square of half period N through a one-pole of coefficient c
    // settles to a swing of +-(1 - p^N) / (1 + p^N), p = 1 - c; times 3.3.
    const float rates[] = { 0.86f, 6.5f };
    for (float hz : rates)
    {
        SCOPED_TRACE(hz);
        ModuleLFOsx lfo;
        lfo.setSampleRate(44100.0f);
        lfo.setRate(hz);
        // c × half = (2π × rate × 0.1 / 44100) × (44100 × 0.5 / rate) = π / 10 for every rate. So
        // both cases expect about 3.3 × (1 - e^-0.314) / (1 + e^-0.314) ≈ 0.51, which only holds
        // if the one-pole coefficient scales with the rate.
        const double half = 44100.0 * 0.5 / hz;
        const double p = 1.0 - (2.0 * pi / 44100.0) * (hz * 0.1);
        const double expected = 3.3 * (1.0 - std::pow(p, half)) / (1.0 + std::pow(p, half));

        // Runs twenty periods but takes extremes only from the second half, after the one-pole has
        // moved away from its start at 0.
        const int n = (int) (20.0 * 44100.0 / hz);
        // Starting both extremes at 0 works because the settled swing lies on both sides of 0.
        double lo = 0.0, hi = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double v = lfo.processSmoothedSquare();
            if (i > n / 2)
            {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        EXPECT_NEAR(hi, expected, expected * 0.01);
        EXPECT_NEAR(lo, -expected, expected * 0.01);
    }
}

TEST(ModuleLFOsx, TickMatchesTheStraightFormulaBitForBitAsTheRateChanges)
{
    // The oscillator keeps its rate-derived values between ticks; this is the
    // plain per-tick arithmetic it must reproduce exactly.
    struct Plain
    {
        float squareValue = 0.0f, rate = 0.0f, smoothed = 0.0f, sampleRate = 44100.0f,
              invSampleRate = 1.0f / 44100.0f, rateMultiplier = 1.0f;
        int counter = 0;
        float tick()
        {
            const float limit = sampleRate * 0.125f;
            // Clamps to between 0.1 Hz and sampleRate / 8 and stores the result, so the stored
            // rate matches what the test above reads back.
            const float r = rate > limit ? limit : std::max(0.1f, rate);
            rate = r;
            const float half = sampleRate * 0.5f / (r * rateMultiplier);
            const int old = counter;
            counter = old + 1;
            // old is compared as a float against the unrounded 2 × half, but the wrap subtracts
            // the truncated count. That makes the period the whole part of 2 × half.
            if ((float) old >= 2.0f * half)
                counter -= (int) (2.0f * half);
            squareValue = half > (float) counter ? 1.0f : -1.0f;
            smoothed += (invSampleRate * 6.2831855f) * (r * 0.1f) * (squareValue - smoothed);
            // Values below 1e-29 are flushed to exact zero, so the one-pole never carries
            // denormals.
            if (std::fabs(smoothed) < 1e-29f)
            {
                smoothed = 0.0f;
                return 0.0f;
            }
            return smoothed * 3.3f;
        }
    };

    ModuleLFOsx lfo;
    Plain plain;
    // 0 and 9000 hit the low and high clamps; 9000 is above 44100 / 8 = 5512.5. The state carries
    // over between stages, so rate changes in mid-cycle must match too.
    const float rates[] = { 6.5f, 0.86f, 0.0f, 9000.0f, 6.5f, 3.3f };
    int mismatches = 0;
    for (int stage = 0; stage < 6; ++stage)
    {
        lfo.setRate(rates[stage]);
        plain.rate = rates[stage];
        if (stage == 4)
        {
            // The multiplier is set before setSampleRate and is expected to survive it, while the
            // running state is cleared. plain is rebuilt to the same cleared state at 48000 Hz.
            lfo.rateMultiplier = plain.rateMultiplier = 1.5f;
            lfo.setSampleRate(48000.0f);
            plain = Plain { 0.0f, plain.rate, 0.0f, 48000.0f, 1.0f / 48000.0f, 1.5f, 0 };
        }
        for (int i = 0; i < 30000; ++i)
            mismatches += lfo.processSmoothedSquare() != plain.tick() || lfo.counter != plain.counter;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ModuleLFOsx, BlocksOfTicksMatchSingleTicksBitForBit)
{
    struct Case { float rate; float multiplier; int counter; const char* what; };
    // 1 << 24 is 16777216; above it a float cannot hold every integer, so the float comparison
    // with the wrap point rounds. A negative multiplier makes half negative. In both cases the
    // block and single paths must still agree.
    const Case cases[] = {
        { 6.5f, 1.0f, 0, "6.5 Hz" },
        { 0.86f, 1.0f, 0, "0.86 Hz" },
        { 100000.0f, 1.0f, 0, "clamped to an 8-sample period" },
        { 0.0f, 1.0f, 0, "clamped to 0.1 Hz" },
        { 6.5f, 1.0f, 1 << 24, "a counter beyond exact whole numbers" },
        { 6.5f, -1.0f, 0, "a negative multiplier" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModuleLFOsx blocks, single;
        for (auto* lfo : { &blocks, &single })
        {
            lfo->setSampleRate(44100.0f);
            lfo->setRate(c.rate);
            lfo->rateMultiplier = c.multiplier;
            lfo->counter = c.counter;
        }
        int mismatches = 0;
        for (int block = 0; block < 400; ++block)
        {
            // Block lengths run from 1 to 256 in a scattered order, so blocks start at many
            // different points of the cycle.
            const int n = 1 + (block * 37) % 256;
            float out[256];
            blocks.prepareSquare();
            blocks.tickSmoothedSquares(out, n, 0.34f);
            for (int i = 0; i < n; ++i)
            {
                // The single path is scaled by 0.34 by hand, the same gain the block call applies
                // to every output.
                const float v = single.processSmoothedSquare() * 0.34f;
                // memcmp compares bit patterns, so even a difference in the sign of zero counts as
                // a mismatch.
                mismatches += std::memcmp(&v, &out[i], sizeof v) != 0;
            }
            // State is also compared after every block. A block that leaves counter, squareValue
            // or smoothed off then fails even if its outputs matched.
            mismatches += blocks.counter != single.counter || blocks.squareValue != single.squareValue
                          || std::memcmp(&blocks.smoothed, &single.smoothed, sizeof(float)) != 0;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ModuleLFOsx, SampleRatesBelow32000AreRaisedAndStateIsCleared)
{
    ModuleLFOsx lfo;
    lfo.setRate(6.5f);
    for (int i = 0; i < 100; ++i)
        lfo.processSmoothedSquare();
    // phase is set by hand so that its clearing can be seen. The ticks above leave counter,
    // squareValue and smoothed nonzero.
    lfo.phase = 0.3f;

    // 22050 is raised to 32000, and invSampleRate is recomputed from the raised rate.
    lfo.setSampleRate(22050.0f);
    EXPECT_EQ(lfo.sampleRate, 32000.0f);
    EXPECT_EQ(lfo.invSampleRate, 1.0f / 32000.0f);
    EXPECT_EQ(lfo.smoothed, 0.0f);
    EXPECT_EQ(lfo.squareValue, 0.0f);
    EXPECT_EQ(lfo.phase, 0.0f);
    EXPECT_EQ(lfo.counter, 0);
}

// ---------------------------------------------------------------- DelayB

TEST(DelayB, DelayZeroReturnsTheValueJustWritten)
{
    auto delay = std::make_unique<DelayB>();
    // With delay 0 the write comes before the read, so each call returns its own input.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(delay->process(0.25f * (float) i + 1.0f, 0), 0.25f * (float) i + 1.0f);
}

TEST(DelayB, ReturnsTheValueWrittenDelayStepsEarlierAcrossTheWrap)
{
    const int delays[] = { 1, 2262, 17378, 18915, DelayB::size - 1 };
    for (int d : delays)
    {
        SCOPED_TRACE(d);
        auto delay = std::make_unique<DelayB>();
        // Running 5000 samples beyond size + d makes every delay, including size - 1, read across
        // the end of the buffer.
        const int total = DelayB::size + d + 5000; // crosses the end of the buffer
        int zeros = 0, mismatches = 0;
        for (int i = 0; i < total; ++i)
        {
            // Inputs start at 1, so no written value can be mistaken for the cleared buffer.
            const float out = delay->process((float) (i + 1), d);
            if (i < d)
                zeros += out == 0.0f;
            else
                mismatches += out != (float) (i + 1 - d);
        }
        EXPECT_EQ(zeros, d) << "the first `delay` results are the cleared buffer";
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DelayB, ClearSilencesTheBufferAndKeepsTheIndices)
{
    auto delay = std::make_unique<DelayB>();
    for (int i = 0; i < 300; ++i)
        delay->process(1.0f, 100);
    const int write = delay->writeIndex;
    delay->clear();
    EXPECT_EQ(delay->writeIndex, write);
    // Before the clear, every slot 100 steps back held 1.0. After it, the first 100 reads land on
    // zeroed slots, not yet on the new 0.5 writes.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(delay->process(0.5f, 100), 0.0f);
}

// ---------------------------------------------------------------- BbdLine

TEST(BbdLine, IntegerDelaysReturnTheStoredSampleExactly)
{
    BbdLine line;
    // A sine plus a slow ramp gives every position its own value, so an off-by-one read fails.
    for (int i = 0; i < 5000; ++i) // past the end of the 4096-sample buffer
        line.write(std::sin(0.37f * (float) i) + 0.001f * (float) i);
    // Delay 1 is the newest sample (i = 4999), so delay d must return exactly the value written at
    // i = 5000 - d.
    for (int d = 1; d < 4000; d += 37)
        EXPECT_EQ(line.readCubic((float) d), std::sin(0.37f * (float) (5000 - d)) + 0.001f * (float) (5000 - d))
            << "delay " << d;
}

TEST(BbdLine, FractionalDelaysFollowAStraightLineExactly)
{
    // Cubic Hermite interpolation reproduces a ramp; the fraction moves from
    // the sample at int(delay) toward the older one. (Below 2 samples the
    // newer neighbour is the slot about to be overwritten; the ensemble never
    // reads there.)
    BbdLine line;
    for (int i = 0; i < 4200; ++i) // the newest sample, delay 1, holds 4.199
        line.write((float) i * 0.001f);
    const float delays[] = { 2.25f, 2.5f, 42.69f, 157.9f, 273.21f, 451.58f };
    // For example, delay 2.25 should give (4200 - 2.25) × 0.001 = 4.19775. 2e-5 allows for float
    // rounding of values near 4.
    for (float d : delays)
        EXPECT_NEAR(line.readCubic(d), (4200.0f - d) * 0.001f, 2e-5f) << "delay " << d;
}

// ---------------------------------------------------------------- BbdStage

TEST(BbdStage, SaturatorClipsAsymmetrically)
{
    // A fresh stage returns the shaped value itself on its first call.
    struct Case { float x; float shaped; float tolerance; };
    const Case cases[] = {
        { 2.0f, 1.0f, 0.0f },          // clipped at +1 exactly
        { -2.0f, -0.9761f, 0.0f },     // clipped at -0.9761 exactly, not -1
        { -1.0f, -0.9643176f, 2e-6f }, // the polynomial gives a smaller magnitude than -2.0
        { 1.0f, 1.0114631f, 2e-6f },
        { 0.0f, 0.005893178f, 1e-9f }, // the offset that the one-pole removes
    };
    for (const auto& c : cases)
    {
        BbdStage stage;
        // A new stage per case means the result is the shaped input before the one-pole has any
        // history.
        EXPECT_NEAR(stage.process(c.x), c.shaped, c.tolerance) << "x = " << c.x;
    }
}

TEST(BbdStage, SilenceSettlesToExactZeroWithoutDenormals)
{
    BbdStage stage;
    stage.r = 1.0f - 251.32742f / 44100.0f;
    for (int i = 0; i < 1000; ++i)
        stage.process(0.5f * std::sin(0.05f * (float) i));
    float last = 1.0f;
    // One second of silence after the sine; the stage must then give exact zeros, not a decaying
    // tail.
    for (int i = 0; i < 44100; ++i)
        last = stage.process(0.0f);
    EXPECT_EQ(last, 0.0f);
    EXPECT_EQ(stage.y1, 0.0f);
    EXPECT_FALSE(isDenormal(stage.x1));
}

// ---------------------------------------------------------------- DcBlocker

TEST(DcBlocker, RemovesDcAndPassesTheAudioBandAt40HzCorner)
{
    struct Case { double hz; double gainDb; double tolerance; };
    // The 5 Hz value follows a first-order high-pass at 40 Hz: 5 / sqrt(5² + 40²) = 0.124, about
    // -18.1 dB.
    const Case cases[] = {
        { 40.0, -3.0, 0.3 },
        { 1000.0, 0.0, 0.05 },
        { 5.0, -18.2, 1.0 },
    };
    for (const auto& c : cases)
    {
        DcBlocker dc;
        dc.r = 1.0f - 251.32742f / 44100.0f;
        EXPECT_NEAR(sineGainDb([&](float x) { return dc.process(x); }, c.hz, 44100.0, 4.0), c.gainDb, c.tolerance)
            << c.hz << " Hz";
    }

    DcBlocker dc;
    dc.r = 1.0f - 251.32742f / 44100.0f;
    float y = 1.0f;
    // A held 0.3 is pure DC, so after one second the output must be exactly 0.
    for (int i = 0; i < 44100; ++i)
        y = dc.process(0.3f);
    EXPECT_EQ(y, 0.0f) << "a constant input settles to exact zero";
}

// ---------------------------------------------------------------- FourPoleLowpass

struct LowpassCase
{
    float sampleRate;
    float cutoffAsked;
    double effectiveCutoff; // Hz after the 1% .. 45% limits
};

TEST(FourPoleLowpass, HalfGainAtDcAndThreeDbMoreDownAtTheLimitedCutoff)
{
    // At 44100 Hz the limits are 441 and 19845 Hz, so asking for 50000 or 100 Hz is measured at
    // those edges.
    const LowpassCase cases[] = {
        { 44100.0f, 2500.0f, 2500.0 },
        { 44100.0f, 8600.0f, 8600.0 },
        { 48000.0f, 6200.0f, 6200.0 },
        { 44100.0f, 50000.0f, 19845.0 }, // limited to 45% of the rate
        { 44100.0f, 100.0f, 441.0 },     // limited to 1% of the rate
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sampleRate << " Hz, cutoff " << c.cutoffAsked);
        FourPoleLowpass filter;
        filter.setSampleRate(c.sampleRate);
        filter.setCutoff(c.cutoffAsked, 0.0f);
        auto process = [&](float x) { return filter.processSample(x); };

        // Each measurement starts from a cleared filter, so the previous sine's state does not
        // carry into the next gain reading.
        filter.clear();
        // -6.02 dB is a gain of one half at 0 Hz. The corner then lies a further 3.01 dB down.
        EXPECT_NEAR(sineGainDb(process, 5.0, c.sampleRate, 4.0), -6.02, 0.05);
        filter.clear();
        EXPECT_NEAR(sineGainDb(process, c.effectiveCutoff, c.sampleRate), -6.02 - 3.01, 0.1);
        // The slope check runs only where 1.5 × cutoff is below Nyquist. It is skipped for 19845
        // Hz (29767 > 22050) but kept for 441 Hz.
        if (c.effectiveCutoff * 1.5 < c.sampleRate * 0.5)
        {
            // fourth order: about -24 dB per octave well above the corner
            filter.clear();
            EXPECT_LT(sineGainDb(process, c.effectiveCutoff * 1.5, c.sampleRate), -6.02 - 12.0);
        }
    }
}

TEST(FourPoleLowpass, NewFilterIsAtItsHighestCutoffFor44100Hz)
{
    FourPoleLowpass filter;
    // Without setSampleRate the limits are already 1% and 45% of 44100 Hz, and the cutoff sits at
    // the upper one, so 19845 Hz reads -9.03 dB.
    EXPECT_EQ(filter.minFrequency, 441.0f);
    EXPECT_EQ(filter.maxFrequency, 19845.0f);
    EXPECT_NEAR(sineGainDb([&](float x) { return filter.processSample(x); }, 19845.0, 44100.0), -9.03, 0.1);
}

TEST(FourPoleLowpass, ResonanceRaisesTheResponseNearTheCorner)
{
    FourPoleLowpass plain, resonant;
    plain.setSampleRate(44100.0f);
    resonant.setSampleRate(44100.0f);
    plain.setCutoff(6200.0f, 0.0f);
    resonant.setCutoff(6200.0f, 0.1f); // the ensemble's setting
    const double a = sineGainDb([&](float x) { return plain.processSample(x); }, 5000.0, 44100.0);
    const double b = sineGainDb([&](float x) { return resonant.processSample(x); }, 5000.0, 44100.0);
    // Only the resonance differs between the two filters. A rise of more than 1 dB at 5000 Hz,
    // just below the 6200 Hz corner, must come from it.
    EXPECT_GT(b, a + 1.0);
    EXPECT_NEAR(sineGainDb([&](float x) { return resonant.processSample(x); }, 5.0, 44100.0, 4.0), -6.02, 0.05)
        << "resonance leaves the gain at 0 Hz";
}
