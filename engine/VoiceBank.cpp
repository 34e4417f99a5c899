// The 61-key voice bank. Tuning members are in Tuning.cpp.

#include "VoiceBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Each key owns one block of three oscillators in oscillatorStorage, at index key * 3 + v, with v
// 0 = 8', 1 = 16' and 2 = brass; loadLanes depends on this layout, checking strings16Osc ==
// strings8Osc + 1 and brassOsc == strings8Osc + 2.
constexpr int oscillatorsPerKey = 3;

// One step of a section fade towards its on flag.
inline void stepFade(VoiceBank::SectionFade& fade, bool on) noexcept
{
    // Switched on, the level climbs by step and is clamped at exactly 1. Switched off, it falls by
    // step. At 48 kHz, step is 1/4800, so a full fade takes 4800 samples.
    if (on)
    {
        if (fade.level < 1.0f)
        {
            fade.level += fade.step;
            if (fade.level >= 1.0f)
                fade.level = 1.0f;
        }
        else
        {
            // A level already at or above 1 is pinned to exactly 1.
            fade.level = 1.0f;
        }
    }
    else if (fade.level > 0.0f)
    {
        fade.level -= fade.step;
        // Catches both a negative overshoot and a tiny positive residue, so the level lands on
        // exactly 0. The silentOff test in renderSample needs an exact 0 (level > 0 false) before
        // a section can be skipped.
        if (fade.level < 1e-7f)
            fade.level = 0.0f;
    }
}

// Fifth power, which keeps most of the 0..1 range small: e = 0.5 gives 0.03125.
// setBrassFilterAttack maps that to 0.03125 * 5000 + 2 = 158.25 ms.
inline float powerOfFive(float e) noexcept { return e * e * e * e * e; }

// Index of the lowest set bit of a non-zero word.
inline int lowestSetBit(uint64_t bits) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    // bits must be non-zero: the builtin is undefined for 0 and the fallback loop would never end.
    // Every caller tests for a non-zero word first.
    return __builtin_ctzll(bits);
#else
    int bit = 0;
    while (((bits >> bit) & 1u) == 0)
        ++bit;
    return bit;
#endif
}
} // namespace

VoiceBank::VoiceBank() noexcept
{
    // Only the brass filter is reset here; every other field waits for prepare.
    brassFilter.reset();
}

VoiceBank::~VoiceBank() = default;

void VoiceBank::prepare(double rate)
{
    // The oscillators, envelopes and gates take the rate as float.
    const float sr = (float)rate;

    // 1. Tables, and the Hermite segments that renderSample reads them through.
    buildWavetables(wavetableA, wavetableB);
    // Each table gets its own segment set; segmentsOf later picks the set by comparing an
    // oscillator's table pointer with these two tables.
    buildHermiteSegments(wavetableA, segmentsA);
    buildHermiteSegments(wavetableB, segmentsB);

    // 2. Oscillators: one block of 183, the three voices of a key side by side.
    if (!oscillatorStorage)
        oscillatorStorage.reset(new WavetableOscillator[numKeys * oscillatorsPerKey]);
    // The storage is allocated on the first prepare only, so the per-key pointers below keep
    // pointing into the same block on later prepares.
    for (int key = 0; key < numKeys; ++key)
    {
        WavetableOscillator* voices = &oscillatorStorage[key * oscillatorsPerKey];
        for (int v = 0; v < oscillatorsPerKey; ++v)
            voices[v] = WavetableOscillator();
        // Per-section pointer arrays into the block; renderSample, loadLanes and
        // replaySkippedSamples reach the voices only through these.
        strings8Osc[key] = &voices[0];
        strings16Osc[key] = &voices[1];
        brassOsc[key] = &voices[2];

        // 8' reads table B, while 16' and brass both read table A. That lets a key's brass and 16'
        // voices share one column (keyColumnBrass == keyColumnLow), which renderSample exploits
        // and loadLanes requires.
        strings8Osc[key]->setTable(&wavetableB[0][0]);
        strings16Osc[key]->setTable(&wavetableA[0][0]);
        brassOsc[key]->setTable(&wavetableA[0][0]);
        strings8Osc[key]->setSampleRate(sr);
        strings16Osc[key]->setSampleRate(sr);
        brassOsc[key]->setSampleRate(sr);
        strings8Osc[key]->toneShift = 1.0f;
        strings16Osc[key]->toneShift = 0.5f;
        brassOsc[key]->toneShift = 0.5f;
        for (int v = 0; v < oscillatorsPerKey; ++v)
            voices[v].prepareToneFilter();
        // Must follow setTable, because segmentsOf resolves columns from the table pointer and
        // noteColumn.
        resolveKeyColumns(key);
    }
    // Every key 0..60 starts awake, so the first renders visit each key once and drop it when it
    // is found at rest. Keys above 60 do not exist, so word 1 starts empty.
    awakeKeys[0] = (1ull << numKeys) - 1;
    awakeKeys[1] = 0;
    // Forces loadLanes before the lanes are used again.
    lanesDirty = true;
    // Empties the history ring and resets the skip bookkeeping, so replaySkippedSamples cannot
    // read records left over from an earlier rate.
    history.assign((size_t)historyLength, HistoryRecord());
    historyNext = 0;
    historyCount = 0;
    sampleCount = 0;
    for (int section = 0; section < 3; ++section)
    {
        skipping[section] = false;
        silentRun[section] = 0;
    }

    // 3. Brass key envelopes; releaseTime comes from setStringsSustain.
    for (ExpEnvelope& env : keyEnvelope)
    {
        env.setSampleRate(sr);
        env.coef = 1.0;
        env.state = 0;
        env.segmentSamples = 0;
        env.output = 0.0;
        // Attack is 25 ms for every key; releaseTime is set later by setStringsSustain.
        env.attackTime = 0.025f;
        env.attackRatio = (double)0.001f;
        env.releaseRatio = 0.5;
        env.onsetDelayOn = false;
        env.releaseAfterPeak = false;
    }

    // 4. Strings gates and their smoothers (99.9% of a step in 43 ms).
    float smootherCoef = 1.0f - std::pow(0.001f, 1.0f / std::max(1.0f, 0.043f * sr));
    // Clamps the coefficient to 1e-14..0.9. At very low rates, N = 1 would give 0.999, which
    // becomes 0.9.
    smootherCoef = std::min(0.9f, std::max(1e-14f, smootherCoef));
    for (int key = 0; key < numKeys; ++key)
    {
        // Gates never run slower than 22050 Hz: below that rate, their attack and release steps
        // are computed as if the rate were 22050.
        stringGate[key].sampleRate = std::max(22050.0f, sr);
        stringGate[key].level = 0.0f;
        stringGate[key].state = 0;
        stringSmoother[key].coef = smootherCoef;
    }

    // 5. Filter envelope.
    filterEnvelope.setSampleRate(sr);
    // The filter envelope is set up like the key envelopes, except that releaseAfterPeak is on and
    // onsetDelayOn follows the filter type, as in setBrassVcfType.
    filterEnvelope.releaseAfterPeak = true;
    filterEnvelope.coef = 1.0;
    filterEnvelope.state = 0;
    filterEnvelope.segmentSamples = 0;
    filterEnvelope.output = 0.0;
    filterEnvelope.onsetDelayOn = (vcfType == 1);

    // 6. Brass filter.
    brassFilter.reset();
    // Stored before the steps below, which read sampleRate: the notch design, the envelope
    // smoothing, the fade step and the high-pass coefficient.
    sampleRate = sr;

    // 7. Tone filter until the first setBrassFilterRange.
    computeBiquadCoefficients(brassToneFilter, BiquadType::notch, 20.0, (double)sampleRate, 1.0, 0.0, false);

    // 8. Filter envelope smoothing.
    filterEnvSmoothing = 11.938061f / sampleRate;

    // 9. Section fades: 0.1 s.
    const float fadeStep = 1.0f / std::max(1.0f, sampleRate * 100.0f * 0.001f);
    // All three section fades share one step: 1 / (rate * 0.1), for example 1/4800 at 48 kHz.
    brassFade.step = fadeStep;
    strings16Fade.step = fadeStep;
    strings8Fade.step = fadeStep;

    // 10. Strings high-pass (6.22, not 2 pi).
    stringsHighpass.damping = std::sqrt(1.0 - 2.0 * std::atan(std::sqrt(0.5)) / 3.141592653589793);
    // damping = sqrt(1 - 2 * atan(0.7071) / pi) ≈ sqrt(1 - 0.3918) ≈ 0.780, and gain =
    // sqrt(damping) ≈ 0.883.
    stringsHighpass.gain = std::sqrt(stringsHighpass.damping);
    // At 48 kHz this is 50 / 48000 * 6.22 ≈ 0.00648.
    stringsHighpass.f = 50.0 / (double)sampleRate * 6.22;
    // Clears the high-pass state, so a new rate starts from silence.
    stringsHighpass.low = 0.0;
    stringsHighpass.band = 0.0;
}

