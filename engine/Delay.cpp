/*
 * Builds the half-second line, the 1 Hz glide coefficients and the tone filter's fixed damping,
 * and runs the echo over a block with its state in locals, in the same order as processSample,
 * writing the state back afterwards.
 */
#include "Delay.h"

#include <algorithm>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.14159265f;
} // namespace

Delay::Delay (float rate) : lfo (rate)
{
    // At 48000 Hz p is about 0.999869, so glideIn is about 0.000131.
    const float p = std::exp (-twoPi / rate);
    glideIn = 1.0f - p;
    // Stored negated, so subtracting fb * glided in the glide adds p times the previous value.
    glideFeedback = -p;

    // At 48000 Hz this is 24000 samples.
    line.setLength (static_cast<int> (rate * 0.5f));

    tone.invSampleRate = 1.0f / rate;
    // Damping of a Chamberlin filter with a gentle resonance: 0.92733562; the input gain
    // sqrt(q) = 0.96298265 is the filter's gain at DC.
    tone.q = std::sqrt (1.0f - 2.0f * std::atan (std::sqrt (0.05f)) / pi);
    tone.gain = std::sqrt (tone.q);
}

void Delay::setTime (float b) noexcept
{
    time = b < 0.1f ? 0.1f : std::min (b, 1.0f);
    // Uses the unclamped b: at 48000 Hz, b = 0 gives f of about 0.833 and b = 1 gives 0.25.
    tone.f = (10000.0f - 7000.0f * b) * tone.invSampleRate * 4.0f;
}

void Delay::clear() noexcept
{
    line.clear();
    // The glide, level and LFO phase are left alone, so the echo time does not jump after
    // clearing.
    tone.low = tone.band = tone.high = 0.0f;
}

void Delay::processBlock (float* x, int n) noexcept
{
    // processSample, with the state in locals.
    TriangleLfo wobble = lfo;
    DelayLine::Cursor echo = line.cursor();
    const float length = static_cast<float> (echo.length);
    float glided = glidedTime, smoothed = level;
    float low = tone.low, band = tone.band, high = tone.high;
    const float f = tone.f, q = tone.q, gain = tone.gain;
    const float depth = modDepth, base = time, back = feedback, target = levelTarget;
    const float in = glideIn, fb = glideFeedback;
    for (int i = 0; i < n; ++i)
    {
        const float t = wobble.step() - 0.5f;
        float aim = t * depth + base;
        if (aim < 0.01f)
            aim = 0.01f;
        else if (aim > 0.99f)
            aim = 0.99f;
        glided = aim * in - fb * glided;
        // With length 24000 and glided 0.5, the read argument is 12000 samples, 250 ms at 48 kHz.
        const float y = echo.read (length - length * glided);
        low += f * band;
        high = y * gain - low - q * band;
        band += f * high;
        float v = low;
        // The divisor keeps the magnitude below 1, e.g. v = 1 becomes about 0.5025.
        v = v / (std::abs (v) + 0.99f);
        echo.write (v * back + x[i]);
        smoothed = (smoothed + 1e-6f) * levelSmoothing + target * levelInput;
        x[i] = smoothed * v + x[i];
    }
    // Stored back so the next block starts where this one ended.
    lfo.phase = wobble.phase;
    line.keep (echo);
    glidedTime = glided;
    level = smoothed;
    tone.low = low;
    tone.band = band;
    tone.high = high;
}
