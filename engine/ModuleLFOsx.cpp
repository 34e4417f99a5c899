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
