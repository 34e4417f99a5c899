#pragma once
// The per-key state of the voice bank's awake keys, packed in key order into
// vector lanes: key envelope, strings gate and its smoother, the table
// positions and interpolated samples of the key's three voices and their tone
// filters. step() advances every lane by one sample with exactly the
// arithmetic of ExpEnvelope::process (for key envelopes: no onset delay, no
// release at the peak), KeyRamp::process, the smoother, the voice bank's
// Hermite segment read and WavetableOscillator::applyToneFilter, and sums the
// weighted voices in key order: double precision four keys at a time, single
// precision eight (AVX2 when the processor has it, chosen at run time; SSE2
// otherwise). The results are bit for bit those of the per-key code. The voice
// bank loads the lanes from its key objects (then calls invalidate()); step()
// keeps those objects up to date. Groups of eight keys whose envelopes, gates
// and smoothers have settled (held keys past their attack) skip those parts.
// No allocation, no locks; audio thread.

#include <cstddef>
#include <cstdint>

#include "ExpEnvelope.h"
#include "KeyRamp.h"
#include "WavetableOscillator.h"

struct KeyLanes
{
    static constexpr int capacity = 64; // 61 keys, padded to whole groups of eight

    int count = 0;                      // lanes in use, in key order
    bool widest = true;                 // false keeps to the SSE2 code even where AVX2 runs (tests)
    int key[capacity] = {};             // key of each lane

    // Key envelope (ExpEnvelope fields).
    alignas(32) double envOut[capacity] = {};
    alignas(32) double envCoef[capacity] = {};
    alignas(32) double envPeak[capacity] = {};
    alignas(32) double envBase[capacity] = {}; // the float base, widened
    alignas(16) int envState[capacity] = {};
    // Strings gate (KeyRamp fields) and its smoother.
    alignas(16) float gateLevel[capacity] = {};
    alignas(16) float gateAttack[capacity] = {};
    alignas(16) float gateRelease[capacity] = {};
    alignas(16) int gateState[capacity] = {};
    alignas(16) float smoothLevel[capacity] = {};
    alignas(16) float smoothCoef[capacity] = {};
    // Pitch and tables: phase = masterPhase[semitone] * octave; the Hermite
    // segment columns of the 16' (and brass) and of the 8' voice.
    alignas(32) double octave[capacity] = {};
    alignas(16) int semitone[capacity] = {};
    const float (*lowColumn[capacity])[4] = {};
    const float (*highColumn[capacity])[4] = {};

    // Tone filters of the key's voices (0 brass, 1 16', 2 8'): the state of both
    // SimpleSvf of each WavetableOscillator and their constants.
    alignas(16) float bandBand[3][capacity] = {};
    alignas(16) float bandLow[3][capacity] = {};
    alignas(16) float highBand[3][capacity] = {};
    alignas(16) float highLow[3][capacity] = {};
    alignas(16) float bandF[3][capacity] = {};
    alignas(16) float bandQ[3][capacity] = {};
    alignas(16) float highF[3][capacity] = {};
    alignas(16) float highQ[3][capacity] = {};
    alignas(16) float bandLevel[3][capacity] = {};
    alignas(16) float gain[3][capacity] = {};

    // Each voice's two filters (in the owner's oscillators), which step() keeps
    // up to date: the three oscillators of a lane's key lie in one block
    // (voiceBlock, three oscillators long), voice v's band-pass and high-pass
    // filters at bandOffset[v] and highOffset[v] bytes into it, the same for
    // every lane. Idle lanes point at spareVoices.
    WavetableOscillator* voiceBlock[capacity] = {};
    std::ptrdiff_t bandOffset[3] = {};
    std::ptrdiff_t highOffset[3] = {};
    WavetableOscillator spareVoices[3];

    // The key objects the lanes stand for, which step() keeps up to date: the
    // envelope's output, the gate's level and state, the smoother's level (the
    // envelope's state, coef and segment count change only where envEnded says
    // so, and are the owner's to write). Idle lanes point at the spares.
    ExpEnvelope* envelope[capacity] = {};
    KeyRamp* gate[capacity] = {};
    float* smoother[capacity] = {};
    ExpEnvelope spareEnvelope;
    KeyRamp spareGate;
    float spareSmoother = 0.0f;

    // Results of the last step.
    float sums[3] = {};                                // brass, 16', 8': the terms summed in lane (key) order
    bool anySilent = false;                            // some lane in use has neither envelope nor gate sounding
    bool anyEnded = false;                             // some lane's release ended
    uint64_t envelopeSounding = 0;                     // after a step with `sounding`: bit key set where the envelope sounds
    uint64_t gateSounding = 0;                         // after a step with `sounding`: bit key set where the gate sounds
    alignas(16) int silent[capacity] = {};             // non-zero where the key has neither envelope nor gate sounding
    alignas(16) float term[3][capacity] = {};          // filtered voice times its weight; +0 where not rendered
    alignas(16) float env[capacity] = {};              // envelope output as float
    alignas(16) float previousSmoothed[capacity] = {}; // smoother level before the step
    alignas(16) float lowValue[capacity] = {};         // 16' and brass sample (before the tone filter)
    alignas(16) float highValue[capacity] = {};        // 8' sample
    alignas(16) int envEnded[capacity] = {};           // the release ended in this step (state 0, coef 1)

    /** The owner calls this after it has (re)loaded any lane: forgets which
        groups had settled and which keys sounded. */
    void invalidate() noexcept;

    /** Advances lanes 0..count-1 by one sample. masterPhase: the twelve phases
        of this sample, none negative; transpose: 1.0 or 0.5; ceiling: the
        crescendo level; render: whether each voice (brass, 16', 8') is rendered
        at all (a voice renders when its section does and its key sounds);
        sounding: also fill envelopeSounding and gateSounding. */
    void step(const double* masterPhase, double transpose, float ceiling, const bool render[3],
              bool sounding = false) noexcept;

    /** VoiceBank::advanceMasterPhases on the twelve phases (the same arithmetic,
        AVX2 where the processor has it and `widest` allows it); true when every
        new phase is in [0, 1024), the phases step() may read the tables at. */
    static bool advancePhases(double* phase, const double* increment, bool widest = true) noexcept;

    // ---- Caches of step() (see invalidate) ----
    // A group of eight lanes whose envelopes, gates and smoothers came out of a
    // step bit for bit as they went in has reached a fixed point: with the same
    // ceiling the next step leaves them so again (every input of those parts is
    // a lane value that only the owner changes), and step() skips them.
    bool settled[capacity / 8] = {};
    bool settledSilent[capacity / 8] = {}; // a settled group's silent lanes in use
    uint32_t settledCeiling = 0;           // bits of the ceiling the groups settled under
    // envelopeSounding and gateSounding change only where a state changes.
    bool soundingStale = true;
};
