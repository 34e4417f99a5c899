// Key lanes: the step (KeyLanesStep.inc) compiled twice, for AVX2 and for
// the baseline SSE2, and chosen at run time. Every operation is the scalar
// code's, in the same order, per lane; nothing is contracted into fused
// multiply-adds (the targets have no FMA).

#include "KeyLanes.h"

#include "CpuFeatures.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "Wavetables.h"

// The step writes a filter's band and low states back in one pair store.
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

namespace baseline
{
#include "KeyLanesStep.inc"
} // namespace baseline

#if defined(__x86_64__) || defined(__i386__)
// The same code for AVX2 (no FMA: products and sums round as in the scalar code).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2
{
#define ZV_LANES_AVX2 1
#include "KeyLanesStep.inc"
#undef ZV_LANES_AVX2
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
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
    if (cpuHasAvx2 && widest)
    {
        avx2::step(*this, masterPhase, transpose, ceiling, render, sounding);
        return;
    }
#endif
    baseline::step(*this, masterPhase, transpose, ceiling, render, sounding);
}

bool KeyLanes::advancePhases(double* phase, const double* increment, bool widest) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (cpuHasAvx2 && widest)
        return avx2::advancePhases(phase, increment);
#endif
    return baseline::advancePhases(phase, increment);
}
#else
#error "KeyLanes needs GCC vector extensions"
#endif
