#pragma once

#include "DelayLine.h"
#include "TriangleLfo.h"

#include <algorithm>
#include <cmath>

// Stereo chorus: turns the (still mono) signal into stereo with three short
// modulated delay lines (5, 2 and 3 ms). Line 0 recirculates and feeds line 1,
// whose output goes left; line 1 feeds line 2, whose output goes right.
//
// Threads: processStereo and clear run on the audio thread; the setters write
// single floats from whichever thread applies a parameter. Nothing allocates
// after construction.
class Chorus
{
public:
    /** sampleRate: engine rate in Hz. Starts with the LFO stopped, depth 0 and no feedback. */
    explicit Chorus (float sampleRate);

    /** LFO rate, b 0..1: b^2 * 9.999 + 0.001 Hz. */
    void setRate (float b) noexcept { lfo.setRate (b); }
    /** Modulation depth and wet amount, b 0..1 mapped to 0..0.85; the depth glides
        to it with a time constant of about 100 samples. */
    void setDepth (float b) noexcept { depthTarget = b * 0.85f; }
    /** Feedback of the 5 ms line, b 0..1 mapped to 0..0.95. */
    void setFeedback (float b) noexcept { feedback = b * 0.95f; }

    /** One frame in place. */
    void processStereo (float& left, float& right) noexcept
    {
        // The 1e-6 offset keeps the smoothed depth out of the denormal range.
        depth = (depth + 1e-6f) * smoothing + depthTarget * smoothingInput;

        const float mono = (left + right) * 0.5f;
        const float m = lfo.step() * depth + 0.1f;  // 0.1..0.95

        const float n0 = static_cast<float> (lines[0].length);
        const float y0 = lines[0].read (n0 - n0 * m);
        lines[0].write (y0 * feedback + mono);

        const float n1 = static_cast<float> (lines[1].length);
        const float y1 = lines[1].read (n1 - (1.0f - m) * n1);
        lines[1].write (y0 + mono);

        const float n2 = static_cast<float> (lines[2].length);
        const float y2 = lines[2].read (n2 - (1.0f - 0.75f * m) * n2);
        lines[2].write (y1);

        // crossfadeDryWet: at depth 0.85 the dry part is 0.3 and the wet part 1.
        const float wet = std::min (1.0f, 2.0f * depth);
        const float dry = std::min (1.0f, 2.0f - 2.0f * depth);
        left = left * dry + wet * y1;
        right = right * dry + wet * y2;
    }

    /** n frames in place: bit for bit n calls of processStereo, with the
        running state held in registers for the block. */
    void processBlock (float* left, float* right, int n) noexcept;

    /** Zeroes the three lines; indices, depth, settings and LFO stay. */
    void clear() noexcept;

private:
    static constexpr float smoothing = 0.99f;
    static constexpr float smoothingInput = 1.0f - 0.99f;  // 0.0099999905 in single precision

    // user values
    float depthTarget = 0.0f;
    float feedback = 0.0f;
    // running state
    TriangleLfo lfo;
    DelayLine lines[3];
    float depth = 0.0f;  // smoothed
};