void VoiceBank::noteOn(int note) noexcept
{
    // Out-of-range notes are clamped to the nearest key rather than ignored.
    note = std::min(highestNote, std::max(lowestNote, note));
    const int key = note - lowestNote;

    // Note 60 gives octave 5, semitone 0 and octaveFactor 2^4 = 16: the key reads master phase 0
    // multiplied by 16.
    const int octave = (int)std::floor((float)note / 12.0f);
    semitone[key] = note - 12 * octave;
    octaveFactor[key] = std::ldexp(1.0, octave - 1);

    // Before prepare there are no voices; the envelopes and gates below still run.
    if (strings8Osc[key] != nullptr)
    {
        strings8Osc[key]->setNote(note);
        strings16Osc[key]->setNote(note);
        brassOsc[key]->setNote(note);
        // The render's filter batch relies on prepared tone-filter caches.
        strings8Osc[key]->prepareToneFilter();
        strings16Osc[key]->prepareToneFilter();
        brassOsc[key]->prepareToneFilter();
        // setNote can change noteColumn, so the cached column pointers are resolved again.
        resolveKeyColumns(key);
    }
    // Puts the key into the visited set, so renderSample processes it from the next sample.
    wakeKey(key);

    // Replaying the previous key while sustain is above 0.01 retriggers its envelope from where it
    // is; any other key starts a fresh attack.
    if (key == lastKey && sustainValue > 0.01f)
        keyEnvelope[key].retrigger();
    else
        keyEnvelope[key].startAttack();
    lastKey = key;

    // Capped at 60. The first held key starts the filter envelope and a new phrase. crescendoLevel
    // restarts just above this key's gate level and renderSample raises it by crescendoStep
    // towards 1.
    heldKeys = std::min(heldKeys + 1, 60);
    newPhrase = false;
    if (heldKeys == 1)
    {
        filterEnvelope.startAttack();
        newPhrase = true;
        crescendoLevel = stringGate[key].level + 0.01f;
    }

    setBrassFilterDecay(decayValue); // undo the 25 ms release of the last note-off
    stringGate[key].start();
}

void VoiceBank::noteOff(int note) noexcept
{
    // noteOff clamps the note the same way as noteOn, so both address the same key.
    note = std::min(highestNote, std::max(lowestNote, note));
    const int key = note - lowestNote;

    // Woken so that the release is rendered even if the key had left the visited set.
    wakeKey(key);
    stringGate[key].release();
    heldKeys = std::max(0, heldKeys - 1);
    // Only when the last key is released does the filter envelope release, with a fixed 25 ms that
    // the next noteOn undoes.
    if (heldKeys == 0)
    {
        newPhrase = false;
        filterEnvelope.releaseTime = 0.025f;
        filterEnvelope.release();
    }
    keyEnvelope[key].release();
}

