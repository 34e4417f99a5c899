#include "GraphicEq.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.141592653589793238f;

// juce::Decibels::decibelsToGain<float> with its default -100 dB floor.
float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}
} // namespace

GraphicEq::GraphicEq (float rate) noexcept : sampleRate (rate)
{
    for (int i = 0; i <= numBands; ++i)
        setBand (i, 0.5f);
}

void GraphicEq::setBand (int index, float b) noexcept
{
    if (index < 0 || index > numBands)
        return;

    atRest = false;
    const float decibels = (b - 0.5f) * 2.0f * 18.0f;
    const float gain = decibelsToGain (decibels);

    if (index == numBands)
        outputGain = gain;
    else
        setPeak (filters[index], frequencies[index], gain);
}

// RBJ peaking filter, the arithmetic of juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter
// followed by the normalisation of Coefficients::assignImpl (every coefficient times 1 / a0,
// or times 0 when a0 is 0). The rate passes through double there and returns unchanged.
void GraphicEq::setPeak (PeakFilter& band, float frequency, float gainFactor) noexcept
{
    const float A = std::max (0.0f, std::sqrt (gainFactor));
    const float omega = (2 * pi * std::max (frequency, 2.0f)) / sampleRate;
    const float alpha = std::sin (omega) / (q * 2);
    const float c2 = -2 * std::cos (omega);
    const float alphaTimesA = alpha * A;
    const float alphaOverA = alpha / A;

    const float a0 = 1 + alphaOverA;
    const float a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;

    band.b0 = (1 + alphaTimesA) * a0Inv;
    band.b1 = c2 * a0Inv;
    band.b2 = (1 - alphaTimesA) * a0Inv;
    band.a1 = c2 * a0Inv;
    band.a2 = (1 - alphaOverA) * a0Inv;
}

void GraphicEq::reset() noexcept
{
    atRest = false;
    for (auto& band : filters)
        band.s1 = band.s2 = 0.0f;
}
