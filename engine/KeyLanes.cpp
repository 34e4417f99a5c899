// Key lanes: GCC vector extensions, compiled twice (AVX2 and the baseline
// SSE2) and chosen at run time. Every operation is the scalar code's, in the
// same order, per lane; nothing is contracted into fused multiply-adds (the
// targets have no FMA).

#include "KeyLanes.h"

#include <cstring>

#include "Wavetables.h"

#include <cstddef>

// The pair stores below write a filter's band and low states in one go.
static_assert(offsetof(SimpleSvf, low) == offsetof(SimpleSvf, band) + sizeof(float), "band, then low");

#if defined(__GNUC__)
// The 32-byte vectors pass only between always-inlined helpers, never across a
// call, so the ABI note about them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// Two-vector shuffles with constant lane indices, in GCC's and clang's spelling.
#if defined(__clang__)
 #define ZV_SHUFFLE(Mask, a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
 #define ZV_SHUFFLE(Mask, a, b, ...) __builtin_shuffle(a, b, (Mask){ __VA_ARGS__ })
#endif

typedef double D4 __attribute__((vector_size(32)));
typedef long long L4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));
typedef int I8 __attribute__((vector_size(32)));

template <typename V, typename T>
inline __attribute__((always_inline)) V load(const T* p) noexcept
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
inline __attribute__((always_inline)) void store(T* p, const V& v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

inline __attribute__((always_inline)) L4 wide(I4 m) noexcept { return __builtin_convertvector(m, L4); }

// True when any lane of a comparison mask is set.
template <typename M>
inline __attribute__((always_inline)) bool anyLane(M m) noexcept
{
    uint64_t words[sizeof(M) / 8];
    std::memcpy(words, &m, sizeof m);
    uint64_t any = 0;
    for (uint64_t w : words)
        any |= w;
    return any != 0;
}

// SimpleSvf::flush on eight lanes.
inline __attribute__((always_inline)) F8 flush(F8 v) noexcept
{
    const F8 magnitude = (F8)((I8)v & 0x7fffffff); // |v|: the sign bit cleared
    return (F8)((I8)v & (magnitude > 1.1754944e-34f));
}

// WavetableOscillator::applyToneFilter of voice v on eight lanes, where `on`;
// its term is the filtered sample times weight there, +0 elsewhere.
inline __attribute__((always_inline)) F8 toneFilter(KeyLanes& k, int v, int i, F8 x, F8 weight, I8 on) noexcept
{
    const F8 bBand = load<F8>(k.bandBand[v] + i), bLow = load<F8>(k.bandLow[v] + i);
    const F8 hBand = load<F8>(k.highBand[v] + i), hLow = load<F8>(k.highLow[v] + i);
    const F8 bF = load<F8>(k.bandF[v] + i), hF = load<F8>(k.highF[v] + i);
    // bandSvf.processLowpass(x).
    const F8 band = flush(bF * ((x - load<F8>(k.bandQ[v] + i) * bBand) - bLow) + bBand);
    const F8 low = flush(bF * band + bLow);
    const F8 shaped = x + load<F8>(k.bandLevel[v] + i) * band;
    // highpassSvf.processHighpass(gain * shaped).
    const F8 in = load<F8>(k.gain[v] + i) * shaped;
    const F8 high = (in - load<F8>(k.highQ[v] + i) * hBand) - hLow;
    const F8 hb = flush(hF * high + hBand);
    const F8 hl = flush(hF * hb + hLow);
    const F8 newBand = on ? band : bBand, newLow = on ? low : bLow;
    const F8 newHighBand = on ? hb : hBand, newHighLow = on ? hl : hLow;
    store(k.bandBand[v] + i, newBand);
    store(k.bandLow[v] + i, newLow);
    store(k.highBand[v] + i, newHighBand);
    store(k.highLow[v] + i, newHighLow);
    const F8 none = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const F8 term = on ? high * weight : none;
    store(k.term[v] + i, term);

    // Both filters' {band, low} back into the oscillators (unchanged values
    // where the voice did not render).
    const F8 bandPairs0 = ZV_SHUFFLE(I8, newBand, newLow, 0, 8, 1, 9, 2, 10, 3, 11);
    const F8 bandPairs4 = ZV_SHUFFLE(I8, newBand, newLow, 4, 12, 5, 13, 6, 14, 7, 15);
    const F8 highPairs0 = ZV_SHUFFLE(I8, newHighBand, newHighLow, 0, 8, 1, 9, 2, 10, 3, 11);
    const F8 highPairs4 = ZV_SHUFFLE(I8, newHighBand, newHighLow, 4, 12, 5, 13, 6, 14, 7, 15);
    for (int l = 0; l < 4; ++l)
    {
        std::memcpy(&k.bandFilter[v][i + l]->band, reinterpret_cast<const float*>(&bandPairs0) + 2 * l, 2 * sizeof(float));
        std::memcpy(&k.bandFilter[v][i + 4 + l]->band, reinterpret_cast<const float*>(&bandPairs4) + 2 * l, 2 * sizeof(float));
        std::memcpy(&k.highFilter[v][i + l]->band, reinterpret_cast<const float*>(&highPairs0) + 2 * l, 2 * sizeof(float));
        std::memcpy(&k.highFilter[v][i + 4 + l]->band, reinterpret_cast<const float*>(&highPairs4) + 2 * l, 2 * sizeof(float));
    }
    return term;
}

// Key envelope (ExpEnvelope::process) of four lanes from i. Returns the lanes
// whose output changed; `ended` gets the lanes whose release ended.
inline __attribute__((always_inline)) L4 envelopeFour(KeyLanes& k, int i, L4& ended) noexcept
{
    const D4 zero = { 0.0, 0.0, 0.0, 0.0 };
    const D4 one = { 1.0, 1.0, 1.0, 1.0 };
    const D4 out = load<D4>(k.envOut + i);
    const D4 coef = load<D4>(k.envCoef + i);
    const D4 peak = load<D4>(k.envPeak + i);
    const I4 state = load<I4>(k.envState + i);
    const D4 next = coef * out + load<D4>(k.envBase + i);
    const L4 idle = wide(state == 0);
    const L4 attack = wide((state == 1) | (state == 3));
    const L4 releasing = wide(state == 2);
    const D4 attacked = next >= peak ? peak : next;
    ended = releasing & (next <= zero);
    const D4 released = ended ? zero : next;
    D4 e = idle ? zero : (attack ? attacked : (releasing ? released : out));
    const D4 magnitude = (D4)((L4)e & 0x7fffffffffffffffll);
    e = (D4)((L4)e & (magnitude > (double)1e-34f));
    e = e < zero ? zero : (e > one ? one : e);
    store(k.envOut + i, e);
    const I4 endedInt = __builtin_convertvector(ended, I4);
    const I4 newEnvState = endedInt ? (I4){ 0, 0, 0, 0 } : state;
    store(k.envState + i, newEnvState);
    store(k.envCoef + i, ended ? one : coef);
    store(k.env + i, __builtin_convertvector(e, F4));
    store(k.envEnded + i, endedInt & 1);
    return (L4)e != (L4)out;
}

// Table positions (WavetableOscillator::foldPosition) and segment reads of
// four lanes from i: the 16' (and brass) and the 8' sample.
inline __attribute__((always_inline)) void readFour(KeyLanes& k, int i, const double* masterPhase,
                                                    double transpose) noexcept
{
    const D4 zero = { 0.0, 0.0, 0.0, 0.0 };
    const D4 phase = D4{ masterPhase[k.semitone[i]], masterPhase[k.semitone[i + 1]], masterPhase[k.semitone[i + 2]],
                         masterPhase[k.semitone[i + 3]] }
                     * load<D4>(k.octave + i);
    const double L = (double)wavetableCycle;
    const D4 cycle = { L, L, L, L };
    const D4 lowPhase = (transpose * 0.5) * phase;
    const D4 pos = L * lowPhase;
    const D4 j = __builtin_convertvector(__builtin_convertvector(pos * (1.0 / L), I4), D4);
    D4 r = pos - j * L;
    r = r <= zero ? r + L : (r > cycle ? r - L : r);
    const D4 folded = pos > cycle ? r : pos;
    const D4 lowPos = zero < folded ? folded : zero;
    D4 highPos = 2.0 * folded;
    highPos = highPos > cycle ? highPos - L : highPos;

    const I4 lowRow = __builtin_convertvector(lowPos, I4);
    const D4 lowFrac = lowPos - __builtin_convertvector(lowRow, D4);
    const I4 highRow = __builtin_convertvector(highPos, I4);
    const D4 highFrac = highPos - __builtin_convertvector(highRow, D4);
    // Four segment rows {a, b, c, y0} per voice, transposed into lanes.
    F4 r0 = load<F4>(k.lowColumn[i][lowRow[0]]), r1 = load<F4>(k.lowColumn[i + 1][lowRow[1]]);
    F4 r2 = load<F4>(k.lowColumn[i + 2][lowRow[2]]), r3 = load<F4>(k.lowColumn[i + 3][lowRow[3]]);
    F4 t0 = ZV_SHUFFLE(I4, r0, r1, 0, 4, 1, 5), t1 = ZV_SHUFFLE(I4, r2, r3, 0, 4, 1, 5);
    F4 t2 = ZV_SHUFFLE(I4, r0, r1, 2, 6, 3, 7), t3 = ZV_SHUFFLE(I4, r2, r3, 2, 6, 3, 7);
    D4 a = __builtin_convertvector(ZV_SHUFFLE(I4, t0, t1, 0, 1, 4, 5), D4);
    D4 b = __builtin_convertvector(ZV_SHUFFLE(I4, t0, t1, 2, 3, 6, 7), D4);
    D4 cc = __builtin_convertvector(ZV_SHUFFLE(I4, t2, t3, 0, 1, 4, 5), D4);
    D4 y0 = __builtin_convertvector(ZV_SHUFFLE(I4, t2, t3, 2, 3, 6, 7), D4);
    const F4 lowValue = __builtin_convertvector(((a * lowFrac - b) * lowFrac + cc) * lowFrac + y0, F4);
    r0 = load<F4>(k.highColumn[i][highRow[0]]), r1 = load<F4>(k.highColumn[i + 1][highRow[1]]);
    r2 = load<F4>(k.highColumn[i + 2][highRow[2]]), r3 = load<F4>(k.highColumn[i + 3][highRow[3]]);
    t0 = ZV_SHUFFLE(I4, r0, r1, 0, 4, 1, 5), t1 = ZV_SHUFFLE(I4, r2, r3, 0, 4, 1, 5);
    t2 = ZV_SHUFFLE(I4, r0, r1, 2, 6, 3, 7), t3 = ZV_SHUFFLE(I4, r2, r3, 2, 6, 3, 7);
    a = __builtin_convertvector(ZV_SHUFFLE(I4, t0, t1, 0, 1, 4, 5), D4);
    b = __builtin_convertvector(ZV_SHUFFLE(I4, t0, t1, 2, 3, 6, 7), D4);
    cc = __builtin_convertvector(ZV_SHUFFLE(I4, t2, t3, 0, 1, 4, 5), D4);
    y0 = __builtin_convertvector(ZV_SHUFFLE(I4, t2, t3, 2, 3, 6, 7), D4);
    const F4 highValue = __builtin_convertvector(((a * highFrac - b) * highFrac + cc) * highFrac + y0, F4);
    store(k.lowValue + i, lowValue);
    store(k.highValue + i, highValue);
}

// Envelopes, gates and smoothers of the eight lanes from i (group g), their
// objects and the silent lanes. Leaves the group settled when nothing changed.
inline __attribute__((always_inline)) void stepKeysEight(KeyLanes& k, int i, int g, float ceiling) noexcept
{
    // A second half of idle lanes (a group only partly in use) keeps its silent state.
    const L4 none4 = { 0, 0, 0, 0 };
    L4 ended0 = none4, ended1 = none4;
    L4 changed = envelopeFour(k, i, ended0);
    if (i + 4 < k.count)
        changed |= envelopeFour(k, i + 4, ended1);

    // ---- Strings gate (KeyRamp::process) and smoother.
    const F8 c = { ceiling, ceiling, ceiling, ceiling, ceiling, ceiling, ceiling, ceiling };
    const F8 fzero = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const F8 fone = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    const F8 level = load<F8>(k.gateLevel + i);
    const I8 gs = load<I8>(k.gateState + i);
    const F8 rising = level + load<F8>(k.gateAttack + i);
    const F8 holding = c < fone ? c : fone;
    const F8 falling = level - load<F8>(k.gateRelease + i);
    const F8 newLevel =
        gs == 0 ? fzero : (gs == 1 ? rising : (gs == 2 ? holding : (gs == 3 ? falling : level)));
    const I8 two = { 2, 2, 2, 2, 2, 2, 2, 2 };
    const I8 none = { 0, 0, 0, 0, 0, 0, 0, 0 };
    const I8 newState = ((gs == 1) & (rising > c)) ? two : (((gs == 3) & (falling <= fzero)) ? none : gs);
    store(k.gateLevel + i, newLevel);
    store(k.gateState + i, newState);
    const F8 previous = load<F8>(k.smoothLevel + i);
    store(k.previousSmoothed + i, previous);
    const F8 smoothed = previous + (newLevel - previous) * load<F8>(k.smoothCoef + i);
    store(k.smoothLevel + i, smoothed);
    const I8 stateChanged = newState != gs;
    changed |= (L4)(((I8)newLevel != (I8)level) | stateChanged | ((I8)smoothed != (I8)previous));

    // Bit for bit unchanged envelopes, gates and smoothers need no store.
    if (anyLane(changed | ended0 | ended1))
        for (int l = 0; l < 8; ++l)
        {
            k.envelope[i + l]->output = k.envOut[i + l];
            k.gate[i + l]->level = newLevel[l];
            k.gate[i + l]->state = newState[l];
            *k.smoother[i + l] = smoothed[l];
        }

    // ---- Keys with neither envelope nor gate sounding; ends and state changes.
    const I8 lane = I8{ 0, 1, 2, 3, 4, 5, 6, 7 } + i;
    const I8 silent = ~((load<I8>(k.envState + i) != 0) | (newState != 0)) & (lane < k.count);
    store(k.silent + i, silent);
    bool groupSilent = false;
    if (anyLane((L4)(silent | stateChanged) | ended0 | ended1))
    {
        groupSilent = anyLane(silent);
        const bool ended = anyLane(ended0 | ended1);
        k.anySilent = k.anySilent || groupSilent;
        k.anyEnded = k.anyEnded || ended;
        k.soundingStale = k.soundingStale || ended || anyLane(stateChanged);
    }
    k.settled[g] = !anyLane(changed | ended0 | ended1);
    k.settledSilent[g] = groupSilent;
}

// Eight lanes from i: envelopes, gates and smoothers (unless settled), the
// double-precision table reads four at a time, then the tone filters (single
// precision) eight at a time.
inline __attribute__((always_inline)) void stepEight(KeyLanes& k, int i, const double* masterPhase, double transpose,
                                                     float ceiling, bool settled, const bool render[3],
                                                     float sums[3]) noexcept
{
    const int g = i / 8;
    if (settled && k.settled[g])
        k.anySilent = k.anySilent || k.settledSilent[g];
    else
        stepKeysEight(k, i, g, ceiling);

    readFour(k, i, masterPhase, transpose);
    if (i + 4 < k.count)
        readFour(k, i + 4, masterPhase, transpose);

    // ---- Tone filters of the voices that sound, and their weighted samples.
    const F8 fzero = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const I8 brassOn = load<I8>(k.envState + i) != 0;
    const I8 stringsOn = load<I8>(k.gateState + i) != 0;
    const F8 smoothed = load<F8>(k.smoothLevel + i);
    const F8 lowValue = load<F8>(k.lowValue + i);
    F8 terms[3] = { fzero, fzero, fzero };
    if (render[0])
        terms[0] = toneFilter(k, 0, i, lowValue, load<F8>(k.env + i), brassOn);
    else
        store(k.term[0] + i, fzero);
    if (render[1])
        terms[1] = toneFilter(k, 1, i, lowValue, smoothed, stringsOn);
    else
        store(k.term[1] + i, fzero);
    if (render[2])
        terms[2] = toneFilter(k, 2, i, load<F8>(k.highValue + i), smoothed, stringsOn);
    else
        store(k.term[2] + i, fzero);
    // The sums in lane order; a voice that did not render adds +0, which leaves
    // a sum that started at +0 exactly as it was (it is never -0).
    for (int v = 0; v < 3; ++v)
    {
        if (!render[v])
            continue;
        float sum = sums[v];
        for (int l = 0; l < 8; ++l)
            sum += terms[v][l];
        sums[v] = sum;
    }
}

// The keys whose envelope and gate sound, from the lanes' states (rarely: only
// after a state changed).
inline void findSounding(KeyLanes& k) noexcept
{
    uint64_t envelopes = 0, gates = 0;
    for (int l = 0; l < k.count; ++l)
    {
        envelopes |= (uint64_t)(k.envState[l] != 0) << k.key[l];
        gates |= (uint64_t)(k.gateState[l] != 0) << k.key[l];
    }
    k.envelopeSounding = envelopes;
    k.gateSounding = gates;
    k.soundingStale = false;
}

inline __attribute__((always_inline)) void stepAll(KeyLanes& k, const double* masterPhase, double transpose,
                                                   float ceiling, const bool render[3], bool sounding) noexcept
{
    float sums[3] = { 0.0f, 0.0f, 0.0f };
    k.anySilent = k.anyEnded = false;
    // Settled groups stay so under the ceiling they settled at.
    uint32_t ceilingBits;
    std::memcpy(&ceilingBits, &ceiling, sizeof ceilingBits);
    const bool settled = ceilingBits == k.settledCeiling;
    k.settledCeiling = ceilingBits;
    for (int i = 0; i < k.count; i += 8)
        stepEight(k, i, masterPhase, transpose, ceiling, settled, render, sums);
    k.sums[0] = sums[0];
    k.sums[1] = sums[1];
    k.sums[2] = sums[2];
    if (sounding && k.soundingStale)
        findSounding(k);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void stepAvx2(KeyLanes& k, const double* masterPhase, double transpose,
                                              float ceiling, const bool render[3], bool sounding) noexcept
{
    stepAll(k, masterPhase, transpose, ceiling, render, sounding);
}

bool detectAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
// Fixed once at start-up, before any audio thread runs.
const bool haveAvx2 = detectAvx2();
#endif

void stepBaseline(KeyLanes& k, const double* masterPhase, double transpose, float ceiling,
                  const bool render[3], bool sounding) noexcept
{
    stepAll(k, masterPhase, transpose, ceiling, render, sounding);
}
} // namespace

void KeyLanes::invalidate() noexcept
{
    for (bool& s : settled)
        s = false;
    soundingStale = true;
}

void KeyLanes::step(const double* masterPhase, double transpose, float ceiling, const bool render[3],
                    bool sounding) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (haveAvx2 && widest)
    {
        stepAvx2(*this, masterPhase, transpose, ceiling, render, sounding);
        return;
    }
#endif
    stepBaseline(*this, masterPhase, transpose, ceiling, render, sounding);
}
#else
#error "KeyLanes needs GCC vector extensions"
#endif
