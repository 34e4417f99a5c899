#pragma once

#include "TriangleLfo.h"

// Mono phaser: 2 or 4 first-order all-pass stages whose coefficient a triangle
// LFO sweeps, with negative feedback around the chain. The output is half the
// input minus the chain output, so at every depth the dry signal is coloured.
//
// Threads: process and clear run on the audio thread; the setters write single
// values and are called by whichever thread applies a parameter.
class Phaser
{
public:
    /** sampleRate: engine rate in Hz. Starts with the LFO at the rate of b = 0.1
        (0.10099 Hz), depth 0.75, manual 0.5, feedback 0.6 and 4 stages. */
    explicit Phaser (float sampleRate) noexcept;

    /** LFO rate, b 0..1: b^2 * 9.999 + 0.001 Hz (0.001..10 Hz). */
    void setRate (float b) noexcept;
    /** Sweep depth, b 0..1: 0 holds the coefficient at the manual position,
        1 sweeps the whole range 0.48..0.94 whatever manual says. */
    void setDepth (float b) noexcept;
    /** Manual position of the sweep, b 0..1 (counts only while depth < 1). */
    void setManual (float b) noexcept;
    /** Feedback amount, b 0..1 mapped to 0.3..0.9. */
    void setFeedback (float b) noexcept;
    /** Number of stages: 4 when b > 0.5, else 2. */
    void setType (float b) noexcept;

    /** One sample, no allocation. */
    float process (float x) noexcept
    {
        const float h = x * 0.5f;
        const float t = lfo.step();
        const float c = (1.0f - t * t) * sweepRange + sweepOffset;  // 0.48..0.94

        current = h - feedback * lastOut;

        for (int i = 0; i < stages; ++i)
        {
            // y[n] = -c x[n] + x[n-1] + c y[n-1], one state value per stage
            const float d = state[i] - current * c;
            state[i] = d * c + current;
            current = d;
        }

        lastOut = current;
        return h - current;
    }

    /** n samples in place: bit for bit n calls of process, with the running
        state held in registers for the block. */
    void processBlock (float* x, int n) noexcept;

    /** Zeroes the all-pass states and the feedback sample; settings and LFO phase stay. */
    void clear() noexcept;

private:
    template <int numStages>
    void processStages (float* x, int n) noexcept;

    static constexpr float sweepMin = 0.48f;
    static constexpr float sweepSpan = 0.46f;

    // user values
    float manual = 0.5f;
    float depth = 0.75f;
    float feedback = 0.6f;
    int stages = 4;
    // derived
    float sweepRange;
    float sweepOffset;
    // running state
    TriangleLfo lfo;
    float current = 0.0f;   // working value of the chain
    float lastOut = 0.0f;   // chain output of the previous sample
    float state[4] = {};
};