// A segment set is returned only when the oscillator uses the full table cycle, has a valid column
// and points at one of the two tables. nullptr sends callers to the oscillator's own interpolate.
inline const float (*VoiceBank::segmentsOf(const WavetableOscillator& osc) const noexcept)[wavetableRows][4]
{
    if (osc.length != (uint64_t)wavetableCycle || osc.noteColumn < 0)
        return nullptr;
    if (osc.table == &wavetableA[0][0])
        return segmentsA;
    if (osc.table == &wavetableB[0][0])
        return segmentsB;
    return nullptr;
}

namespace
{
// Render steps 3-6 at a folded, non-negative position, from a Hermite segment row.
inline float segmentValue(const float (*column)[4], double pos) noexcept
{
    // pos is non-negative here, so the truncation equals floor.
    const int i = (int)pos; // 0..400 after the fold
    const double frac = pos - (double)i;
    const float* s = column[i];
    // Horner form of s0 f^3 - s1 f^2 + s2 f + s3, in double, with f the fraction between the two
    // table points.
    return (float)((((double)s[0] * frac - (double)s[1]) * frac + (double)s[2]) * frac + (double)s[3]);
}
} // namespace

inline float VoiceBank::interpolate(const WavetableOscillator& osc, double phase) const noexcept
{
    const auto segments = segmentsOf(osc);
    if (segments == nullptr)
        return osc.interpolate(phase); // a foreign table: the oscillator's own steps
    const double L = (double)wavetableCycle;
    // A negative fold result is clamped to 0, so the segment index is never negative.
    return segmentValue(segments[osc.noteColumn], std::max(0.0, WavetableOscillator::foldPosition(L * phase, L)));
}

// Caches each voice's column; nullptr marks a voice that must use its own interpolate. It must run
// again after any change of table or note.
void VoiceBank::resolveKeyColumns(int key) noexcept
{
    auto columnOf = [this](const WavetableOscillator* osc) -> const float(*)[4] {
        if (osc == nullptr)
            return nullptr;
        const auto segments = segmentsOf(*osc);
        return segments != nullptr ? segments[osc->noteColumn] : nullptr;
    };
    keyColumnBrass[key] = columnOf(brassOsc[key]);
    keyColumnLow[key] = columnOf(strings16Osc[key]);
    keyColumnHigh[key] = columnOf(strings8Osc[key]);
}

void VoiceBank::designBrassShelf() noexcept
{
    // The shelf gain in dB is resonance * 12.
    const float gain = resonance * 12.0f;
    const Biquad& t = brassToneFilter;
    const Biquad& d = shelfDesign;
    // Called every sample of the filter type 1 path. It redesigns only when frequency, rate or
    // gain changed, or when brassToneFilter no longer equals the last design because prepare or
    // setBrassFilterRange wrote it directly.
    if (shelfInputs[0] == shelfFrequencyA && shelfInputs[1] == sampleRate && shelfInputs[2] == gain && t.b0 == d.b0
        && t.b1 == d.b1 && t.b2 == d.b2 && t.a1 == d.a1 && t.a2 == d.a2)
        return;
    computeBiquadCoefficients(brassToneFilter, BiquadType::lowShelf, (double)shelfFrequencyA, (double)sampleRate,
                              1.0, (double)gain, false);
    shelfInputs[0] = shelfFrequencyA;
    shelfInputs[1] = sampleRate;
    shelfInputs[2] = gain;
    // Keeps a copy of the coefficients, so a later direct write to brassToneFilter can be
    // detected.
    shelfDesign = brassToneFilter;
}

