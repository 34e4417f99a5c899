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
    // old >= ceil(period) and counter < ceil(half).
    constexpr float limit = 8388608.0f; // 2^23: room for a chunk of ticks
    if (!(half > 0.0f && period < limit && counter >= 0 && static_cast<float>(counter) < limit))
    {
        for (int t = 0; t < count; ++t)
            out[t] = tickSmoothedSquare() * gain;
        return;
    }
    const int periodCeil = static_cast<int>(std::ceil(period));
    const int halfCeil = static_cast<int>(std::ceil(half));
    int c = counter;
    float square = squareValue, smooth = smoothed;
    for (int t = 0; t < count; ++t)
    {
        const int old = c;
        c = old + 1;
        if (old >= periodCeil)
            c -= wholePeriod;
        square = c < halfCeil ? 1.0f : -1.0f;
        smooth += smoothingCoef * (square - smooth);
        float v;
        if (std::fabs(smooth) < 1e-29f)
        {
            smooth = 0.0f;
            v = 0.0f;
        }
        else
            v = smooth * 3.3f;
        out[t] = v * gain;
    }
    counter = c;
    squareValue = square;
    smoothed = smooth;
}
