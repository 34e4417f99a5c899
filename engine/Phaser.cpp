/*
 * Implements the phaser's setters and its block path. The setters for depth and manual recompute
 * sweepRange and sweepOffset from both values. processBlock hands the block to processStages,
 * which runs the same arithmetic as process. There the stage count is a template argument, and the
 * LFO, the chain value, the feedback sample and the all-pass states are held in locals and written
 * back after the loop.
 */
#include "Phaser.h"

Phaser::Phaser (float sampleRate) noexcept
    : sweepRange (sweepSpan * depth),
      sweepOffset (sweepSpan * manual * (1.0f - depth) + sweepMin),
      lfo (sampleRate)
{
    lfo.setRate (0.1f);
}

void Phaser::setRate (float b) noexcept
{
    lfo.setRate (b);
}

void Phaser::setDepth (float b) noexcept
{
    depth = b;
    sweepRange = sweepSpan * b;
    // Example: depth 0.75 and manual 0.5 give a range of 0.345 and an offset of 0.5375; depth 1
    // leaves the offset at sweepMin.
    sweepOffset = sweepSpan * manual * (1.0f - b) + sweepMin;
}

void Phaser::setManual (float b) noexcept
{
    manual = b;
    sweepRange = depth * sweepSpan;
    sweepOffset = sweepSpan * b * (1.0f - depth) + sweepMin;
}

void Phaser::setFeedback (float b) noexcept
{
    // b = 0 gives 0.3 and b = 1 gives 0.9.
    feedback = b * 0.6f + 0.3f;
}

void Phaser::setType (float b) noexcept
{
    stages = b > 0.5f ? 4 : 2;
}

void Phaser::clear() noexcept
{
    for (auto& s : state)
        s = 0.0f;

    lastOut = 0.0f;
}

template <int numStages>
void Phaser::processStages (float* x, int n) noexcept
{
    // process, with the state in locals and the stage count fixed.
    TriangleLfo sweep = lfo;
    float chain = current;
    float previous = lastOut;
    float s[4] = { state[0], state[1], state[2], state[3] };
    const float range = sweepRange, offset = sweepOffset, back = feedback;
    for (int i = 0; i < n; ++i)
    {
        const float h = x[i] * 0.5f;
        const float t = sweep.step();
        const float c = (1.0f - t * t) * range + offset;
        chain = h - back * previous;
        for (int k = 0; k < numStages; ++k)
        {
            const float d = s[k] - chain * c;
            s[k] = d * c + chain;
            chain = d;
        }
        previous = chain;
        x[i] = h - chain;
    }
    // Writing the LFO phase and the running values back lets a later process or processBlock
    // continue the same sample sequence.
    lfo.phase = sweep.phase;
    current = chain;
    lastOut = previous;
    for (int k = 0; k < 4; ++k)
        state[k] = s[k];
}

void Phaser::processBlock (float* x, int n) noexcept
{
    if (n <= 0)
        return;
    // Any other stage count falls back to the per-sample process, which reads stages at run time.
    if (stages == 4)
        processStages<4> (x, n);
    else if (stages == 2)
        processStages<2> (x, n);
    else
        for (int i = 0; i < n; ++i)
            x[i] = process (x[i]);
}
