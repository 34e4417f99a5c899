/*
 * Sets the three line lengths from the sample rate and runs the chorus over a block: the LFO,
 * smoothed depth and line cursors are copied into locals, each frame repeats processStereo's
 * arithmetic in the same order, and the state is stored back at the end so the next block or
 * processStereo call carries on from it.
 */
#include "Chorus.h"

Chorus::Chorus (float sampleRate) : lfo (sampleRate)
{
    // Truncated to whole samples, e.g. at 48000 Hz the lengths are 240, 96 and 144.
    lines[0].setLength (static_cast<int> (sampleRate * 0.005f));
    lines[1].setLength (static_cast<int> (sampleRate * 0.002f));
    lines[2].setLength (static_cast<int> (sampleRate * 0.003f));
    clear();
}

void Chorus::clear() noexcept
{
    for (auto& line : lines)
        line.clear();
}

void Chorus::processBlock (float* left, float* right, int n) noexcept
{
    // processStereo, with the state in locals.
    TriangleLfo sweep = lfo;
    float smoothed = depth;
    const float target = depthTarget, back = feedback;
    DelayLine::Cursor line0 = lines[0].cursor(), line1 = lines[1].cursor(), line2 = lines[2].cursor();
    const float n0 = static_cast<float> (line0.length);
    const float n1 = static_cast<float> (line1.length);
    const float n2 = static_cast<float> (line2.length);
    for (int i = 0; i < n; ++i)
    {
        smoothed = (smoothed + 1e-6f) * smoothing + target * smoothingInput;
        const float mono = (left[i] + right[i]) * 0.5f;
        const float m = sweep.step() * smoothed + 0.1f;
        const float y0 = line0.read (n0 - n0 * m);
        line0.write (y0 * back + mono);
        const float y1 = line1.read (n1 - (1.0f - m) * n1);
        line1.write (y0 + mono);
        const float y2 = line2.read (n2 - (1.0f - 0.75f * m) * n2);
        line2.write (y1);
        const float wet = std::min (1.0f, 2.0f * smoothed);
        const float dry = std::min (1.0f, 2.0f - 2.0f * smoothed);
        left[i] = left[i] * dry + wet * y1;
        right[i] = right[i] * dry + wet * y2;
    }
    // Without these stores the next block would restart from the same LFO phase, depth and line
    // positions.
    lfo.phase = sweep.phase;
    depth = smoothed;
    lines[0].keep (line0);
    lines[1].keep (line1);
    lines[2].keep (line2);
}