float VoiceBank::renderSample() noexcept
{
    // 1. Crescendo ceiling.
    if (crescendoLevel < 1.0f)
        crescendoLevel += crescendoStep;
    else
        crescendoLevel = 1.0f;

    // 2., 3. (advanceMasterPhases, without the extra call)
    const double transpose = transposeUp ? 1.0 : 0.5;
    // phasesReadable records whether the new phases suit the lanes; it is checked in inLanes
    // below.
    phasesReadable = KeyLanes::advancePhases(masterPhase, masterIncrement);

    // 4. The keys, in three passes with the arithmetic of the Part's single loop:
    // (a) envelope, gate, smoother and the interpolated sample of each sounding
    // voice; (b) the tone filters of those voices, several at a time; (c) the three
    // sums, in key order. The 16' and brass voices of a key read the same table
    // column at the same phase, so they share one interpolation. Dormant keys
    // (see awakeKeys) add exactly 0 and are not visited.
    int jobs = 0;
    // Before prepare, envelopes and gates still advance, but no voice is read.
    const bool prepared = oscillatorStorage != nullptr; // no voices before prepare

    // A section switched off whose fade is at 0 stays at 0 through this sample's
    // fade step: it adds exactly 0 (the brass sum is not even read), so its
    // voices are skipped. One switched on again first catches up.
    const bool silentOff[3] = { prepared && !brassOn && !(brassFade.level > 0.0f),
                                prepared && !strings16On && !(strings16Fade.level > 0.0f),
                                prepared && !strings8On && !(strings8Fade.level > 0.0f) };
    bool skip[3];
    for (int section = 0; section < 3; ++section)
    {
        // Counts consecutive silent samples, capped at skipHold + 1. A section is skipped only
        // after more than skipHold silent samples in a row, and one non-silent sample resets the
        // count.
        silentRun[section] = silentOff[section] ? std::min(silentRun[section] + 1, skipHold + 1) : 0;
        skip[section] = silentRun[section] > skipHold;
    }
    for (int section = 0; section < 3; ++section)
    {
        // Only transitions matter: entering a skip records its first sample, and leaving one
        // replays it.
        if (skip[section] == skipping[section])
            continue;
        if (skip[section])
            skipStart[section] = sampleCount;
        else
            replaySkippedSamples((Section)section);
        skipping[section] = skip[section];
    }
    // History is recorded only while at least one section is skipped.
    const bool anySkipped = skip[0] || skip[1] || skip[2];
    const bool renderBrass = !skip[brassSection], render16 = !skip[strings16Section], render8 = !skip[strings8Section];
    // A group of lanes (up to eight keys) costs about as much as one key in the
    // per-key loop, which therefore keeps a key played alone.
    const uint64_t awake = awakeKeys[0] | awakeKeys[1];
    const bool anyAwake = awake != 0;
    // x & (x - 1) clears the lowest set bit. For example, awake = 0b100 gives 0, a lone key, which
    // stays in the per-key loop.
    const bool lanesPay = (awake & (awake - 1)) != 0; // more than one awake
    // Lanes are reloaded only when stale and worthwhile. If loadLanes rejects a key, lanesUsable
    // is false and the per-key loop runs, which marks the lanes dirty again, so loading is retried
    // on the next such sample.
    if (prepared && lanesDirty && lanesPay)
        loadLanes();
    // The lanes read the table at non-negative phases only (always so when the
    // phases come from advanceMasterPhases alone).
    const bool inLanes = prepared && (!anyAwake || (lanesPay && lanesUsable && !lanesDirty && phasesReadable));
    float laneSums[3] = {};
    uint64_t laneSounding[2] = {}; // envelope, gate
    if (!inLanes)
        lanesDirty = true; // the per-key loop moves the key objects on: reload before the lanes run again
    // With no key awake, inLanes is true but there is nothing to sum, so both paths are skipped
    // and the sums stay 0.
    if (inLanes && anyAwake)
    {
        const bool render[3] = { renderBrass, render16, render8 };
        sumKeysInLanes(transpose, render, laneSums, anySkipped ? laneSounding : nullptr);
    }
    // Runs zero times when the lanes have already done the keys.
    for (int word = 0; word < (inLanes ? 0 : 2); ++word)
    {
        uint64_t bits = awakeKeys[word];
        while (bits != 0)
        {
            const int bit = lowestSetBit(bits);
            bits &= bits - 1;
            const int key = word * 64 + bit;
            // Bits above key 60 are not keys.
            if (key >= numKeys)
                break;

            ExpEnvelope& envelope = keyEnvelope[key];
            KeyRamp& gate = stringGate[key];
            GateSmoother& smoother = stringSmoother[key];
            // Envelope, gate and smoother advance even for silent keys, so the at-rest test below
            // sees a smoother that has settled.
            const float env = envelope.process();
            const float level = gate.process(crescendoLevel);
            const float previousSmoothed = smoother.level;
            smoother.level += (level - smoother.level) * smoother.coef;
            const float smoothed = smoother.level;

            const bool brassSounds = envelope.state != 0;
            const bool stringsSound = gate.state != 0;
            if (!brassSounds && !stringsSound)
            {
                // Its voices are silent: it adds b * env = 0 and tone * smoothed = 0.
                // At rest (+0 envelope and gate, a smoother that stopped moving) it
                // stays so until noteOn or noteOff: leave the visited set.
                if (envelope.output == 0.0 && !std::signbit(envelope.output) && gate.level == 0.0f
                    && !std::signbit(gate.level)
                    && std::memcmp(&previousSmoothed, &smoothed, sizeof(float)) == 0)
                {
                    // A key leaving the set changes the lane contents, hence lanesDirty.
                    awakeKeys[word] &= ~(1ull << bit);
                    lanesDirty = true;
                }
                continue;
            }

            // Before prepare, the per-key state moves but no voice is read.
            if (!prepared)
                continue;
            const double phase = masterPhase[semitone[key]] * octaveFactor[key];
            // The 16' and brass voices run at half the 8' phase, one octave lower; transpose 0.5
            // lowers all three by a further octave.
            const double lowPhase = transpose * 0.5 * phase;
            // Folded table position of the 16' and brass voices (render step 2).
            const double L = (double)wavetableCycle;
            const double lowFolded = WavetableOscillator::foldPosition(L * lowPhase, L);
            const double lowPos = std::max(0.0, lowFolded);

            float brassValue = 0.0f;
            const auto brassColumn = keyColumnBrass[key];
            WavetableOscillator* brass = brassOsc[key];
            // A length of 0 means the voice has no table, so it adds nothing.
            const bool brassRendered = brassSounds && renderBrass && brass->length != 0;
            if (brassRendered)
            {
                brassValue = brassColumn != nullptr ? segmentValue(brassColumn, lowPos) : brass->interpolate(lowPhase);
                // Jobs queue each voice's raw sample, its weight (the envelope for brass, the
                // smoothed gate for strings) and its target sum (0 brass, 1 16', 2 8') for the
                // batch tone filter.
                jobOscillator[jobs] = brass;
                jobInput[jobs] = brassValue;
                jobWeight[jobs] = env;
                jobSum[jobs] = 0;
                ++jobs;
            }
            if (stringsSound)
            {
                WavetableOscillator* low = strings16Osc[key];
                if (render16 && low->length != 0)
                {
                    const auto lowColumn = keyColumnLow[key];
                    float value;
                    // The 16' voice reuses the brass value only when both read the very same
                    // column.
                    if (brassRendered && lowColumn != nullptr && lowColumn == brassColumn)
                        value = brassValue; // same column at the same phase
                    else
                        value = lowColumn != nullptr ? segmentValue(lowColumn, lowPos) : low->interpolate(lowPhase);
                    jobOscillator[jobs] = low;
                    jobInput[jobs] = value;
                    jobWeight[jobs] = smoothed;
                    jobSum[jobs] = 1;
                    ++jobs;
                }
                WavetableOscillator* high = strings8Osc[key];
                if (render8 && high->length != 0)
                {
                    const auto highColumn = keyColumnHigh[key];
                    float value;
                    // The doubling shortcut holds only for a non-negative fold; otherwise the
                    // generic interpolate path is used.
                    if (highColumn != nullptr && lowFolded >= 0.0)
                    {
                        // L * (transpose * phase) is exactly twice the 16' position;
                        // folding twice a folded position (one subtraction of L when
                        // above L) is exactly the fold of the doubled position.
                        double highPos = 2.0 * lowFolded;
                        // For example, with L = 400 and lowFolded = 250, highPos = 500 - 400 =
                        // 100.
                        if (highPos > L)
                            highPos -= L;
                        value = segmentValue(highColumn, highPos);
                    }
                    else
                    {
                        value = interpolate(*high, transpose * phase);
                    }
                    jobOscillator[jobs] = high;
                    jobInput[jobs] = value;
                    jobWeight[jobs] = smoothed;
                    jobSum[jobs] = 2;
                    ++jobs;
                }
            }
        }
    }

    // Filters all queued voices at once and writes one output per job.
    if (jobs > 0)
        WavetableOscillator::toneFilterBatchPrepared(jobOscillator, jobInput, jobOutput, jobs);

    // The history: which keys sounded (only keys still awake can have).
    uint64_t gateSounds = laneSounding[1], envelopeSounds = laneSounding[0];
    // The lanes already filled laneSounding; the per-key path derives the same bits from gate and
    // envelope states.
    if (anySkipped && !inLanes)
    {
        // Masked to keys 0..60, so the shift below stays within 64 bits.
        const uint64_t awake = awakeKeys[0] & ((1ull << numKeys) - 1); // keys 0..60
        for (uint64_t bits = awake; bits != 0; bits &= bits - 1)
        {
            const int key = lowestSetBit(bits);
            gateSounds |= (uint64_t)(stringGate[key].state != 0) << key;
            envelopeSounds |= (uint64_t)(keyEnvelope[key].state != 0) << key;
        }
    }
    // A record holds the master phases and which keys sounded. The ring overwrites its oldest
    // record when full.
    if (anySkipped && (gateSounds | envelopeSounds) != 0)
    {
        HistoryRecord& record = history[(size_t)historyNext];
        record.sample = sampleCount;
        std::memcpy(record.phase, masterPhase, sizeof masterPhase);
        record.gate = gateSounds;
        record.envelope = envelopeSounds;
        record.transposeUp = transposeUp;
        historyNext = historyNext + 1 == historyLength ? 0 : historyNext + 1;
        // historyCount keeps growing past the ring size; replaySkippedSamples bounds it by
        // historyLength.
        ++historyCount;
    }
    // Incremented after the record, so record.sample is this sample's index, the same numbering as
    // skipStart.
    ++sampleCount;

    // The sums in key order; keys without a job would add exactly +0.
    float brass = laneSums[0], s16 = laneSums[1], s8 = laneSums[2];
    // Jobs were queued in key order and are added onto the lane sums, so each sum is a fixed-order
    // float addition.
    for (int j = 0; j < jobs; ++j)
    {
        const float term = jobOutput[j] * jobWeight[j];
        if (jobSum[j] == 0)
            brass += term;
        else if (jobSum[j] == 1)
            s16 += term;
        else
            s8 += term;
    }

    // 5., 6. Brass section.
    stepFade(brassFade, brassOn);
    // The filter envelope advances only while the brass fade is above 0.
    if (brassFade.level > 0.0f)
    {
        float y;
        if (vcfType == 1)
        {
            const float fe = filterEnvelope.process();
            // One-pole smoothing of envelope times amount; the coefficient 11.938061 / rate is
            // about 0.000249 at 48 kHz.
            filterEnvSmoothed += (fe * filterEnvAmount - filterEnvSmoothed) * filterEnvSmoothing;
            // With range 0 (cutoffBaseA 0.546), a settled envelope and no transpose, the cutoff is
            // 0.546 * 0.9 ≈ 0.491 plus filterModulation.
            const float cutoff = (cutoffBaseA * 0.698f * filterEnvSmoothed + cutoffBaseA) * (transposeUp ? 1.0f : 0.9f)
                                 + filterModulation;
            designBrassShelf(); // lowShelf at shelfFrequencyA, Q 1, resonance * 12 dB
            brassFilter.setParameters((filterEnvSmoothed * 0.12f + 0.9f) * resonance, cutoff, drive, sampleRate);
            // Higher resonance lowers the input: at resonance 1 the input is scaled by 0.1 * 0.26.
            y = brassFilter.processSample((1.0f - resonance * 0.9f) * (brass * 0.26f)) * brassVolume;
        }
        else
        {
            const float fe = filterEnvelope.process();
            brassFilter.setParameters(resonance * 0.8f, fe * filterEnvAmount + cutoffOffsetB + filterModulation,
                                      drive, sampleRate);
            // Uniform integer 0..32767, one draw per sample (linear congruential).
            noiseSeed = noiseSeed * 214013u + 2531011u;
            // Takes 15 bits (16..30) of the generator state, giving 0..32767.
            const int r = (int)((noiseSeed >> 16) & 0x7fffu);
            // The noise is scaled by |brass|, so it follows the signal level and vanishes with it;
            // r * 2 / 32768 - 1 spans -1 to just under 1.
            const float noise = std::fabs(brass) * (brassNoiseLevel + 0.000001f) * ((float)(r * 2) / 32768.0f - 1.0f);
            // The same noise value goes into the filter input and is also added after it.
            y = brassFilter.processSample((1.0f - resonance * 0.9f) * (brass * 0.26f) + noise) * brassVolume + noise;
        }
        // The section fade is applied before the tone filter, so fading also passes through that
        // filter's state.
        brassOutput = brassToneFilter.process(y * brassFade.level);
    }
    else
    {
        // renderSample does not return brass; the caller reads it from brassOutput.
        brassOutput = 0.0f;
    }

    // 7., 8. Strings registers.
    stepFade(strings16Fade, strings16On);
    stepFade(strings8Fade, strings8On);
    // Each register is weighted, faded, and the sum scaled by stringsVolume.
    const float x = (s16 * 0.705f * strings16Fade.level + s8 * 0.574f * strings8Fade.level) * stringsVolume;

    // 9., 10. Strings high-pass, double precision.
    StringsHighpass& hp = stringsHighpass;
    // State-variable high-pass: low is updated from the previous band, then high, then band from
    // the new high. Reordering these steps changes the filter.
    hp.low += hp.f * hp.band;
    const double high = (double)x * hp.gain - hp.low - hp.damping * hp.band;
    hp.band += hp.f * high;
    // Only the strings path is returned.
    return (float)high;
}

