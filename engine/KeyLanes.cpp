// Key lanes: GCC vector extensions, compiled twice (AVX2 and the baseline
// SSE2) and chosen at run time. Every operation is the scalar code's, in the
// same order, per lane; nothing is contracted into fused multiply-adds (the
// targets have no FMA).

#include "KeyLanes.h"

#include <cstring>

#include "Wavetables.h"

#if defined(__GNUC__)
// The 32-byte vectors pass only between always-inlined helpers, never across a
// call, so the ABI note about them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
typedef double D4 __attribute__((vector_size(32)));
typedef long long L4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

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

// One step of four lanes starting at i.
inline __attribute__((always_inline)) void stepFour(KeyLanes& k, int i, const double* masterPhase, double transpose,
                                                    float ceiling) noexcept
{
    const D4 zero = { 0.0, 0.0, 0.0, 0.0 };
    const D4 one = { 1.0, 1.0, 1.0, 1.0 };

    // ---- Key envelope (ExpEnvelope::process).
    const D4 out = load<D4>(k.envOut + i);
    const D4 coef = load<D4>(k.envCoef + i);
    const D4 peak = load<D4>(k.envPeak + i);
    const I4 state = load<I4>(k.envState + i);
    const D4 next = coef * out + load<D4>(k.envBase + i);
    const L4 idle = wide(state == 0);
    const L4 attack = wide((state == 1) | (state == 3));
    const L4 releasing = wide(state == 2);
    const D4 attacked = next >= peak ? peak : next;
    const L4 ended = releasing & (next <= zero);
    const D4 released = ended ? zero : next;
    D4 e = idle ? zero : (attack ? attacked : (releasing ? released : out));
    const D4 magnitude = e < zero ? -e : e;
    e = magnitude > (double)1e-34f ? e : zero;
    e = e < zero ? zero : (e > one ? one : e);
    store(k.envOut + i, e);
    const I4 endedInt = __builtin_convertvector(ended, I4);
    store(k.envState + i, endedInt ? (I4){ 0, 0, 0, 0 } : state);
    store(k.envCoef + i, ended ? one : coef);
    store(k.env + i, __builtin_convertvector(e, F4));
    store(k.envEnded + i, endedInt & 1);

    // ---- Strings gate (KeyRamp::process) and smoother.
    const F4 c = { ceiling, ceiling, ceiling, ceiling };
    const F4 fzero = { 0.0f, 0.0f, 0.0f, 0.0f };
    const F4 fone = { 1.0f, 1.0f, 1.0f, 1.0f };
    const F4 level = load<F4>(k.gateLevel + i);
    const I4 gs = load<I4>(k.gateState + i);
    const F4 rising = level + load<F4>(k.gateAttack + i);
    const F4 holding = c < fone ? c : fone;
    const F4 falling = level - load<F4>(k.gateRelease + i);
    const F4 newLevel =
        gs == 0 ? fzero : (gs == 1 ? rising : (gs == 2 ? holding : (gs == 3 ? falling : level)));
    const I4 two = { 2, 2, 2, 2 };
    const I4 none = { 0, 0, 0, 0 };
    const I4 newState = (gs == 1) & (rising > c) ? two : ((gs == 3) & (falling <= fzero) ? none : gs);
    store(k.gateLevel + i, newLevel);
    store(k.gateState + i, newState);
    const F4 previous = load<F4>(k.smoothLevel + i);
    store(k.previousSmoothed + i, previous);
    store(k.smoothLevel + i, previous + (newLevel - previous) * load<F4>(k.smoothCoef + i));

    // ---- Table positions (WavetableOscillator::foldPosition) and segment reads.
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
    store(k.highValid + i, __builtin_convertvector(folded >= zero, I4) & 1);

    const I4 lowRow = __builtin_convertvector(lowPos, I4);
    const D4 lowFrac = lowPos - __builtin_convertvector(lowRow, D4);
    const I4 highRow = __builtin_convertvector(highPos < zero ? zero : highPos, I4);
    const D4 highFrac = highPos - __builtin_convertvector(highRow, D4);
    D4 a, b, cc, y0, ha, hb, hc, hy;
    for (int l = 0; l < 4; ++l)
    {
        const float* s = k.lowColumn[i + l][lowRow[l]];
        a[l] = s[0], b[l] = s[1], cc[l] = s[2], y0[l] = s[3];
        const float* h = k.highColumn[i + l][highRow[l]];
        ha[l] = h[0], hb[l] = h[1], hc[l] = h[2], hy[l] = h[3];
    }
    store(k.lowValue + i, __builtin_convertvector(((a * lowFrac - b) * lowFrac + cc) * lowFrac + y0, F4));
    store(k.highValue + i, __builtin_convertvector(((ha * highFrac - hb) * highFrac + hc) * highFrac + hy, F4));
}

inline __attribute__((always_inline)) void stepAll(KeyLanes& k, const double* masterPhase, double transpose,
                                                   float ceiling) noexcept
{
    for (int i = 0; i < k.count; i += 4)
        stepFour(k, i, masterPhase, transpose, ceiling);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void stepAvx2(KeyLanes& k, const double* masterPhase, double transpose,
                                              float ceiling) noexcept
{
    stepAll(k, masterPhase, transpose, ceiling);
}

bool detectAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
// Fixed once at start-up, before any audio thread runs.
const bool haveAvx2 = detectAvx2();
#endif

void stepBaseline(KeyLanes& k, const double* masterPhase, double transpose, float ceiling) noexcept
{
    stepAll(k, masterPhase, transpose, ceiling);
}
} // namespace

void KeyLanes::step(const double* masterPhase, double transpose, float ceiling) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (haveAvx2)
    {
        stepAvx2(*this, masterPhase, transpose, ceiling);
        return;
    }
#endif
    stepBaseline(*this, masterPhase, transpose, ceiling);
}
#else
#error "KeyLanes needs GCC vector extensions"
#endif
