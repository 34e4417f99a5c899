#include "Delay.h"

#include <algorithm>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.14159265f;
} // namespace

Delay::Delay (float rate) : lfo (rate)
{
    const float p = std::exp (-twoPi / rate);
    glideIn = 1.0f - p;
    glideFeedback = -p;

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
    tone.f = (10000.0f - 7000.0f * b) * tone.invSampleRate * 4.0f;
}

void Delay::clear() noexcept
{
    line.clear();
    tone.low = tone.band = tone.high = 0.0f;
}
