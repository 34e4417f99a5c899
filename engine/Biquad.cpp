// Audio EQ Cookbook coefficient design for Biquad.

#include "Biquad.h"

#include <cmath>

#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

void computeBiquadCoefficients(Biquad& filter, int type, double frequency, double sampleRate,
                               double qOrBandwidth, double gainDb, bool bandwidthMode) noexcept
{
    const double w0 = 6.283185307179586 * frequency / sampleRate;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = bandwidthMode
                             ? sn * std::sinh(std::log(2.0) / 2.0 * qOrBandwidth * w0 / sn)
                             : sn / (2.0 * qOrBandwidth);

    switch (type)
    {
        case BiquadType::lowpass:
        case BiquadType::highpass:
        case BiquadType::bandpass:
        case BiquadType::notch:
        {
            double b0, b1, b2;
            if (type == BiquadType::lowpass)
            {
                b0 = (1.0 - cs) / 2.0;
                b1 = 1.0 - cs;
                b2 = (1.0 - cs) / 2.0;
            }
            else if (type == BiquadType::highpass)
            {
                b0 = (1.0 + cs) / 2.0;
                b1 = -(1.0 + cs);
                b2 = (1.0 + cs) / 2.0;
            }
            else if (type == BiquadType::bandpass)
            {
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
            }
            else
            {
                b0 = 1.0;
                b1 = -2.0 * cs;
                b2 = 1.0;
            }
            const double a0 = 1.0 + alpha;
            const double a1 = -2.0 * cs;
            const double a2 = 1.0 - alpha;
            filter.b0 = (float)(b0 / a0);
            filter.b1 = (float)(b1 / a0);
            filter.b2 = (float)(b2 / a0);
            filter.a1 = (float)(a1 / a0);
            filter.a2 = (float)(a2 / a0);
            return;
        }
        case BiquadType::peaking:
        case BiquadType::lowShelf:
        {
            const double A = std::pow(10.0, gainDb / 40.0);
            double b0, b1, b2, a0, a1, a2;
            if (type == BiquadType::peaking)
            {
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * cs;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a1 = -2.0 * cs;
                a2 = 1.0 - alpha / A;
            }
            else
            {
                // The cookbook's 2*sqrt(A)*alpha in its Q form; always Q here.
                const double S = std::sqrt(A) * sn / qOrBandwidth;
                b0 = A * ((A + 1.0) - (A - 1.0) * cs + S);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
                b2 = A * ((A + 1.0) - (A - 1.0) * cs - S);
                a0 = (A + 1.0) + (A - 1.0) * cs + S;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
                a2 = (A + 1.0) + (A - 1.0) * cs - S;
            }
            // Each raw value is rounded to single precision first, then widened.
            const double rb0 = (float)b0, rb1 = (float)b1, rb2 = (float)b2;
            const double ra0 = (float)a0, ra1 = (float)a1, ra2 = (float)a2;
            filter.b0 = (float)(rb0 / ra0);
            filter.b1 = (float)(rb1 / ra0);
            filter.b2 = (float)(rb2 / ra0);
            filter.a1 = (float)(ra1 / ra0);
            filter.a2 = (float)(ra2 / ra0);
            return;
        }
        default:
            return; // unassigned shape: no caller uses it; leave the filter as it is
    }
}

namespace
{
// The sections of a cascade side by side, lane k = section k (structure of
// arrays), for the wavefront below. Unused lanes have zero coefficients.
struct CascadeLanes
{
    static constexpr int lanes = 12;
    alignas(32) float b0[lanes] {}, b1[lanes] {}, b2[lanes] {}, a1[lanes] {}, a2[lanes] {};
    alignas(32) float y1[lanes] {}, y2[lanes] {}, x1[lanes] {}, x2[lanes] {};

    // Exactly Biquad::process for lane k.
    float step(int k, float x) noexcept
    {
        const float y = b0[k] * x + b1[k] * x1[k] + b2[k] * x2[k] - a1[k] * y1[k] - a2[k] * y2[k];
        x2[k] = x1[k];
        x1[k] = x;
        y2[k] = y1[k];
        y1[k] = y;
        return y;
    }
};

#if defined(__SSE2__) || defined(_M_X64)
// Puts x into lane 0 and lanes 0..2 of `low` into lanes 1..3: [x, l0, l1, l2].
// With x taken from lane 3 of the previous vector this shifts a wavefront by
// one lane. SSE2 only (no palignr), two shuffles.
inline __attribute__((always_inline)) __m128 shiftIn(__m128 fromLane3, __m128 low) noexcept
{
    const __m128 t = _mm_shuffle_ps(fromLane3, low, _MM_SHUFFLE(0, 0, 3, 3)); // [p3, p3, l0, l0]
    return _mm_shuffle_ps(t, low, _MM_SHUFFLE(2, 1, 2, 0));                   // [p3, l0, l1, l2]
}

// Biquad::process in four lanes, the same operations in the same order. The
// new output goes to y2 and the input to x2, whose old values it no longer
// needs: the caller swaps the roles of the pairs on the next step instead of
// moving registers.
inline __attribute__((always_inline)) void sectionStep(__m128 x, __m128 x1, __m128& x2, __m128 y1, __m128& y2,
                                                      const CascadeLanes& c, int v) noexcept
{
    y2 = _mm_sub_ps(
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(c.b0 + v), x), _mm_mul_ps(_mm_load_ps(c.b1 + v), x1)),
                              _mm_mul_ps(_mm_load_ps(c.b2 + v), x2)),
                   _mm_mul_ps(_mm_load_ps(c.a1 + v), y1)),
        _mm_mul_ps(_mm_load_ps(c.a2 + v), y2));
    x2 = x;
}

