#include "GraphicEq.h"

#include "CpuFeatures.h"
#include "FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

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

namespace
{
// The seven bands side by side, lane k = band k, plus each lane's output of
// the previous step (the next lane's input). Lane 7 is unused.
struct BandLanes
{
    static constexpr int lanes = 8;
    alignas (16) float b0[lanes] {}, b1[lanes] {}, b2[lanes] {}, a1[lanes] {}, a2[lanes] {};
    alignas (16) float s1[lanes] {}, s2[lanes] {}, out[lanes] {};

    // Exactly the per-sample band step of GraphicEq::process, for lane k.
    void step (int k, float x) noexcept
    {
        const float output = (b0[k] * x) + s1[k];
        s1[k] = (b1[k] * x) - (a1[k] * output) + s2[k];
        s2[k] = (b2[k] * x) - (a2[k] * output);
        out[k] = output;
    }
};

#if defined(__SSE2__) || defined(_M_X64)
// The steps in which every band works, t = last .. n - 1 (last = 6): the
// output of step t goes to samples[t - last]. Two four-lane vectors (SSE2).
void bandStepsSse2 (BandLanes& c, float* samples, int n, float gain) noexcept
{
    constexpr int last = GraphicEq::numBands - 1;
    const __m128 b0a = _mm_load_ps (c.b0), b0b = _mm_load_ps (c.b0 + 4);
    const __m128 b1a = _mm_load_ps (c.b1), b1b = _mm_load_ps (c.b1 + 4);
    const __m128 b2a = _mm_load_ps (c.b2), b2b = _mm_load_ps (c.b2 + 4);
    const __m128 a1a = _mm_load_ps (c.a1), a1b = _mm_load_ps (c.a1 + 4);
    const __m128 a2a = _mm_load_ps (c.a2), a2b = _mm_load_ps (c.a2 + 4);
    __m128 s1a = _mm_load_ps (c.s1), s1b = _mm_load_ps (c.s1 + 4);
    __m128 s2a = _mm_load_ps (c.s2), s2b = _mm_load_ps (c.s2 + 4);
    __m128 outA = _mm_load_ps (c.out), outB = _mm_load_ps (c.out + 4);
    for (int t = last; t < n; ++t)
    {
        // Inputs: [x, out0, out1, out2] and [out3, out4, out5, out6].
        const __m128 tA = _mm_shuffle_ps (_mm_set1_ps (samples[t]), outA, _MM_SHUFFLE (0, 0, 3, 3));
        const __m128 inA = _mm_shuffle_ps (tA, outA, _MM_SHUFFLE (2, 1, 2, 0));
        const __m128 tB = _mm_shuffle_ps (outA, outB, _MM_SHUFFLE (0, 0, 3, 3));
        const __m128 inB = _mm_shuffle_ps (tB, outB, _MM_SHUFFLE (2, 1, 2, 0));

        outA = _mm_add_ps (_mm_mul_ps (b0a, inA), s1a);
        outB = _mm_add_ps (_mm_mul_ps (b0b, inB), s1b);
        s1a = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1a, inA), _mm_mul_ps (a1a, outA)), s2a);
        s1b = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1b, inB), _mm_mul_ps (a1b, outB)), s2b);
        s2a = _mm_sub_ps (_mm_mul_ps (b2a, inA), _mm_mul_ps (a2a, outA));
        s2b = _mm_sub_ps (_mm_mul_ps (b2b, inB), _mm_mul_ps (a2b, outB));

        // Band 6 is lane 2 of the second vector.
        samples[t - last] = _mm_cvtss_f32 (_mm_shuffle_ps (outB, outB, _MM_SHUFFLE (2, 2, 2, 2))) * gain;
    }
    _mm_store_ps (c.s1, s1a), _mm_store_ps (c.s1 + 4, s1b);
    _mm_store_ps (c.s2, s2a), _mm_store_ps (c.s2 + 4, s2b);
    _mm_store_ps (c.out, outA), _mm_store_ps (c.out + 4, outB);
}