void VoiceBank::loadLanes() noexcept
{
    // Cleared before the checks: a rejected key leaves lanesUsable false, which keeps the lanes
    // off until renderSample marks them dirty again.
    lanesDirty = false;
    lanesUsable = true;
    KeyLanes& k = lanes;
    // Each key's voices lie in one block of three, 8', 16', brass (prepare).
    const WavetableOscillator& any = k.spareVoices[0];
    // Byte offsets of the filter states inside one oscillator, measured on a spare voice; they
    // hold for every WavetableOscillator.
    const std::ptrdiff_t bandAt = reinterpret_cast<const char*>(&any.bandSvf.band) - reinterpret_cast<const char*>(&any);
    const std::ptrdiff_t highAt =
        reinterpret_cast<const char*>(&any.highpassSvf.band) - reinterpret_cast<const char*>(&any);
    // Lane voice order brass, 16', 8' maps to block positions 2, 1, 0.
    const int blockIndex[3] = { 2, 1, 0 }; // brass, 16', 8'
    for (int v = 0; v < 3; ++v)
    {
        // Offsets from the block start (voiceBlock = strings8Osc) to each voice's filter state;
        // brass's band lies at 2 * sizeof(WavetableOscillator) + bandAt.
        k.bandOffset[v] = blockIndex[v] * (std::ptrdiff_t)sizeof(WavetableOscillator) + bandAt;
        k.highOffset[v] = blockIndex[v] * (std::ptrdiff_t)sizeof(WavetableOscillator) + highAt;
    }
    int slot = 0;
    for (uint64_t bits = awakeKeys[0] & ((1ull << numKeys) - 1); bits != 0; bits &= bits - 1, ++slot)
    {
        const int key = lowestSetBit(bits);
        const ExpEnvelope& e = keyEnvelope[key];
        const KeyRamp& g = stringGate[key];
        // A single key that the lanes cannot model rejects the whole load: onset delay or release
        // after peak, missing columns, a brass column that differs from the 16' column, a voice
        // without a table, or voices outside one block.
        if (e.onsetDelayOn || e.releaseAfterPeak || keyColumnLow[key] == nullptr || keyColumnHigh[key] == nullptr
            || keyColumnBrass[key] != keyColumnLow[key] || brassOsc[key]->length == 0
            || strings16Osc[key]->length == 0 || strings8Osc[key]->length == 0
            || strings16Osc[key] != strings8Osc[key] + 1 || brassOsc[key] != strings8Osc[key] + 2)
        {
            lanesUsable = false;
            return;
        }
        k.key[slot] = key;
        k.envOut[slot] = e.output;
        k.envCoef[slot] = e.coef;
        k.envPeak[slot] = e.peak;
        k.envBase[slot] = (double)e.base;
        k.envState[slot] = e.state;
        k.gateLevel[slot] = g.level;
        k.gateAttack[slot] = g.attackStep;
        k.gateRelease[slot] = g.releaseStep;
        k.gateState[slot] = g.state;
        k.smoothLevel[slot] = stringSmoother[key].level;
        k.smoothCoef[slot] = stringSmoother[key].coef;
        k.octave[slot] = octaveFactor[key];
        k.semitone[slot] = semitone[key];
        k.lowColumn[slot] = keyColumnLow[key];
        k.highColumn[slot] = keyColumnHigh[key];
        // Pointers back to the key's own objects, next to the copied values.
        k.envelope[slot] = &keyEnvelope[key];
        k.gate[slot] = &stringGate[key];
        k.smoother[slot] = &stringSmoother[key].level;
        k.voiceBlock[slot] = strings8Osc[key];
        WavetableOscillator* voices[3] = { brassOsc[key], strings16Osc[key], strings8Osc[key] };
        for (int v = 0; v < 3; ++v)
        {
            WavetableOscillator& o = *voices[v];
            // Run before the coefficients and levels are copied.
            o.prepareToneFilter();
            k.bandBand[v][slot] = o.bandSvf.band;
            k.bandLow[v][slot] = o.bandSvf.low;
            k.highBand[v][slot] = o.highpassSvf.band;
            k.highLow[v][slot] = o.highpassSvf.low;
            k.bandF[v][slot] = o.bandSvf.f;
            k.bandQ[v][slot] = o.bandSvf.q;
            k.highF[v][slot] = o.highpassSvf.f;
            k.highQ[v][slot] = o.highpassSvf.q;
            k.bandLevel[v][slot] = o.toneBandLevel();
            k.gain[v][slot] = o.toneGain();
        }
    }
    // count holds only real keys; the padding below lies beyond it.
    k.count = slot;
    // Idle lanes up to the next group of eight: silent, reading a valid column.
    for (; (slot & 7) != 0; ++slot)
    {
        k.key[slot] = 0;
        k.envOut[slot] = k.envCoef[slot] = k.envPeak[slot] = k.envBase[slot] = 0.0;
        k.envState[slot] = k.gateState[slot] = 0;
        k.gateLevel[slot] = k.gateAttack[slot] = k.gateRelease[slot] = 0.0f;
        k.smoothLevel[slot] = k.smoothCoef[slot] = 0.0f;
        k.octave[slot] = 0.0;
        k.semitone[slot] = 0;
        // Idle slots read a real column and write into spare objects, so they touch no key's
        // state.
        k.lowColumn[slot] = k.highColumn[slot] = segmentsA[0];
        k.voiceBlock[slot] = k.spareVoices;
        k.envelope[slot] = &k.spareEnvelope;
        k.gate[slot] = &k.spareGate;
        k.smoother[slot] = &k.spareSmoother;
        for (int v = 0; v < 3; ++v)
            k.bandBand[v][slot] = k.bandLow[v][slot] = k.highBand[v][slot] = k.highLow[v][slot] = k.bandF[v][slot]
                = k.bandQ[v][slot] = k.highF[v][slot] = k.highQ[v][slot] = k.bandLevel[v][slot] = k.gain[v][slot]
                = 0.0f;
    }
    k.invalidate();
}

