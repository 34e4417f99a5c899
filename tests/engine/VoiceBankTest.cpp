// The voice bank. Pitch is measured on rendered audio;
// the batched render is compared bit for bit with the single loop in
// VoiceBankReference.h.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Tuning.h"
#include "VoiceBank.h"
#include "VoiceBankReference.h"
#include "VoiceTestSupport.h"

namespace
{
constexpr double rate = 44100.0;

// Prepares at the given rate and tunes to 0.0 once; tests that render through render() retune
// every sample, so this start value matters only where renderSample is called directly.
std::unique_ptr<VoiceBank> makeBank(double sampleRate = rate)
{
    auto bank = std::make_unique<VoiceBank>();
    bank->prepare(sampleRate);
    bank->updateTuning(0.0, sampleRate); // as the engine's constructor does
    return bank;
}

/** Only the strings, one register: a steady tone for pitch measurements. */
void stringsOnly(VoiceBank& bank, bool eightFoot, bool sixteenFoot)
{
    // A steady single-register strings tone: brass off, no crescendo, and transposeUp so the 8'
    // register sounds at formulaHz and the 16' an octave below it.
    bank.strings8On = eightFoot;
    bank.strings16On = sixteenFoot;
    bank.brassOn = false;
    bank.stringsVolume = 0.4f;
    bank.setStringsCrescendo(0.0f);
    bank.setStringsSustain(0.3f);
    bank.transposeUp = true;
}

std::vector<float> render(VoiceBank& bank, double tune, int samples)
{
    std::vector<float> out(samples);
    for (float& y : out)
    {
        // Retuning each sample keeps the master increments at `tune`; without it they would stay
        // at makeBank's tune 0.0.
        bank.updateTuning(tune, rate); // the engine retunes every sample
        y = bank.renderSample();
    }
    return out;
}

/** The tuning formula for the 8' voice (transpose 1). */
double formulaHz(int note, double tune, double noteCents = 0.0)
{
    // Integer division gives the octave: note 69 has pitch class 9 and 69/12 = 5, so 2^(5-1) = 16
    // times the base frequency, times the master factor (4*tune - 2.02 semitones) and the note's
    // own cents.
    return baseFrequencies[note % 12] * std::ldexp(1.0, note / 12 - 1)
           * std::pow(1.0594630943593, 4.0 * tune - 2.02) * std::pow(1.0594630943593, noteCents * 0.01);
}

double measuredCents(VoiceBank& bank, int note, double tune, double expectedHz)
{
    // Holds the note for 1.5 s; the measurement skips the first 0.3 s so the attack does not bias
    // the zero crossings, and the callers accept ±1 cent.
    bank.noteOn(note);
    const std::vector<float> out = render(bank, tune, (int)(1.5 * rate));
    const double hz = voicetest::measureFrequency(out, rate, expectedHz, 0.3);
    return voicetest::cents(hz, expectedHz);
}

// Compares bit patterns rather than values, so +0 against -0 fails and identical NaNs pass, as a
// bit-exact check needs.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(VoiceBank, PrepareSetsTheRateDependentValues)
{
    auto bank = makeBank(48000.0);
    EXPECT_EQ(bank->sampleRate, 48000.0f);
    // At 48 kHz the fade step is 1/4800, a 0.1 s ramp.
    EXPECT_EQ(bank->brassFade.step, 1.0f / 4800.0f);
    EXPECT_EQ(bank->filterEnvSmoothing, 11.938061f / 48000.0f);
    EXPECT_NEAR(bank->stringsHighpass.damping, 0.7798547608172901, 1e-15);
    EXPECT_NEAR(bank->stringsHighpass.gain, 0.8830938573092274, 1e-15);
    EXPECT_EQ(bank->stringsHighpass.f, 50.0 / 48000.0 * 6.22);
    EXPECT_EQ(bank->keyEnvelope[10].attackTime, 0.025f);
    EXPECT_EQ(bank->keyEnvelope[10].attackRatio, (double)0.001f);
    EXPECT_EQ(bank->keyEnvelope[10].releaseRatio, 0.5);
    EXPECT_TRUE(bank->filterEnvelope.releaseAfterPeak);
    EXPECT_EQ(bank->stringGate[0].sampleRate, 48000.0f);
    // The smoother covers 99.9 % of a step in 43 ms.
    const float coef = bank->stringSmoother[5].coef;
    EXPECT_NEAR(std::pow(1.0 - coef, 0.043 * 48000.0), 0.001, 1e-5);
    for (int key = 0; key < 61; ++key)
    {
        // Every key owns all three oscillators: 8' reads table B at tone shift 1, while 16' and
        // brass read table A at tone shift 0.5.
        ASSERT_NE(bank->strings8Osc[key], nullptr);
        EXPECT_EQ(bank->strings8Osc[key]->table, &bank->wavetableB[0][0]);
        EXPECT_EQ(bank->strings16Osc[key]->table, &bank->wavetableA[0][0]);
        EXPECT_EQ(bank->brassOsc[key]->table, &bank->wavetableA[0][0]);
        EXPECT_EQ(bank->strings8Osc[key]->toneShift, 1.0f);
        EXPECT_EQ(bank->strings16Osc[key]->toneShift, 0.5f);
        EXPECT_EQ(bank->brassOsc[key]->toneShift, 0.5f);
    }
    // The tone filter is a 20 Hz notch until the first range setting.
    Biquad notch;
    computeBiquadCoefficients(notch, BiquadType::notch, 20.0, 48000.0, 1.0, 0.0, false);
    // Comparing b0 and a1 with a freshly designed 20 Hz notch at the same rate pins the filter's
    // initial design.
    EXPECT_EQ(bank->brassToneFilter.b0, notch.b0);
    EXPECT_EQ(bank->brassToneFilter.a1, notch.a1);
}

TEST(VoiceBank, Note69At8FootSoundsAt439Point33Hz)
{
    auto bank = makeBank();
    stringsOnly(*bank, true, false);
    // 439.33 Hz is the formula's value at tune 0.5; the measured pitch must land within one cent
    // of it.
    const double expected = formulaHz(69, 0.5);
    EXPECT_NEAR(expected, 439.33, 0.005);
    EXPECT_NEAR(measuredCents(*bank, 69, 0.5, expected), 0.0, 1.0);
}

TEST(VoiceBank, RenderedPitchFollowsTheTuningFormulaAcrossTheKeyboard)
{
    for (int note : {48, 55, 61, 66, 72, 83, 90, 96})
    {
        SCOPED_TRACE(note);
        auto bank = makeBank();
        stringsOnly(*bank, true, false);
        // Tune 0.3 puts the master factor at -0.82 semitones (4*0.3 - 2.02), away from the centre,
        // checked on notes from 48 to 96.
        const double tune = 0.3;
        EXPECT_NEAR(measuredCents(*bank, note, tune, formulaHz(note, tune)), 0.0, 1.0);
    }
}

TEST(VoiceBank, SixteenFootAndTransposeDownSoundAnOctaveLower)
{
    {
        auto bank = makeBank();
        stringsOnly(*bank, false, true);
        // First the 16' register alone, then the 8' with transposeUp false: each halves the
        // frequency.
        EXPECT_NEAR(measuredCents(*bank, 69, 0.5, formulaHz(69, 0.5) / 2.0), 0.0, 1.0);
    }
    {
        auto bank = makeBank();
        stringsOnly(*bank, true, false);
        bank->transposeUp = false;
        EXPECT_NEAR(measuredCents(*bank, 69, 0.5, formulaHz(69, 0.5) / 2.0), 0.0, 1.0);
    }
}

TEST(VoiceBank, BrassSoundsAtTheSixteenFootPitch)
{
    auto bank = makeBank();
    bank->brassOn = true;
    bank->brassVolume = 0.89f;
    bank->resonance = 0.0f;
    bank->setBrassVcfType(0);
    bank->setBrassFilterRange(1.0f);
    bank->setStringsSustain(0.3f);
    bank->transposeUp = true;
    bank->noteOn(69);
    std::vector<float> out((int)(1.5 * rate));
    for (float& y : out)
    {
        bank->updateTuning(0.5, rate);
        bank->renderSample();
        // Brass is read from brassOutput, since renderSample returns the strings path; its pitch
        // is the 16' one.
        y = bank->brassOutput;
    }
    const double expected = formulaHz(69, 0.5) / 2.0;
    EXPECT_NEAR(voicetest::cents(voicetest::measureFrequency(out, rate, expected, 0.3), expected), 0.0, 1.0);
}

TEST(VoiceBank, A55CentNoteTuningMovesOnlyItsPitchClass)
{
    const double cents = 55.0;
    // 57, 69 and 81 are all pitch class 9 and get the 55 cents; 60, 68 and 70 are not and stay on
    // the plain formula.
    for (int note : {57, 69, 81})
    {
        SCOPED_TRACE(note);
        auto bank = makeBank();
        stringsOnly(*bank, true, false);
        bank->setNoteTuning(cents, 9); // A
        EXPECT_NEAR(measuredCents(*bank, note, 0.5, formulaHz(note, 0.5, cents)), 0.0, 1.0);
    }
    for (int note : {60, 68, 70})
    {
        SCOPED_TRACE(note);
        auto bank = makeBank();
        stringsOnly(*bank, true, false);
        bank->setNoteTuning(cents, 9);
        EXPECT_NEAR(measuredCents(*bank, note, 0.5, formulaHz(note, 0.5)), 0.0, 1.0);
    }
}

TEST(VoiceBank, ReleasedNotesDecayToExactlyZeroWithNoDenormalsInTheEnvelopes)
{
    auto bank = makeBank();
    bank->strings8On = bank->strings16On = bank->brassOn = true;
    bank->brassVolume = 0.5f;
    bank->setBrassVcfType(1);
    bank->setBrassFilterDecay(0.2f);
    bank->setStringsCrescendo(0.0f);
    bank->setStringsSustain(0.1f);
    for (int note : {60, 64, 67})
        bank->noteOn(note);
    render(*bank, 0.5, (int)(0.3 * rate));
    for (int note : {60, 64, 67})
        bank->noteOff(note);
    const std::vector<float> tail = render(*bank, 0.5, (int)(1.5 * rate));
    for (int key = 0; key < 61; ++key)
    {
        SCOPED_TRACE(key);
        // After 1.5 s of release every key's envelope and gate must be back in state 0 with
        // outputs exactly 0, not a decaying remainder.
        EXPECT_EQ(bank->keyEnvelope[key].state, 0);
        EXPECT_EQ(bank->keyEnvelope[key].output, 0.0);
        EXPECT_EQ(bank->stringGate[key].state, 0);
        EXPECT_EQ(bank->stringGate[key].level, 0.0f);
        EXPECT_FALSE(voicetest::isDenormal(bank->keyEnvelope[key].output));
    }
    EXPECT_EQ(bank->filterEnvelope.state, 0);
    EXPECT_EQ(bank->filterEnvelope.output, 0.0);
    // The release took about the sustain time (0.1 * 5.5 * 0.01 + 0.12 s).
    const int releaseSamples = (int)((0.1f * 5.5f * 0.1f * 0.1f + 0.12f) * rate);
    double lateLevel = 0.0;
    for (size_t i = releaseSamples + 4410; i < tail.size(); ++i)
        lateLevel = std::max(lateLevel, (double)std::fabs(tail[i]));
    EXPECT_LT(lateLevel, 1e-3);
}

TEST(VoiceBank, NotesOutsideTheRangeAreClampedOntoTheEndKeys)
{
    auto bank = makeBank();
    // Note 20 lands on key 0 (note 36), octave factor 2^(36/12 - 1) = 4; note 120 lands on key 60
    // (note 96), 2^(8 - 1) = 128.
    bank->noteOn(20);
    EXPECT_EQ(bank->stringGate[0].state, 1);
    EXPECT_EQ(bank->semitone[0], 0);
    EXPECT_EQ(bank->octaveFactor[0], 4.0);
    EXPECT_EQ(bank->strings8Osc[0]->noteColumn, 36);
    bank->noteOn(120);
    EXPECT_EQ(bank->stringGate[60].state, 1);
    EXPECT_EQ(bank->octaveFactor[60], 128.0);
    EXPECT_EQ(bank->brassOsc[60]->noteColumn, 96);
    for (int key = 1; key < 60; ++key)
        EXPECT_EQ(bank->stringGate[key].state, 0);
    // noteOff clamps the same way: key 0 enters release (state 3) and one of the two held keys
    // remains.
    bank->noteOff(-5);
    EXPECT_EQ(bank->stringGate[0].state, 3);
    EXPECT_EQ(bank->heldKeys, 1);
}

TEST(VoiceBank, PhrasesStartOnlyWithNoOtherKeyHeld)
{
    auto bank = makeBank();
    bank->setStringsCrescendo(0.5f);
    bank->noteOn(60);
    EXPECT_TRUE(bank->newPhrase);
    EXPECT_EQ(bank->filterEnvelope.state, 1);
    // The first key of a phrase starts the filter envelope (state 1) and resets the crescendo to
    // 0.01.
    EXPECT_EQ(bank->crescendoLevel, 0.01f);
    render(*bank, 0.5, 1000);
    const double filterLevel = bank->filterEnvelope.output;
    bank->noteOn(64);
    EXPECT_FALSE(bank->newPhrase);
    // A second held key neither starts a new phrase nor restarts the filter envelope.
    EXPECT_EQ(bank->filterEnvelope.output, filterLevel); // not restarted
    bank->noteOff(60);
    EXPECT_EQ(bank->heldKeys, 1);
    bank->noteOff(64);
    EXPECT_EQ(bank->heldKeys, 0);
    EXPECT_FALSE(bank->newPhrase);
    // Releasing the last held key sends the filter envelope into release (state 2) with a 25 ms
    // release time.
    EXPECT_EQ(bank->filterEnvelope.state, 2);
    EXPECT_EQ(bank->filterEnvelope.releaseTime, 0.025f);
}

TEST(VoiceBank, HeldKeysSaturateAt60AndAt0)
{
    auto bank = makeBank();
    for (int note = 36; note <= 96; ++note)
        bank->noteOn(note);
    // 61 note-ons, but the count stops at 60, so 60 note-offs already bring it to 0 and end the
    // phrase.
    EXPECT_EQ(bank->heldKeys, 60);
    for (int note = 36; note < 96; ++note)
        bank->noteOff(note);
    EXPECT_EQ(bank->heldKeys, 0); // the last-but-one release ends the phrase
    EXPECT_EQ(bank->filterEnvelope.state, 2);
    bank->noteOff(96);
    // Further note-offs, including one for a key not held, keep the count at 0.
    bank->noteOff(50);
    EXPECT_EQ(bank->heldKeys, 0);
}

TEST(VoiceBank, RepeatedLastKeyContinuesItsBrassEnvelopeOnlyWithSustainAbove001)
{
    auto bank = makeBank();
    bank->setStringsSustain(0.5f);
    bank->noteOn(60);
    render(*bank, 0.5, 3000);
    bank->noteOff(60);
    render(*bank, 0.5, 2000);
    // Key 24 is note 60 (60 - 36); after 2000 samples of release its envelope is still above 0.
    const double level = bank->keyEnvelope[24].output;
    ASSERT_GT(level, 0.0);
    bank->noteOn(60);
    // With sustain 0.5 the retriggered key continues in state 3 from its current level.
    EXPECT_EQ(bank->keyEnvelope[24].state, 3);
    EXPECT_EQ(bank->keyEnvelope[24].output, level);

    auto other = makeBank();
    other->setStringsSustain(0.01f);
    other->noteOn(60);
    render(*other, 0.5, 3000);
    other->noteOff(60);
    render(*other, 0.5, 200);
    other->noteOn(60);
    // With sustain 0.01 it restarts in attack (state 1) from its base level instead.
    EXPECT_EQ(other->keyEnvelope[24].state, 1);
    EXPECT_EQ(other->keyEnvelope[24].output, (double)other->keyEnvelope[24].base);
}

// The threshold 0.01 lies between the Strings Length Sustain values 1 (1/127 =
// 0.0079) and 2 (2/127 = 0.0157), the values the engine hands over: a repeated
// last key continues its brass envelope from 2 on and restarts below.
TEST(VoiceBank, TheRepeatedKeyContinuesFromSustainValueTwoAndRestartsAtOne)
{
    // Value 1 (0.0079) restarts in state 1; value 2 (0.0157) continues in state 3.
    const struct { int value; int state; } cases[] = { { 1, 1 }, { 2, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto bank = makeBank();
        bank->setStringsSustain((float) c.value / 127.0f);
        bank->noteOn(60);
        render(*bank, 0.5, 3000);
        bank->noteOff(60);
        render(*bank, 0.5, 200);
        const double level = bank->keyEnvelope[24].output;
        ASSERT_GT(level, 0.0);
        bank->noteOn(60);
        EXPECT_EQ(bank->keyEnvelope[24].state, c.state);
        if (c.state == 3)
            EXPECT_EQ(bank->keyEnvelope[24].output, level);
        else
            EXPECT_EQ(bank->keyEnvelope[24].output, (double) bank->keyEnvelope[24].base);
    }
}

TEST(VoiceBank, SectionsFadeInAndOutOverATenthOfASecond)
{
    auto bank = makeBank();
    bank->brassOn = true;
    int samples = 0;
    // The 10000-sample cap ends the loop if the level never arrives; 4410 samples is 0.1 s at 44.1
    // kHz, with ±2 allowed for float rounding of the steps.
    while (bank->brassFade.level < 1.0f && samples < 10000)
    {
        bank->renderSample();
        ++samples;
    }
    EXPECT_NEAR(samples, 4410, 2);
    bank->brassOn = false;
    samples = 0;
    while (bank->brassFade.level > 0.0f && samples < 10000)
    {
        bank->renderSample();
        ++samples;
    }
    EXPECT_NEAR(samples, 4410, 2);
    // Once the fade is at 0 the brass output is exactly 0.
    EXPECT_EQ(bank->brassOutput, 0.0f);
}

TEST(VoiceBank, SustainModOffGivesA140msReleaseWithBrassAndStringsOn)
{
    auto bank = makeBank();
    bank->sustainModOff = true;
    bank->brassOn = true;
    bank->strings8On = true;
    bank->setStringsSustain(1.0f);
    // With brass and strings on, sustainModOff gives a 0.14 s release to both gate (step 1/6174)
    // and envelope despite sustain 1.0; with brass off the same sustain gives 5.62 s.
    EXPECT_EQ(bank->stringGate[7].releaseStep, 1.0f / (44100.0f * 0.14f));
    EXPECT_EQ(bank->keyEnvelope[7].releaseTime, 0.14f);
    bank->brassOn = false;
    bank->setStringsSustain(1.0f);
    EXPECT_NEAR(bank->keyEnvelope[7].releaseTime, 5.62f, 1e-5f);
}

TEST(VoiceBank, FilterTypeAHoldsTheFilterEnvelopeFor41ms)
{
    auto bank = makeBank();
    bank->brassOn = true;
    // The filter envelope only advances while the brass fade is above 0, so the fade is forced to
    // 1 from the first sample.
    bank->brassFade.level = 1.0f;
    bank->setBrassVcfType(1);
    bank->noteOn(60);
    const float first = (float)bank->filterEnvelope.output;
    // Type 1 holds the envelope output for 1807 samples, about 41 ms at 44.1 kHz, and it rises on
    // the next; type 0 rises on the very first sample.
    for (int n = 1; n <= 1807; ++n)
    {
        bank->renderSample();
        ASSERT_EQ((float)bank->filterEnvelope.output, first) << n;
    }
    bank->renderSample();
    EXPECT_GT((float)bank->filterEnvelope.output, first);

    auto typeB = makeBank();
    typeB->brassOn = true;
    typeB->brassFade.level = 1.0f;
    typeB->setBrassVcfType(0);
    typeB->noteOn(60);
    const double start = typeB->filterEnvelope.output;
    typeB->renderSample();
    EXPECT_GT(typeB->filterEnvelope.output, start);
}

TEST(VoiceBank, ParameterOperationsFollowThePart)
{
    auto bank = makeBank();
    bank->setBrassVcfType(1);
    bank->setBrassFilterAttack(0.5f);
    // Attack 0.5 gives (0.5*93*0.5 + 46) ms = 69.25 ms, and an envelope amount of 5.5 - 1.85 =
    // 3.65.
    EXPECT_EQ(bank->filterEnvelope.attackTime, (0.5f * 93.0f * 0.5f + 46.0f) * 0.001f);
    EXPECT_EQ(bank->filterEnvAmount, 5.5f - 0.5f * 3.7f);
    bank->setBrassFilterDecay(1.0f);
    EXPECT_NEAR(bank->filterEnvelope.releaseTime, 2.711f, 1e-6f);
    bank->setBrassFilterRange(0.5f);
    // Range 0.5 gives cutoffBaseA = 0.1065 + 0.546 = 0.6525; the shelf frequency is derived from
    // it and the rate.
    EXPECT_EQ(bank->cutoffBaseA, 0.5f * 0.426f * 0.5f + 0.546f);
    EXPECT_EQ(bank->shelfFrequencyA, bank->cutoffBaseA * 44100.0f * 0.9f / 3.14159f);
    EXPECT_EQ(bank->filterEnvelope.attackRatio, 1.0);
    EXPECT_TRUE(bank->filterEnvelope.onsetDelayOn);
    // Switching to type 0 resets the filter envelope's ratios, onset delay and amount.
    bank->setBrassVcfType(0);
    EXPECT_EQ(bank->filterEnvelope.attackRatio, (double)0.01f);
    EXPECT_EQ(bank->filterEnvelope.releaseRatio, 2.0);
    EXPECT_FALSE(bank->filterEnvelope.onsetDelayOn);
    EXPECT_EQ(bank->filterEnvAmount, 0.4f);
    // Type 0's cutoff offset from range 0.5 is 0.17 + 0.16 = 0.33.
    EXPECT_EQ(bank->cutoffOffsetB, 0.5f * 0.34f + 0.16f);
    EXPECT_NEAR(bank->filterEnvelope.attackTime, (0.03125f * 5000.0f + 2.0f) * 0.001f, 1e-7f);
    bank->setStringsCrescendo(1.0f);
    // Crescendo 1.0 gives 2.514 s, a per-sample step of 1/(2.514*44100); the gates' attack step
    // stays at 41 ms.
    EXPECT_EQ(bank->crescendoTime, 2.514f);
    EXPECT_EQ(bank->crescendoStep, 1.0f / (2.514f * 44100.0f));
    EXPECT_EQ(bank->stringGate[3].attackStep, 1.0f / (44100.0f * 0.041f));
}

TEST(VoiceBank, BatchedRenderEqualsThePartsSingleLoopBitForBit)
{
    auto fast = makeBank();
    auto reference = makeBank();
    // Every setup step and event goes through both banks so they hold identical state; only the
    // render path differs.
    auto both = [&](auto&& action) {
        action(*fast);
        action(*reference);
    };
    both([](VoiceBank& v) {
        v.setBrassVcfType(1);
        v.setBrassFilterAttack(0.3f);
        v.setBrassFilterDecay(0.4f);
        v.setBrassFilterRange(0.6f);
        v.resonance = 0.5f;
        v.brassVolume = 0.7f;
        v.brassOn = v.strings16On = v.strings8On = true;
        v.stringsVolume = 0.2f;
        v.setStringsCrescendo(0.2f);
        v.setStringsSustain(0.4f);
        v.transposeUp = true;
    });
    struct Event
    {
        int sample;
        void (*action)(VoiceBank&);
    };
    const Event events[] = {
        {0, [](VoiceBank& v) { for (int n : {48, 52, 55, 60}) v.noteOn(n); }},
        {9000, [](VoiceBank& v) { for (int n : {72, 84, 96, 20}) v.noteOn(n); }},
        {17000, [](VoiceBank& v) { v.noteOff(52); v.noteOff(55); }},
        {20000, [](VoiceBank& v) { v.strings8On = false; }},
        {23000, [](VoiceBank& v) { v.transposeUp = false; v.setNoteTuning(30.0, 0); }},
        {26000, [](VoiceBank& v) { v.setBrassVcfType(0); v.brassNoiseLevel = 0.0013f; v.resonance = 0.95f; }},
        {29000, [](VoiceBank& v) { v.noteOn(20); v.noteOn(61); }},
        {33000, [](VoiceBank& v) { v.strings8On = true; v.sustainModOff = true; v.setStringsSustain(0.4f); }},
        {36000, [](VoiceBank& v) { for (int n = 36; n <= 96; ++n) v.noteOff(n); }},
        {42000, [](VoiceBank& v) { v.brassOn = false; v.setBrassVcfType(1); }},
        {46000, [](VoiceBank& v) { for (int n = 36; n <= 96; ++n) v.noteOn(n); v.brassOn = true; }},
        {52000, [](VoiceBank& v) { v.resonance = 0.3f; }},
        {55000, [](VoiceBank& v) { v.setBrassFilterRange(0.9f); v.vcfType = 0; }},
        {56000, [](VoiceBank& v) { v.vcfType = 1; }},
        {58000, [](VoiceBank& v) { for (int n = 36; n <= 96; n += 2) v.noteOff(n); }},
        {64000, [](VoiceBank& v) { for (int n = 37; n <= 96; n += 2) v.noteOff(n); }},
        {70000, [](VoiceBank& v) { v.noteOn(61); v.noteOn(66); }},
    };
    size_t next = 0;
    for (int n = 0; n < 80000; ++n)
    {
        while (next < sizeof events / sizeof events[0] && events[next].sample == n)
            both(events[next++].action);
        // Tune and filterModulation drift slowly every sample, so per-sample retuning and cutoff
        // changes are exercised throughout.
        const double tune = 0.5 + 0.01 * std::sin(n * 0.001);
        const float modulation = 0.05f * (float)std::sin(n * 0.0007);
        both([&](VoiceBank& v) {
            v.filterModulation = modulation;
            v.updateTuning(tune, rate);
        });
        const float a = fast->renderSample();
        const float b = voicetest::referenceRenderSample(*reference);
        ASSERT_TRUE(sameBits(a, b)) << "strings, sample " << n << ": " << a << " vs " << b;
        ASSERT_TRUE(sameBits(fast->brassOutput, reference->brassOutput))
            << "brass, sample " << n << ": " << fast->brassOutput << " vs " << reference->brassOutput;
    }
    for (int key = 0; key < 61; ++key)
    {
        // Besides the outputs, each oscillator's two internal filters must end in the same state
        // on every key, so skipped work cannot hide in unheard voices.
        for (auto oscs : {&VoiceBank::strings8Osc, &VoiceBank::strings16Osc, &VoiceBank::brassOsc})
        {
            const WavetableOscillator& f = *((*fast).*oscs)[key];
            const WavetableOscillator& r = *((*reference).*oscs)[key];
            ASSERT_EQ(f.highpassSvf.band, r.highpassSvf.band);
            ASSERT_EQ(f.highpassSvf.low, r.highpassSvf.low);
            ASSERT_EQ(f.bandSvf.band, r.bandSvf.band);
            ASSERT_EQ(f.bandSvf.low, r.bandSvf.low);
        }
    }
}

TEST(VoiceBank, AnUnpreparedBankRendersSilenceWithoutTouchingVoices)
{
    auto bank = std::make_unique<VoiceBank>();
    // Without prepare the bank outputs exactly 0, even after a note-on.
    bank->noteOn(60);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(bank->renderSample(), 0.0f);
}

TEST(VoiceBank, RestingKeysStayExactAfterTheyAreWokenAgain)
{
    // A key that fell dormant (envelope and gate at rest, smoother stopped) and
    // is played again continues exactly as the Part's loop would.
    auto fast = makeBank();
    auto reference = makeBank();
    for (VoiceBank* v : {fast.get(), reference.get()})
    {
        stringsOnly(*v, true, true);
        v->setStringsSustain(0.0f);
        v->noteOn(60);
    }
    // Sustain 0 makes the release short, so from sample 2000 the key comes to rest for most of the
    // time before it is played again at 2*44100.
    for (int n = 0; n < 3 * 44100; ++n)
    {
        if (n == 2000)
        {
            fast->noteOff(60);
            reference->noteOff(60);
        }
        if (n == 2 * 44100)
        {
            fast->noteOn(60);
            reference->noteOn(60);
        }
        const float a = fast->renderSample();
        const float b = voicetest::referenceRenderSample(*reference);
        ASSERT_TRUE(sameBits(a, b)) << n;
    }
}
