#pragma once

#include <cmath>

// Triangle oscillator shared by the phaser, the chorus and the delay.
// Runs on the audio thread; setRate may also be called from the thread that
// applies a parameter (it writes one float).
struct TriangleLfo
{
    float phase = 0.0f;          // 0..1
    float invSampleRate = 0.0f;  // 1 / engine rate
    float increment = 0.0f;      // phase step per sample

    explicit TriangleLfo (float sampleRate) noexcept : invSampleRate (1.0f / sampleRate) {}

    /** Sets the rate from a normalised value 0..1: b^2 * 9.999 + 0.001 Hz,
        i.e. 0.001 Hz at 0 and 10 Hz at 1 (square law for fine control of slow rates). */
    void setRate (float b) noexcept { increment = (b * b * 9.999f + 0.001f) * invSampleRate; }

    /** Advances one sample and returns the triangle |2 * phase - 1|, 0..1
        (1 at phase 0 and 1, 0 at phase 0.5). */
    float step() noexcept
    {
        phase += increment;

        if (phase > 1.0f)
            phase -= 1.0f;

        return std::abs (2.0f * phase - 1.0f);
    }
};