void VoiceBank::sumKeysInLanes(double transpose, const bool render[3], float sums[3], uint64_t* sounding) noexcept
{
    KeyLanes& k = lanes;
    // The sounding bits are collected only when some section is skipped.
    k.step(masterPhase, transpose, crescendoLevel, render, sounding != nullptr);
    sums[0] = k.sums[0];
    sums[1] = k.sums[1];
    sums[2] = k.sums[2];
    if (sounding != nullptr)
    {
        sounding[0] = k.envelopeSounding;
        sounding[1] = k.gateSounding;
    }
    // Nothing needs writing back unless a lane's envelope ended or a lane fell silent.
    if (!k.anySilent && !k.anyEnded)
        return;
    for (int slot = 0; slot < k.count; ++slot)
    {
        const int key = k.key[slot];
        ExpEnvelope& envelope = keyEnvelope[key];
        if (k.envEnded[slot] != 0)
        {
            // The key's envelope is set idle: state 0, no segment and coef 1.
            envelope.state = 0;
            envelope.segmentSamples = 0;
            envelope.coef = 1.0;
        }
        if (k.silent[slot] != 0)
        {
            // As in the per-key loop: a key at rest leaves the awake set.
            const KeyRamp& gate = stringGate[key];
            const float previousSmoothed = k.previousSmoothed[slot];
            const float smoothed = k.smoothLevel[slot];
            if (envelope.output == 0.0 && !std::signbit(envelope.output) && gate.level == 0.0f
                && !std::signbit(gate.level) && std::memcmp(&previousSmoothed, &smoothed, sizeof(float)) == 0)
            {
                // key >> 6 selects the word and key & 63 the bit; key 45 clears bit 45 of word 0.
                awakeKeys[key >> 6] &= ~(1ull << (key & 63));
                lanesDirty = true;
            }
        }
    }
}