// One wavefront step for lanes 0..11 whose newest outputs are in y1 (and
// inputs in x1); afterwards the newest are in y2 and x2.
template <int lane>
inline __attribute__((always_inline)) float wavefrontStep(float input, const CascadeLanes& c, __m128 (&x1)[3],
                                                           __m128 (&x2)[3], __m128 (&y1)[3], __m128 (&y2)[3]) noexcept
{
    const __m128 inA = shiftIn(_mm_set1_ps(input), y1[0]);
    const __m128 inB = shiftIn(y1[0], y1[1]);
    const __m128 inC = shiftIn(y1[1], y1[2]);
    sectionStep(inA, x1[0], x2[0], y1[0], y2[0], c, 0);
    sectionStep(inB, x1[1], x2[1], y1[1], y2[1], c, 4);
    sectionStep(inC, x1[2], x2[2], y1[2], y2[2], c, 8);
    return _mm_cvtss_f32(_mm_shuffle_ps(y2[2], y2[2], _MM_SHUFFLE(lane, lane, lane, lane)));
}

// The steps in which every lane works: t = last .. n - 1, the output of step
// t (lane `last` = 8 + lane, in the third vector) going to samples[t - last].
// Two steps per round, the second with the pairs' roles swapped. Three
// four-lane vectors (SSE2).
template <int lane>
inline __attribute__((always_inline)) void cascadeSteps(CascadeLanes& c, float* samples, int n) noexcept
{
    constexpr int last = 8 + lane;
    __m128 x1[3], x2[3], y1[3], y2[3];
    for (int v = 0; v < 3; ++v)
    {
        x1[v] = _mm_load_ps(c.x1 + 4 * v), x2[v] = _mm_load_ps(c.x2 + 4 * v);
        y1[v] = _mm_load_ps(c.y1 + 4 * v), y2[v] = _mm_load_ps(c.y2 + 4 * v);
    }
    int t = last;
    for (; t + 1 < n; t += 2)
    {
        samples[t - last] = wavefrontStep<lane>(samples[t], c, x1, x2, y1, y2);
        samples[t + 1 - last] = wavefrontStep<lane>(samples[t + 1], c, x2, x1, y2, y1);
    }
    const bool odd = t < n;
    if (odd)
        samples[t - last] = wavefrontStep<lane>(samples[t], c, x1, x2, y1, y2);
    for (int v = 0; v < 3; ++v)
    {
        _mm_store_ps(c.x1 + 4 * v, odd ? x2[v] : x1[v]), _mm_store_ps(c.x2 + 4 * v, odd ? x1[v] : x2[v]);
        _mm_store_ps(c.y1 + 4 * v, odd ? y2[v] : y1[v]), _mm_store_ps(c.y2 + 4 * v, odd ? y1[v] : y2[v]);
    }
}

template <int lane>
void fullStepsBaseline(CascadeLanes& c, float* samples, int n) noexcept
{
    cascadeSteps<lane>(c, samples, n);
}

#ifdef ZV_HAS_AVX_DISPATCH
// The same steps with lanes 0..7 in one AVX register and lanes 8..11 in a
// four-lane one. The new output goes to y2 and the input to x2, as in
// sectionStep; the function returns lane 8 + `lane`.
template <int lane>
inline __attribute__((always_inline, target("avx"))) float wideStep(float input, const CascadeLanes& c, __m256 x1,
                                                                      __m256& x2, __m256 y1, __m256& y2, __m128 x1c,
                                                                      __m128& x2c, __m128 y1c, __m128& y2c) noexcept
{
    // [x, y0 .. y6]: each half rotated by one lane gives [y3 y0 y1 y2 | y7 y4 y5 y6];
    // lane 0 then comes from x and lane 4 from y3 ([x x x x | y3 y0 y1 y2]).
    const __m256 rotated = _mm256_permute_ps(y1, _MM_SHUFFLE(2, 1, 0, 3));
    const __m256 carry = _mm256_permute2f128_ps(rotated, _mm256_set1_ps(input), 0x02);
    const __m256 in = _mm256_blend_ps(rotated, carry, 0x11);
    // [y7, y8, y9, y10]
    const __m128 inC = shiftIn(_mm256_extractf128_ps(y1, 1), y1c);

    y2 = _mm256_sub_ps(
        _mm256_sub_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(c.b0), in),
                                                  _mm256_mul_ps(_mm256_load_ps(c.b1), x1)),
                                    _mm256_mul_ps(_mm256_load_ps(c.b2), x2)),
                      _mm256_mul_ps(_mm256_load_ps(c.a1), y1)),
        _mm256_mul_ps(_mm256_load_ps(c.a2), y2));
    x2 = in;
    sectionStep(inC, x1c, x2c, y1c, y2c, c, 8);
    return _mm_cvtss_f32(_mm_shuffle_ps(y2c, y2c, _MM_SHUFFLE(lane, lane, lane, lane)));
}

