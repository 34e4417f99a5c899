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
