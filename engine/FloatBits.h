#pragma once

#include <cstdint>
#include <cstring>

// Bit-exact tests on single-precision samples, for the units' rest checks:
// +0 and -0 differ here, and a NaN equals itself.

inline uint32_t bitsOf(float v) noexcept
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline bool sameBits(float a, float b) noexcept { return bitsOf(a) == bitsOf(b); }

/** Whether every value of x[0..n) has the bits of v (a loop without an early
    exit, so it runs in vector lanes). */
inline bool allBitsEqual(const float* x, int n, float v) noexcept
{
    const uint32_t want = bitsOf(v);
    uint32_t differ = 0;
    for (int i = 0; i < n; ++i)
        differ |= bitsOf(x[i]) ^ want;
    return differ == 0;
}
