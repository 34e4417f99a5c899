#include "ModuleLFOsx.h"

#include <algorithm>
#include <cmath>

void ModuleLFOsx::setSampleRate(float sr) noexcept
{
    squareValue = 0.0f;
    smoothed = 0.0f;
    phase = 0.0f;
    counter = 0;
    sampleRate = sr < 32000.0f ? 32000.0f : sr;
    invSampleRate = 1.0f / sampleRate;
}

void ModuleLFOsx::updateDerived(float r) noexcept
{
    cachedRate = r;
    cachedMultiplier = rateMultiplier;
    cachedSampleRate = sampleRate;
    cachedInvSampleRate = invSampleRate;
    half = sampleRate * 0.5f / (r * rateMultiplier); // half a period in samples
    period = 2.0f * half;
    wholePeriod = static_cast<int>(period);
    // one-pole corner at r / 10 Hz (6.2831855 = 2 pi in float)
    smoothingCoef = (invSampleRate * 6.2831855f) * (r * 0.1f);
}

void ModuleLFOsx::tickSmoothedSquares(float* out, int count, float gain) noexcept
{
    // float(old) >= period and half > float(counter) compare exactly
    // converted whole numbers while |counter| < 2^24, so they are
    // old >= ceil(period) and counter < ceil(half). Then the ticks fall into
    // runs of a constant square (between a wrap of the counter and the half
    // period) in which only the smoother moves.
    constexpr float limit = 8388608.0f; // 2^23: room for a chunk of ticks
    if (!(half > 0.0f && period < limit && counter >= 0 && static_cast<float>(counter) < limit))
    {
        for (int t = 0; t < count; ++t)
            out[t] = tickSmoothedSquare() * gain;
        return;
    }
    const int periodCeil = static_cast<int>(std::ceil(period));
    const int halfCeil = static_cast<int>(std::ceil(half));
    const float coef = smoothingCoef;
    float smooth = smoothed;

    // `n` ticks of the smoother towards `square`
    auto run = [&](float square, int from, int n) {
        for (int t = from; t < from + n; ++t)
        {
            smooth += coef * (square - smooth);
            if (std::fabs(smooth) < 1e-29f)
                smooth = 0.0f; // the tick then gives 0, which smooth x 3.3 is
            out[t] = smooth * 3.3f * gain;
        }
    };

    int c = counter;
    for (int t = 0; t < count;)
    {
        if (c >= periodCeil) // this tick wraps the counter
        {
            c = c + 1 - wholePeriod;
            squareValue = c < halfCeil ? 1.0f : -1.0f;
            run(squareValue, t, 1);
            ++t;
            continue;
        }
        // ticks before the next wrap: the counter goes c + 1, c + 2, ...;
        // the square is +1 while it stays below ceil(half)
        const int n = std::min(count - t, periodCeil - c);
        const int high = std::max(0, std::min(n, halfCeil - 1 - c));
        if (high > 0)
        {
            squareValue = 1.0f;
            run(1.0f, t, high);
        }
        if (n > high)
        {
            squareValue = -1.0f;
            run(-1.0f, t + high, n - high);
        }
        c += n;
        t += n;
    }
    counter = c;
    smoothed = smooth;
}
