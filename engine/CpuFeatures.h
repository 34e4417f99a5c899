#pragma once
// Whether the processor running the plug-in has AVX and AVX2, asked once when
// the library loads (before any audio thread runs, so the audio thread only
// reads a constant). Units with a loop compiled twice pick the wider copy with
// them: the same operations per lane, so the same results.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZV_HAS_AVX_DISPATCH 1

// (__builtin_cpu_supports takes only a literal name.)
// Not const only so that tests can clear them and run the baseline copies.
inline bool cpuHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
inline bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
