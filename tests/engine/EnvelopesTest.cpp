// ExpEnvelope stage timing, release to exactly zero, retrigger,
// onset delay; KeyRamp rise, hold and release.

#include <gtest/gtest.h>

#include <cmath>

#include "ExpEnvelope.h"
#include "KeyRamp.h"
#include "VoiceTestSupport.h"

namespace
{
// Builds a 44.1 kHz envelope with the given times and curve ratios. Callers pass (double)0.001f,
// which is the float value widened to double and not the double 0.001, so the stored ratio matches
// what KeyLanesTest gives its keys.
ExpEnvelope keyStyleEnvelope(float attack, double attackRatio, float release, double releaseRatio)
{
    ExpEnvelope e;
    e.setSampleRate(44100.0f);
    e.setAttackTime(attack);
    e.setAttackRatio(attackRatio);
    e.setReleaseTime(release);
    e.setReleaseRatio(releaseRatio);
    return e;
}
} // namespace

TEST(ExpEnvelope, ANewEnvelopeHasTheSpecifiedValues)
{
    ExpEnvelope e;
    // The fields are public, so the test pins every default directly. A new envelope is idle
    // (state 0), so process returns 0 without moving.
    EXPECT_EQ(e.sampleRate, 44100.0f);
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.coef, 1.0);
    EXPECT_EQ(e.output, 0.0);
    EXPECT_EQ(e.peak, 1.0);
    EXPECT_EQ(e.attackTime, 0.01f);
    EXPECT_EQ(e.releaseTime, 0.2f);
    EXPECT_EQ(e.base, 0.0001f);
    EXPECT_EQ(e.attackRatio, 0.9);
    EXPECT_EQ(e.releaseRatio, 0.001);
    EXPECT_EQ(e.onsetDelayMs, 41);
    EXPECT_FALSE(e.onsetDelayOn);
    EXPECT_FALSE(e.releaseAfterPeak);
    EXPECT_EQ(e.process(), 0.0f);
}

TEST(ExpEnvelope, AttackOf25msReachesThePeakWithin1103SamplesAndHolds)
{
    // 25 ms at 44100 Hz is 1102.5 samples. The release test shows the count is rounded to nearest,
    // giving 1103.
    ExpEnvelope e = keyStyleEnvelope(0.025f, (double)0.001f, 0.2f, 0.5);
    e.startAttack();
    EXPECT_EQ(e.segmentSamples, 1103);
    // startAttack already takes the first step, so the output is above zero before any call to
    // process.
    EXPECT_GT(e.output, 0.0); // one step above zero at once
    int reached = -1;
    for (int call = 1; call <= 1103; ++call)
    {
        const float v = e.process();
        if (v >= 1.0f && reached < 0)
            reached = call;
    }
    // reached holds the first call whose output is at least 1.0. It must be call 1102 or 1103, so
    // the peak is not reached early.
    ASSERT_GE(reached, 1102) << "the attack must take its whole 25 ms";
    EXPECT_LE(reached, 1103);
    // Without releaseAfterPeak, the envelope stays in state 1 at exactly 1.0 until release is
    // called.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(e.process(), 1.0f);
    EXPECT_EQ(e.getState(), 1);
}

TEST(ExpEnvelope, AttackCurveIsConcaveForSmallRatios)
{
    ExpEnvelope e = keyStyleEnvelope(0.025f, (double)0.001f, 0.2f, 0.5);
    e.startAttack();
    float half = 0.0f;
    // 551 calls is half of the 1103-sample attack, rounded down.
    for (int i = 0; i < 551; ++i)
        half = e.process();
    // Halfway through a strongly curved attack the level is already far above 1/2.
    EXPECT_GT(half, 0.85f);
    EXPECT_LT(half, 1.0f);
}

