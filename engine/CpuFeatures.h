#pragma once
// Whether the processor running the plug-in has AVX, asked once when the
// library loads (before any audio thread runs, so the audio thread only reads
// a constant). Units with a loop compiled twice pick the AVX copy with it: the
// same instructions in AVX's three-operand encoding, so the same results.

#if defined(__x86_64__) || defined(__i386__)
#define ZV_HAS_AVX_DISPATCH 1

inline bool detectCpuAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

// Not const only so that tests can clear it and run the baseline copies.
inline bool cpuHasAvx = detectCpuAvx();
#endif
