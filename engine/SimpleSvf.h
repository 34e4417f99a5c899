#pragma once
// Small single-precision state-variable filter (Chamberlin form);
// each WavetableOscillator has two. States are flushed to 0 at or below
// 1.1754944e-34 in magnitude.

#include <cmath>

class SimpleSvf
{
public:
    float band = 0.0f;           // band-pass state (read as the band-pass output)
    float low = 0.0f;            // low-pass state
    float f = 0.0f;              // frequency coefficient
    float q = 0.5f;              // damping
    float sampleRate = 44100.0f; // Hz

    /** f = 2 sin(pi hz / sampleRate), single precision. */
    void setCutoff(float hz) noexcept { f = cutoffCoefficient(hz, sampleRate); }

    /** The coefficient setCutoff would store, without storing it. */
    static float cutoffCoefficient(float hz, float sr) noexcept
    {
        return 2.0f * std::sin(3.1415927f * hz / sr);
    }

    /** Returns the low-pass output; `band` then holds the band-pass output. */
    float processLowpass(float x) noexcept
    {
        band = flush(f * (x - q * band - low) + band);
        low = flush(f * band + low);
        return low;
    }

    /** Returns the high-pass output. */
    float processHighpass(float x) noexcept
    {
        const float high = x - q * band - low;
        band = flush(f * high + band);
        low = flush(f * band + low);
        return high;
    }

    /** A value whose magnitude is not above 1.1754944e-34 becomes 0. */
    static float flush(float v) noexcept { return std::fabs(v) > 1.1754944e-34f ? v : 0.0f; }
};