TEST(ExpEnvelope, ReleaseReachesExactlyZeroWithinItsSegmentAndGoesIdle)
{
    // The ratios run from a steep curve (0.001) to a nearly straight one (2.0), and every one must
    // land on exactly zero.
    for (double ratio : {0.001, 0.5, 1.0, 2.0})
    {
        SCOPED_TRACE(ratio);
        // A 1 ms attack is about 44 samples, so 200 calls leave the output at its peak of 1.0
        // before the release starts.
        ExpEnvelope e = keyStyleEnvelope(0.001f, 1.0, 0.3f, ratio);
        e.startAttack();
        for (int i = 0; i < 200; ++i)
            e.process();
        ASSERT_EQ(e.output, 1.0);
        e.release();
        const int n = e.segmentSamples;
        // 0.3 s at 44100 Hz is 13230 samples; adding 0.5 before the truncating cast rounds to
        // nearest.
        EXPECT_EQ(n, (int)(0.3 * 44100.0 + 0.5));
        int calls = 0;
        // The cap of n + 10 calls keeps the loop finite if the state never reaches 0. The checks
        // below then allow one sample either side of n.
        while (e.getState() != 0 && calls < n + 10)
        {
            const float v = e.process();
            ++calls;
            ASSERT_FALSE(voicetest::isDenormal(v));
            ASSERT_FALSE(voicetest::isDenormal(e.output));
            ASSERT_GE(v, 0.0f);
        }
        EXPECT_LE(calls, n + 1);
        EXPECT_GE(calls, n - 1);
        // On going idle, the envelope sets output to +0.0 (signbit checked below), coef to 1.0 and
        // segmentSamples to 0. Output and coef then match a new envelope.
        EXPECT_EQ(e.output, 0.0);
        EXPECT_EQ(e.coef, 1.0);
        EXPECT_EQ(e.segmentSamples, 0);
        EXPECT_EQ(e.process(), 0.0f);
        EXPECT_FALSE(std::signbit(e.output));
    }
}

TEST(ExpEnvelope, ReleaseTakesItsTimeMeasuredInMilliseconds)
{
    ExpEnvelope e = keyStyleEnvelope(0.001f, 1.0, 0.12f, 0.5);
    e.startAttack();
    for (int i = 0; i < 100; ++i)
        e.process();
    e.release();
    int calls = 0;
    while (e.getState() != 0)
    {
        e.process();
        ++calls;
    }
    // 0.12 s is 5292 samples, which is 120.0 ms. The 0.05 ms tolerance is about two samples at
    // 44.1 samples per ms.
    EXPECT_NEAR(calls * 1000.0 / 44100.0, 120.0, 0.05);
}

TEST(ExpEnvelope, RetriggerDuringReleaseClimbsFromThePresentLevel)
{
    // The 25 ms attack peaks well within 2000 calls. The 0.5 s release spans 22050 samples, so
    // after 8000 calls the level is partway down.
    ExpEnvelope e = keyStyleEnvelope(0.025f, (double)0.001f, 0.5f, 0.5);
    e.startAttack();
    for (int i = 0; i < 2000; ++i)
        e.process();
    e.release();
    for (int i = 0; i < 8000; ++i)
        e.process();
    const double level = e.output;
    ASSERT_GT(level, 0.05);
    ASSERT_LT(level, 0.9);
    e.retrigger();
    // retrigger keeps the present output and enters state 3 instead of restarting the attack from
    // zero.
    EXPECT_EQ(e.getState(), 3);
    EXPECT_EQ(e.output, level);
    const float first = e.process();
    EXPECT_GT(first, (float)level);
    EXPECT_LT(first, 1.0f);
    // It follows the attack curve: the same step as a fresh attack at that level.
    EXPECT_FLOAT_EQ(first, (float)(e.coef * level + e.base));
    int calls = 1;
    while (e.process() < 1.0f)
        ++calls;
    // Starting partway up, the climb to 1.0 must finish in fewer calls than a whole 1103-sample
    // attack.
    EXPECT_LT(calls, 1103);
}

TEST(ExpEnvelope, OnsetDelayHoldsTheFirstStepFor1807Calls)
{
    ExpEnvelope e = keyStyleEnvelope(0.05f, 1.0, 0.1f, 1.0);
    e.onsetDelayOn = true;
    e.startAttack();
    // onsetDelayMs defaults to 41, and 41 ms at 44100 Hz is 1808.1 samples, matching the counter
    // of 1808. The first step is repeated for 1807 calls, and the output moves on the 1808th.
    EXPECT_EQ(e.onsetDelayCounter, 1808);
    const float firstStep = (float)e.output;
    for (int call = 1; call <= 1807; ++call)
        ASSERT_EQ(e.process(), firstStep) << "call " << call;
    EXPECT_GT(e.process(), firstStep);
}

TEST(ExpEnvelope, ReleaseAfterPeakStartsTheReleaseAtOnce)
{
    // A 2 ms attack is 88.2 samples. With releaseAfterPeak, state 2 begins on the call that
    // reaches 1.0, so the next call already falls.
    ExpEnvelope e = keyStyleEnvelope(0.002f, 1.0, 0.05f, 1.0);
    e.releaseAfterPeak = true;
    e.startAttack();
    int calls = 0;
    while (e.getState() == 1)
    {
        e.process();
        ++calls;
    }
    EXPECT_EQ(e.getState(), 2);
    EXPECT_EQ(e.output, 1.0);
    EXPECT_NEAR(calls, 88, 2);
    EXPECT_LT(e.process(), 1.0f);
}

