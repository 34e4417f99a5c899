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

float ModuleLFOsx::processSmoothedSquare() noexcept
{
    const float limit = sampleRate * 0.125f;
    const float r = rate > limit ? limit : std::max(0.1f, rate);
    rate = r;

    if (r != cachedRate || rateMultiplier != cachedMultiplier || sampleRate != cachedSampleRate
        || invSampleRate != cachedInvSampleRate)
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

    const int old = counter;
    counter = old + 1;
    if (static_cast<float>(old) >= period)
        counter -= wholePeriod;

    squareValue = half > static_cast<float>(counter) ? 1.0f : -1.0f;

    smoothed += smoothingCoef * (squareValue - smoothed);
    if (std::fabs(smoothed) < 1e-29f)
    {
        smoothed = 0.0f;
        return 0.0f;
    }
    return smoothed * 3.3f;
}
