#pragma once

#include "DelayLine.h"
#include "TriangleLfo.h"

#include <cmath>

// State-variable filter (Chamberlin form) used as the low-pass in the delay's
// feedback path. f is the frequency coefficient, q the damping.
struct DelayToneFilter
{
    float invSampleRate = 0.0f;
    float f = 0.0f;      // set by the delay time; 0 until then
    float q = 0.0f;
    float gain = 0.0f;   // input gain, sqrt(q)
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
};

// Mono echo of 5..495 ms (a 0.5 s line): the time glides through a 1 Hz
// one-pole and wobbles with a triangle LFO; the repeats are darkened by the
// tone filter and saturated, so feedback above 1 stays bounded.
//
// Threads: processSample and clear run on the audio thread; the setters write
// single floats from whichever thread applies a parameter. Nothing allocates
// after construction.
class Delay
{
public:
    /** sampleRate: engine rate in Hz. Starts with time, level, feedback and
        modulation at 0 and the LFO stopped; the tone filter passes nothing until
        the first setTime, which the processor applies right after building the unit. */
    explicit Delay (float sampleRate);

    /** Delay time, b 0..1: a fraction of the 0.5 s line, at least 0.1 (50 ms),
        read at most 0.99 (495 ms). Also sets the tone: brighter for short times,
        from 40000 / sr at b = 0 to 12000 / sr at b = 1 (computed from the unlimited b). */
    void setTime (float b) noexcept;
    /** Feedback, b 0..1 mapped to 0..1.1. */
    void setFeedback (float b) noexcept { feedback = b * 1.1f; }
    /** Echo level, b 0..1 linear; the level glides to it (time constant about 100 samples). */
    void setLevel (float b) noexcept { levelTarget = b; }
    /** Modulation LFO rate, b 0..1: b^2 * 9.999 + 0.001 Hz. */
    void setModRate (float b) noexcept { lfo.setRate (b); }
    /** Modulation depth, b 0..1 mapped to 0..0.25 of the line (up to +-62.5 ms). */
    void setModDepth (float b) noexcept { modDepth = b * 0.25f; }

    /** One sample: the input plus the echo. */
    float processSample (float x) noexcept
    {
        const float t = lfo.step() - 0.5f;  // -0.5..0.5

        float target = t * modDepth + time;

        if (target < 0.01f)
            target = 0.01f;
        else if (target > 0.99f)
            target = 0.99f;

        glidedTime = target * glideIn - glideFeedback * glidedTime;

        const float n = static_cast<float> (line.length);
        const float y = line.read (n - n * glidedTime);

        tone.low += tone.f * tone.band;
        tone.high = y * tone.gain - tone.low - tone.q * tone.band;
        tone.band += tone.f * tone.high;

        float v = tone.low;
        v = v / (std::abs (v) + 0.99f);

        line.write (v * feedback + x);

        // The 1e-6 offset keeps the smoothed level out of the denormal range.
        level = (level + 1e-6f) * levelSmoothing + levelTarget * levelInput;

        return level * v + x;
    }

    /** n samples in place: bit for bit n calls of processSample, with the
        running state held in registers for the block. */
    void processBlock (float* x, int n) noexcept;

    /** Zeroes the line and the tone filter states; index, glide, level, settings and LFO stay. */
    void clear() noexcept;

private:
    static constexpr float levelSmoothing = 0.99f;
    static constexpr float levelInput = 1.0f - 0.99f;  // 0.0099999905 in single precision

    // user values
    float time = 0.0f;        // fraction of the line
    float levelTarget = 0.0f;
    float feedback = 0.0f;
    float modDepth = 0.0f;
    // derived
    float glideIn;            // 1 - p, p = exp(-2 pi / sr): a 1 Hz one-pole
    float glideFeedback;      // -p
    // running state
    TriangleLfo lfo;
    DelayLine line;
    DelayToneFilter tone;
    float glidedTime = 0.0f;
    float level = 0.0f;       // smoothed
};