void VoiceBank::replaySkippedSamples(Section section) noexcept
{
    // The records of this section's skip that the ring still holds, oldest
    // first; each voice renders exactly what the Part's loop rendered for it in
    // those samples (WavetableOscillator::render, the loop's own step).
    lanesDirty = true; // the voices' filter states change here
    // The number of valid records, at most the ring size.
    const int held = (int)std::min<uint64_t>(historyCount, (uint64_t)historyLength);
    int count = 0;
    // Walks back from the newest record and stops at the first one older than this section's skip,
    // so count covers only samples of this skip.
    for (int slot = historyNext; count < held; ++count)
    {
        slot = slot == 0 ? historyLength - 1 : slot - 1;
        if (history[(size_t)slot].sample < skipStart[section])
            break;
    }
    // The oldest counted record: with historyNext 2, count 5 and length 8, first is 5, giving
    // slots 5, 6, 7, 0, 1.
    const int first = (historyNext - count + historyLength) % historyLength;
    // Brass replays the samples where a key's envelope sounded; strings replay those where its
    // gate sounded.
    const uint64_t HistoryRecord::*const sounds = section == brassSection ? &HistoryRecord::envelope : &HistoryRecord::gate;
    WavetableOscillator* const* voices =
        section == brassSection ? brassOsc : (section == strings16Section ? strings16Osc : strings8Osc);
    // Every key that sounded at least once is replayed; keys that never did keep their filter
    // state.
    uint64_t everSounded = 0;
    for (int i = 0, slot = first; i < count; ++i, slot = slot + 1 == historyLength ? 0 : slot + 1)
        everSounded |= history[(size_t)slot].*sounds;
    while (everSounded != 0)
    {
        const int key = lowestSetBit(everSounded);
        everSounded &= everSounded - 1;
        WavetableOscillator* voice = voices[key];
        if (voice == nullptr || voice->length == 0)
            continue;
        const uint64_t bit = 1ull << key;
        const auto column = segmentsOf(*voice);
        if (column == nullptr)
        {
            // A foreign table: the oscillator's own render.
            for (int i = 0, slot = first; i < count; ++i, slot = slot + 1 == historyLength ? 0 : slot + 1)
            {
                if ((history[(size_t)slot].*sounds & bit) == 0)
                    continue;
                const double phase = history[(size_t)slot].phase[semitone[key]] * octaveFactor[key];
                const double transpose = history[(size_t)slot].transposeUp ? 1.0 : 0.5;
                voice->render(section == strings8Section ? transpose * phase : transpose * 0.5 * phase);
            }
            continue;
        }
        // render(), step for step: the Hermite segment read (interpolate) and the
        // tone filter (applyToneFilter) on local copies of the two filters.
        voice->prepareToneFilter();
        // column here is the segment set; noteColumn picks this voice's column.
        const float (*segments)[4] = column[voice->noteColumn];
        const float bandLevel = voice->toneBandLevel();
        const float gain = voice->toneGain();
        // Works on local copies and stores them back once after the loop.
        SimpleSvf band = voice->bandSvf;
        SimpleSvf high = voice->highpassSvf;
        const double L = (double)wavetableCycle;
        const double factor = octaveFactor[key];
        const size_t pitch = (size_t)semitone[key];
        for (int i = 0, slot = first; i < count; ++i, slot = slot + 1 == historyLength ? 0 : slot + 1)
        {
            if ((history[(size_t)slot].*sounds & bit) == 0)
                continue;
            const double phase = history[(size_t)slot].phase[pitch] * factor;
            const double transpose = history[(size_t)slot].transposeUp ? 1.0 : 0.5;
            // The 8' voice reads transpose * phase and the 16' and brass voices half that, as in
            // renderSample.
            const double voicePhase = section == strings8Section ? transpose * phase : transpose * 0.5 * phase;
            float x = segmentValue(segments, std::max(0.0, WavetableOscillator::foldPosition(L * voicePhase, L)));
            // Only the filter states are kept; the replayed samples themselves are discarded.
            band.processLowpass(x);
            const float shaped = x + bandLevel * band.band;
            high.processHighpass(gain * shaped);
        }
        voice->bandSvf = band;
        voice->highpassSvf = high;
    }
}