template <int lane>
__attribute__((target("avx"))) void fullStepsAvx(CascadeLanes& c, float* samples, int n) noexcept
{
    constexpr int last = 8 + lane;
    __m256 x1 = _mm256_load_ps(c.x1), x2 = _mm256_load_ps(c.x2), y1 = _mm256_load_ps(c.y1), y2 = _mm256_load_ps(c.y2);
    __m128 x1c = _mm_load_ps(c.x1 + 8), x2c = _mm_load_ps(c.x2 + 8), y1c = _mm_load_ps(c.y1 + 8),
           y2c = _mm_load_ps(c.y2 + 8);
    int t = last;
    for (; t + 1 < n; t += 2)
    {
        samples[t - last] = wideStep<lane>(samples[t], c, x1, x2, y1, y2, x1c, x2c, y1c, y2c);
        samples[t + 1 - last] = wideStep<lane>(samples[t + 1], c, x2, x1, y2, y1, x2c, x1c, y2c, y1c);
    }
    const bool odd = t < n;
    if (odd)
        samples[t - last] = wideStep<lane>(samples[t], c, x1, x2, y1, y2, x1c, x2c, y1c, y2c);
    _mm256_store_ps(c.x1, odd ? x2 : x1), _mm256_store_ps(c.x2, odd ? x1 : x2);
    _mm256_store_ps(c.y1, odd ? y2 : y1), _mm256_store_ps(c.y2, odd ? y1 : y2);
    _mm_store_ps(c.x1 + 8, odd ? x2c : x1c), _mm_store_ps(c.x2 + 8, odd ? x1c : x2c);
    _mm_store_ps(c.y1 + 8, odd ? y2c : y1c), _mm_store_ps(c.y2 + 8, odd ? y1c : y2c);
}
#endif

template <int lane>
void fullStepsFor(CascadeLanes& c, float* samples, int n) noexcept
{
#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx)
    {
        fullStepsAvx<lane>(c, samples, n);
        return;
    }
#endif
    fullStepsBaseline<lane>(c, samples, n);
}

// Steps last .. n - 1 for a cascade of 9..12 sections.
void fullSteps(CascadeLanes& c, float* samples, int last, int n) noexcept
{
    switch (last)
    {
        case 8: fullStepsFor<0>(c, samples, n); break;
        case 9: fullStepsFor<1>(c, samples, n); break;
        case 10: fullStepsFor<2>(c, samples, n); break;
        default: fullStepsFor<3>(c, samples, n); break;
    }
}
#endif
} // namespace

void processBiquadCascade(Biquad* const* sections, int count, float* samples, int n) noexcept
{
    if (count < 1 || count > CascadeLanes::lanes)
        return;
    const int last = count - 1;

#if defined(__SSE2__) || defined(_M_X64)
    if (count >= 9 && n > last)
    {
        // Wavefront: at step t section k works on sample t - k, so every
        // section of a step is independent of the others and the step runs in
        // vector lanes; section k's input is section k - 1's output of the
        // previous step (its y1). Every section still sees its samples in
        // order through the same arithmetic, so results are unchanged. The
        // first `last` steps fill the front and the last `last` steps drain
        // it, one lane at a time.
        CascadeLanes c;
        for (int k = 0; k < count; ++k)
        {
            const Biquad& s = *sections[k];
            c.b0[k] = s.b0, c.b1[k] = s.b1, c.b2[k] = s.b2, c.a1[k] = s.a1, c.a2[k] = s.a2;
            c.y1[k] = s.y1, c.y2[k] = s.y2, c.x1[k] = s.x1, c.x2[k] = s.x2;
        }

        // Filling: highest lane first, so each reads its neighbour's previous output.
        for (int t = 0; t < last; ++t)
        {
            for (int k = t; k > 0; --k)
                c.step(k, c.y1[k - 1]);
            c.step(0, samples[t]);
        }

        fullSteps(c, samples, last, n);

        // Draining: lanes that have already seen the block's last sample rest.
        for (int t = n; t < n + last; ++t)
        {
            for (int k = last; k > t - n; --k)
                c.step(k, c.y1[k - 1]);
            samples[t - last] = c.y1[last];
        }

        for (int k = 0; k < count; ++k)
        {
            Biquad& s = *sections[k];
            s.y1 = c.y1[k], s.y2 = c.y2[k], s.x1 = c.x1[k], s.x2 = c.x2[k];
        }
        return;
    }
#endif

    // Short blocks, short cascades (or no SSE2): one section at a time over the block.
    for (int k = 0; k < count; ++k)
    {
        Biquad& s = *sections[k];
        for (int i = 0; i < n; ++i)
            samples[i] = s.process(samples[i]);
    }
}
