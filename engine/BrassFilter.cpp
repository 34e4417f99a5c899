// Brass filter.

#include "BrassFilter.h"

#include <algorithm>
#include <cmath>

void BrassFilter::reset() noexcept
{
    low1 = low2 = band1 = band2 = 0.0;
    dither = 1e-25;
    g = 0.0;
    previousInput = 0.0;
    makeup = 0.0;
    cubic = 0.0f;
    damping = 0.0;
    drive = 0.0;
    cutoffStep = cutoffNow = 0.0f;
    dampingStep = dampingNow = 0.0f;
    driveStep = driveNow = 0.0f;
    rampCounter = 0;
    lastCutoff = -1.0f;
    lastRate = -1.0f;
}

void BrassFilter::setParameters(float resonance, float cutoff, float driveAmount, float sampleRate) noexcept
{
    // Single precision unless stated.
    cubic = resonance >= 0.8f ? (resonance - 0.8f) * 0.01f : 0.0f;

    float cutoffTarget = cutoff;
    if (cutoffTarget < 1e-11f)
        cutoffTarget = 1e-11f;
    else if (cutoffTarget > 1.0f)
        cutoffTarget = 1.0f;
    const float oneMinusRes = 1.0f - resonance;
    const float dampingTarget = 2.0f * (oneMinusRes * oneMinusRes);
    const float d3 = driveAmount * driveAmount * driveAmount;
    float den = 1.0f - d3;
    if (den <= 0.0f)
        den = 1e-10f;
    const float driveTarget = d3 > 0.99f ? 198.0f : 2.0f * d3 / den;

    // New targets are taken up only at ramp boundaries (every 256 calls).
    if (rampCounter % 256 == 0)
    {
        cutoffStep = (cutoffTarget - cutoffNow) / 256.0f;
        dampingStep = (dampingTarget - dampingNow) / 256.0f;
        driveStep = (driveTarget - driveNow) / 256.0f;
    }
    rampCounter = (rampCounter + 1) & 255; // only the value modulo 256 matters
    cutoffNow += cutoffStep;
    dampingNow += dampingStep;
    driveNow += driveStep;

    // Ten octaves above 16.3516 Hz at cutoffNow = 1; the filter runs at 2x rate.
    // g depends only on cutoffNow and the rate: when both are those of the last
    // call, the power function would give the same g again, so it is kept.
    if (!(cutoffNow == lastCutoff && sampleRate == lastRate))
    {
        const float fc = std::pow(1.0594631f, 120.0f * cutoffNow) * 16.3516f;
        const float w = fc * (3.1415927f / (2.0f * sampleRate));
        const float w3 = w * w * w;
        g = 2.0 * ((double)w - 0.1616011013886495 * (double)w3); // ~ 2 sin w
        lastCutoff = cutoffNow;
        lastRate = sampleRate;
    }
    damping = std::min(2.0 / g - g / 2.0, (double)dampingNow);
    drive = driveNow;
    makeup = (double)(driveNow + 1.0f);
}

float BrassFilter::processSample(float x) noexcept
{
    const double shape = (double)0.0075f; // 0.007499999832361937
    const double c = (double)cubic;

    const double in = (double)x + dither;
    const double mid = (in + previousInput) * 0.5;
    previousInput = in;

    // Stage 1: two sub-steps on the same input, resonant damping, cubic band term.
    double lowA = low1 + g * band1;
    double highA = mid - lowA - damping * band1;
    double bandA = band1 + g * highA - c * band1 * band1 * band1;
    double lowB = lowA + g * bandA;
    double highB = mid - lowB - damping * bandA;
    double bandB = bandA + g * highB - c * bandA * bandA * bandA;
    low1 = lowB;
    band1 = bandB;
    double y = lowA + lowB;

    y = y + shape * y * y;
    // Soft clip. With the voice bank's drive the divisor and makeup are exactly 1,
    // where the division changes nothing and is skipped (same result).
    const double clipDivisor = std::fabs(y) * drive + 1.0;
    if (!(clipDivisor == 1.0 && makeup == 1.0))
        y = y * makeup / clipDivisor;

    // Stage 2: same structure, damping exactly 1.
    lowA = low2 + g * band2;
    highA = y - lowA - band2;
    bandA = band2 + g * highA - c * band2 * band2 * band2;
    lowB = lowA + g * bandA;
    highB = y - lowB - bandA;
    bandB = bandA + g * highB - c * bandA * bandA * bandA;
    low2 = lowB;
    band2 = bandB;
    double z = lowA + lowB;

    dither = -dither;
    z = z + shape * z * z;
    return (float)(z * 2.0 * 0.16666666666666666);
}