#ifdef ZV_HAS_AVX_DISPATCH
// The same steps with the eight lanes in one AVX register.
__attribute__ ((target ("avx"))) void bandStepsAvx (BandLanes& c, float* samples, int n, float gain) noexcept
{
    constexpr int last = GraphicEq::numBands - 1;
    const __m256 b0 = _mm256_loadu_ps (c.b0), b1 = _mm256_loadu_ps (c.b1), b2 = _mm256_loadu_ps (c.b2);
    const __m256 a1 = _mm256_loadu_ps (c.a1), a2 = _mm256_loadu_ps (c.a2);
    __m256 s1 = _mm256_loadu_ps (c.s1), s2 = _mm256_loadu_ps (c.s2), out = _mm256_loadu_ps (c.out);
    for (int t = last; t < n; ++t)
    {
        // Inputs [x, out0 .. out6]: each half rotated by one lane gives
        // [o3 o0 o1 o2 | o7 o4 o5 o6]; lane 0 then comes from x and lane 4
        // from the low half's top, out3 ([x x x x | o3 o0 o1 o2]).
        const __m256 rotated = _mm256_permute_ps (out, _MM_SHUFFLE (2, 1, 0, 3));
        const __m256 carry = _mm256_permute2f128_ps (rotated, _mm256_set1_ps (samples[t]), 0x02);
        const __m256 in = _mm256_blend_ps (rotated, carry, 0x11);

        out = _mm256_add_ps (_mm256_mul_ps (b0, in), s1);
        s1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (b1, in), _mm256_mul_ps (a1, out)), s2);
        s2 = _mm256_sub_ps (_mm256_mul_ps (b2, in), _mm256_mul_ps (a2, out));

        // Band 6 is lane 2 of the high half.
        samples[t - last] = _mm_cvtss_f32 (_mm_permute_ps (_mm256_extractf128_ps (out, 1), 2)) * gain;
    }
    _mm256_storeu_ps (c.s1, s1);
    _mm256_storeu_ps (c.s2, s2);
    _mm256_storeu_ps (c.out, out);
}
#endif

void bandSteps (BandLanes& c, float* samples, int n, float gain) noexcept
{
#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx)
    {
        bandStepsAvx (c, samples, n, gain);
        return;
    }
#endif
    bandStepsSse2 (c, samples, n, gain);
}
#endif
} // namespace

void GraphicEq::processBlock (float* samples, int n) noexcept
{
    if (n <= 0)
        return;
    int start = 0;
    if (atRest)
    {
        if (allBitsEqual (samples, n, restInput))
        {
            for (int i = 0; i < n; ++i)
                samples[i] = restOutput;
            return;
        }
        while (start < n && sameBits (samples[start], restInput))
            samples[start++] = restOutput;
        if (start == n)
            return;
    }
    atRest = false;

    const float lastInput = samples[n - 1];
    processBands (samples + start, n - start);

    if (lastInput == 0.0f)
    {
        // One trial step on a copy: unchanged states mean the filters are at rest.
        PeakFilter trial[numBands];
        std::memcpy (trial, filters, sizeof filters);
        float x = lastInput;
        for (auto& band : trial)
        {
            const float output = (band.b0 * x) + band.s1;
            band.s1 = (band.b1 * x) - (band.a1 * output) + band.s2;
            band.s2 = (band.b2 * x) - (band.a2 * output);
            x = output;
        }
        atRest = std::memcmp (stateOf (trial).data, stateOf (filters).data, sizeof (States)) == 0;
        restInput = lastInput;
        restOutput = x * outputGain;
    }
}

void GraphicEq::processBands (float* samples, int n) noexcept
{
    constexpr int last = numBands - 1;
    BandLanes c;
    for (int k = 0; k < numBands; ++k)
    {
        const PeakFilter& f = filters[k];
        c.b0[k] = f.b0, c.b1[k] = f.b1, c.b2[k] = f.b2, c.a1[k] = f.a1, c.a2[k] = f.a2;
        c.s1[k] = f.s1, c.s2[k] = f.s2;
    }

#if defined(__SSE2__) || defined(_M_X64)
    if (n > last)
    {
        // Wavefront: at step t band k works on sample t - k, taking band k - 1's
        // output of the previous step, so the bands of a step are independent
        // and run in lanes with the scalar operations. The first `last` steps
        // fill the front (highest lane first), the last `last` drain it.
        for (int t = 0; t < last; ++t)
        {
            for (int k = t; k > 0; --k)
                c.step (k, c.out[k - 1]);
            c.step (0, samples[t]);
        }

        bandSteps (c, samples, n, outputGain);

        for (int t = n; t < n + last; ++t)
        {
            for (int k = last; k > t - n; --k)
                c.step (k, c.out[k - 1]);
            samples[t - last] = c.out[last] * outputGain;
        }
    }
    else
#endif
    {
        // Short blocks (or no SSE2): sample by sample.
        for (int i = 0; i < n; ++i)
        {
            float x = samples[i];
            for (int k = 0; k < numBands; ++k)
            {
                c.step (k, x);
                x = c.out[k];
            }
            samples[i] = x * outputGain;
        }
    }

    for (int k = 0; k < numBands; ++k)
        filters[k].s1 = c.s1[k], filters[k].s2 = c.s2[k];
}