TEST(ExpEnvelope, ReleaseOfAnIdleEnvelopeEndsAtTheNextCall)
{
    ExpEnvelope e;
    // An idle envelope already at 0 goes to state 2 and then becomes idle on the first call,
    // returning 0.
    e.release();
    EXPECT_EQ(e.getState(), 2);
    EXPECT_EQ(e.process(), 0.0f);
    EXPECT_EQ(e.getState(), 0);
}

TEST(ExpEnvelope, TimeSettersGuardTheirValues)
{
    ExpEnvelope e;
    // A negative attack time becomes 0.001 while 0 is kept as is. A release time of 0 or below
    // becomes 0.01.
    e.setAttackTime(-1.0f);
    EXPECT_EQ(e.attackTime, 0.001f);
    e.setAttackTime(0.0f);
    EXPECT_EQ(e.attackTime, 0.0f);
    e.setReleaseTime(0.0f);
    EXPECT_EQ(e.releaseTime, 0.01f);
    e.setReleaseTime(-2.0f);
    EXPECT_EQ(e.releaseTime, 0.01f);
    // A time shorter than a sample gives a one-sample segment.
    e.setAttackTime(0.0f);
    e.startAttack();
    EXPECT_EQ(e.segmentSamples, 1);
    EXPECT_EQ(e.process(), 1.0f);
}

TEST(KeyRamp, WithTheCeilingAt1ItRisesLinearlyIn41msAndHolds)
{
    KeyRamp g;
    // The step is the reciprocal of 0.041 * 44100 (about 1808 samples), so the level rises from 0
    // to 1 in about 41 ms.
    g.attackStep = 1.0f / (0.041f * 44100.0f);
    g.start();
    int calls = 0;
    float previous = 0.0f;
    while (g.state == 1)
    {
        const float v = g.process(1.0f);
        ++calls;
        // The call that ends the rise is excluded, because its step need not be a whole
        // attackStep.
        if (g.state == 1)
            ASSERT_NEAR(v - previous, g.attackStep, 1e-6f);
        previous = v;
    }
    EXPECT_NEAR(calls * 1000.0 / 44100.0, 41.0, 0.05);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(g.process(1.0f), 1.0f);
}

TEST(KeyRamp, HoldingItFollowsTheCeilingCappedAt1)
{
    KeyRamp g;
    g.attackStep = 0.01f;
    g.start();
    while (g.state == 1)
        g.process(0.3f);
    // Once the rise ends, the level follows whatever ceiling each call passes, up to 1.0, so 1.4
    // gives 1.0.
    EXPECT_EQ(g.process(0.3f), 0.3f);
    EXPECT_EQ(g.process(0.6f), 0.6f);
    EXPECT_EQ(g.process(1.4f), 1.0f);
}

TEST(KeyRamp, ReleasedWhileRisingItFallsFromWhereItIs)
{
    KeyRamp g;
    // 300 steps of 0.001 reach about 0.3. Falling by 0.002 per call then takes about 0.3 / 0.002 =
    // 150 calls.
    g.attackStep = 0.001f;
    g.releaseStep = 0.002f;
    g.start();
    for (int i = 0; i < 300; ++i)
        g.process(1.0f);
    const float level = g.level;
    g.release();
    EXPECT_NEAR(g.process(1.0f), level - 0.002f, 1e-6f);
    int calls = 1;
    while (g.state != 0)
    {
        g.process(1.0f);
        ++calls;
    }
    EXPECT_NEAR(calls, 150, 1);
    EXPECT_LE(g.level, 0.0f); // may sit just below 0 for this one sample
    // The call after the state turns idle sets the level to exactly 0.
    EXPECT_EQ(g.process(1.0f), 0.0f);
    EXPECT_EQ(g.level, 0.0f);
}

TEST(KeyRamp, AStartWhileFallingRisesFromThePresentLevel)
{
    KeyRamp g;
    g.attackStep = 0.01f;
    g.releaseStep = 0.01f;
    g.start();
    // With a step of 0.01, the level reaches the ceiling of 1.0 after about 100 of the 200 calls.
    // Thirty release steps then bring it to about 0.7, which is where the new start climbs from.
    for (int i = 0; i < 200; ++i)
        g.process(1.0f);
    g.release();
    for (int i = 0; i < 30; ++i)
        g.process(1.0f);
    const float level = g.level;
    g.start();
    EXPECT_NEAR(g.process(1.0f), level + 0.01f, 1e-6f);
}