// Type 1: attack (93e² + 46) ms, 46 to 139 ms, and amount 5.5 - 3.7e, 5.5 down to 1.8. Other
// types: (5000e⁵ + 2) ms, 2 to 5002 ms, and a fixed amount 0.4.
void VoiceBank::setBrassFilterAttack(float e) noexcept
{
    attackValue = e;
    if (vcfType == 1)
    {
        filterEnvelope.setAttackTime((e * 93.0f * e + 46.0f) * 0.001f);
        filterEnvAmount = 5.5f - e * 3.7f;
    }
    else
    {
        filterEnvelope.setAttackTime((powerOfFive(e) * 5000.0f + 2.0f) * 0.001f);
        filterEnvAmount = 0.4f;
    }
}

// Type 1: (2600e² + 111) ms, 111 to 2711 ms. Other types: (7100e⁵ + 2) ms, 2 to 7102 ms. noteOn
// calls this again to replace the 25 ms release of the last noteOff.
void VoiceBank::setBrassFilterDecay(float e) noexcept
{
    decayValue = e;
    if (vcfType == 1)
        filterEnvelope.setReleaseTime((e * 2600.0f * e + 111.0f) * 0.001f);
    else
        filterEnvelope.setReleaseTime((powerOfFive(e) * 7100.0f + 2.0f) * 0.001f);
}

void VoiceBank::setBrassFilterRange(float e) noexcept
{
    rangeValue = e;
    if (vcfType == 1)
    {
        // cutoffBaseA runs from 0.546 at 0 to 0.972 at 1.
        cutoffBaseA = e * 0.426f * e + 0.546f;
        filterEnvAmount = 5.5f - attackValue * 3.7f;
        // At 48 kHz with range 0: 0.546 * 48000 * 0.9 / 3.14159 ≈ 7508 Hz.
        shelfFrequencyA = cutoffBaseA * sampleRate * 0.9f / 3.14159f;
        computeBiquadCoefficients(brassToneFilter, BiquadType::lowShelf, (double)shelfFrequencyA,
                                  (double)sampleRate, 1.0, (double)(resonance * 12.0f), false);
    }
    else
    {
        filterEnvAmount = 0.4f;
        // Other types use a fixed 50 Hz high-pass tone filter and a cutoff offset from 0.16 to
        // 0.5.
        cutoffOffsetB = e * 0.34f + 0.16f;
        computeBiquadCoefficients(brassToneFilter, BiquadType::highpass, 50.0, (double)sampleRate, 1.0, 0.0, false);
    }
}

void VoiceBank::setBrassVcfType(int type) noexcept
{
    vcfType = type;
    filterEnvelope.onsetDelayOn = (type == 1);
    filterEnvelope.attackRatio = type == 1 ? 1.0 : (double)0.01f;
    filterEnvelope.releaseRatio = type == 1 ? 1.0 : 2.0;
    // All three values depend on the type, so each is reapplied from the stored setting.
    setBrassFilterRange(rangeValue);
    setBrassFilterAttack(attackValue);
    setBrassFilterDecay(decayValue);
}

void VoiceBank::setStringsSustain(float e) noexcept
{
    sustainValue = e;
    lanesDirty = true;
    // Tested only when called: with sustainModOff, brass on and any strings register on, release
    // is a fixed 140 ms. A later section switch does not recompute it.
    if (sustainModOff && brassOn && (strings16On || strings8On))
    {
        for (int key = 0; key < numKeys; ++key)
        {
            stringGate[key].releaseStep = 1.0f / (stringGate[key].sampleRate * 0.14f);
            keyEnvelope[key].releaseTime = 0.14f;
        }
    }
    else
    {
        // t = 5.5e³ + 0.12 s, from 0.12 s at 0 to 5.62 s at 1; at 48 kHz and e = 0 the gate falls
        // by 1/5760 per sample.
        const float t = e * 5.5f * e * e + 0.12f;
        for (int key = 0; key < numKeys; ++key)
        {
            stringGate[key].releaseStep = 1.0f / (std::max(0.001f, t) * stringGate[key].sampleRate);
            keyEnvelope[key].setReleaseTime(t);
        }
    }
}

void VoiceBank::setStringsCrescendo(float e) noexcept
{
    // The lanes copy gateAttack and gateRelease, hence lanesDirty here and in setStringsSustain.
    lanesDirty = true;
    crescendoTime = e * 2.5f + 0.014f;
    // crescendoTime runs 0.014 to 2.514 s. The gates' own attack stays at a fixed 41 ms whatever e
    // is.
    crescendoStep = 1.0f / (crescendoTime * sampleRate);
    for (int key = 0; key < numKeys; ++key)
        stringGate[key].attackStep = 1.0f / (stringGate[key].sampleRate * 0.041f);
}
