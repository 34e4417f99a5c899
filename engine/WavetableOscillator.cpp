// Wavetable oscillator with its note-tracking tone filter, Part 2.103.

#include "WavetableOscillator.h"

#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

WavetableOscillator::WavetableOscillator() noexcept
{
    // SimpleSvf members start cleared (band, low 0, sampleRate 44100, q 0.5).
    reset();
}

void WavetableOscillator::reset() noexcept
{
    // Repeated multiplication in double precision by 1.059463094359 (not 2^(1/12)).
    double frequency = 8.175798915636872;
    for (int i = 0; i < 128; ++i)
    {
        noteFrequency[i] = (float)frequency;
        frequency *= 1.059463094359;
    }
    cachedColumn = -1; // noteFrequency changed: recompute the tone filter values
}

void WavetableOscillator::setTable(const float* t) noexcept
{
    table = t;
    length = 400;
}

void WavetableOscillator::setSampleRate(float sr) noexcept
{
    highpassSvf.sampleRate = sr;
    bandSvf.sampleRate = sr;
    highpassSvf.q = 0.96f;
    bandSvf.q = 0.42f;
}

void WavetableOscillator::setNote(int note) noexcept
{
    noteColumn = std::min(note, 127);
    updateToneFilterCache();
}

float WavetableOscillator::interpolate(const double& phase) const noexcept
{
    if (length == 0)
        return 0.0f;

    const double L = (double)length;
    double pos = foldPosition(L * phase, L);
    pos = std::max(0.0, pos);

    const int64_t i = (int64_t)pos;
    const double frac = pos - (double)i;

    // Row indices; row 400 serves as the sample before row 0, rows 1 and 2 follow row 400.
    const int64_t n = (int64_t)length;
    int64_t r0 = i;
    if (r0 > n)
        r0 -= n;
    int64_t r1 = i + 1;
    if (r1 > n)
        r1 -= n;
    int64_t r2 = i + 2;
    if (r2 > n)
        r2 -= n;
    int64_t rm = i - 1;
    if (rm < 0)
        rm = n;
    if (rm > n)
        rm -= n;

    const float* column = table + noteColumn;
    const float ym = column[rm * wavetableColumns];
    const float y0 = column[r0 * wavetableColumns];
    const float y1 = column[r1 * wavetableColumns];
    const float y2 = column[r2 * wavetableColumns];

    // Four-point cubic Hermite: coefficients in single, the polynomial in double.
    const float c = (y1 - ym) * 0.5f;
    const float v = y0 - y1;
    const float w = c + v;
    const float a = w + v + (y2 - y0) * 0.5f;
    const float b = w + a;
    return (float)((((double)a * frac - (double)b) * frac + (double)c) * frac + (double)y0);
}

float WavetableOscillator::render(const double& phase) noexcept
{
    if (length == 0)
        return 0.0f;
    float value = interpolate(phase);
    return applyToneFilter(value);
}

void WavetableOscillator::updateToneFilterCache() noexcept
{
    cachedColumn = noteColumn;
    cachedToneShift = toneShift;
    cachedHighpassRate = highpassSvf.sampleRate;
    cachedBandRate = bandSvf.sampleRate;

    const int shift = toneShift == 0.5f ? 12 : 0;
    const int m = noteColumn - shift;
    cachedHighpassF = SimpleSvf::cutoffCoefficient(0.55f * noteFrequency[m & 127], highpassSvf.sampleRate);
    cachedBandF = SimpleSvf::cutoffCoefficient(4600.0f, bandSvf.sampleRate);
    cachedBandLevel = 1.0f - (float)(m - 36) * 2.2000003f / 127.0f;
    cachedGain = 1.6f - ((float)noteColumn / 127.0f) * 1.2f;
}

float WavetableOscillator::applyToneFilter(float& x) noexcept
{
    // The coefficients depend only on noteColumn, toneShift and the rates; they are
    // recomputed only when one of these changed, with results identical to the
    // Part's per-call setCutoff (proved by WavetableOscillatorTest).
    prepareToneFilter();
    bandSvf.processLowpass(x);
    const float shaped = x + cachedBandLevel * bandSvf.band;
    return highpassSvf.processHighpass(cachedGain * shaped);
}

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ZV_HAVE_SSE2 1
#include <emmintrin.h>
#endif

#ifdef ZV_HAVE_SSE2
namespace
{
// SimpleSvf's first four floats (band, low, f, q) are loaded and stored as one vector.
static_assert(offsetof(SimpleSvf, low) == offsetof(SimpleSvf, band) + sizeof(float), "SimpleSvf layout");
static_assert(offsetof(SimpleSvf, f) == offsetof(SimpleSvf, band) + 2 * sizeof(float), "SimpleSvf layout");
static_assert(offsetof(SimpleSvf, q) == offsetof(SimpleSvf, band) + 3 * sizeof(float), "SimpleSvf layout");

// SimpleSvf::flush on four lanes: |v| > 1.1754944e-34 ? v : 0 (NaN gives 0, as in the scalar form).
inline __m128 flush4(__m128 v) noexcept
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 keep = _mm_cmpgt_ps(_mm_and_ps(v, absMask), _mm_set1_ps(1.1754944e-34f));
    return _mm_and_ps(v, keep);
}
} // namespace
#endif

void WavetableOscillator::toneFilterBatch(WavetableOscillator* const* oscillators, const float* in, float* out,
                                          int count) noexcept
{
    int j = 0;
#ifdef ZV_HAVE_SSE2
    for (; j + 4 <= count; j += 4)
    {
        WavetableOscillator* o0 = oscillators[j];
        WavetableOscillator* o1 = oscillators[j + 1];
        WavetableOscillator* o2 = oscillators[j + 2];
        WavetableOscillator* o3 = oscillators[j + 3];
        o0->prepareToneFilter();
        o1->prepareToneFilter();
        o2->prepareToneFilter();
        o3->prepareToneFilter();

        // Four oscillators' (band, low, f, q) rows, transposed into lanes.
        __m128 bBand = _mm_loadu_ps(&o0->bandSvf.band);
        __m128 bLow = _mm_loadu_ps(&o1->bandSvf.band);
        __m128 bF = _mm_loadu_ps(&o2->bandSvf.band);
        __m128 bQ = _mm_loadu_ps(&o3->bandSvf.band);
        _MM_TRANSPOSE4_PS(bBand, bLow, bF, bQ);
        __m128 hBand = _mm_loadu_ps(&o0->highpassSvf.band);
        __m128 hLow = _mm_loadu_ps(&o1->highpassSvf.band);
        __m128 hF = _mm_loadu_ps(&o2->highpassSvf.band);
        __m128 hQ = _mm_loadu_ps(&o3->highpassSvf.band);
        _MM_TRANSPOSE4_PS(hBand, hLow, hF, hQ);
        const __m128 bandLevel = _mm_setr_ps(o0->cachedBandLevel, o1->cachedBandLevel, o2->cachedBandLevel,
                                             o3->cachedBandLevel);
        const __m128 gain = _mm_setr_ps(o0->cachedGain, o1->cachedGain, o2->cachedGain, o3->cachedGain);
        const __m128 x = _mm_loadu_ps(in + j);

        // bandSvf.processLowpass(x), operation for operation.
        bBand = flush4(_mm_add_ps(_mm_mul_ps(bF, _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(bQ, bBand)), bLow)), bBand));
        bLow = flush4(_mm_add_ps(_mm_mul_ps(bF, bBand), bLow));
        const __m128 shaped = _mm_add_ps(x, _mm_mul_ps(bandLevel, bBand));
        // highpassSvf.processHighpass(gain * shaped).
        const __m128 hIn = _mm_mul_ps(gain, shaped);
        const __m128 high = _mm_sub_ps(_mm_sub_ps(hIn, _mm_mul_ps(hQ, hBand)), hLow);
        hBand = flush4(_mm_add_ps(_mm_mul_ps(hF, high), hBand));
        hLow = flush4(_mm_add_ps(_mm_mul_ps(hF, hBand), hLow));
        _mm_storeu_ps(out + j, high);

        // Back into the objects (f and q are written back unchanged).
        _MM_TRANSPOSE4_PS(bBand, bLow, bF, bQ);
        _mm_storeu_ps(&o0->bandSvf.band, bBand);
        _mm_storeu_ps(&o1->bandSvf.band, bLow);
        _mm_storeu_ps(&o2->bandSvf.band, bF);
        _mm_storeu_ps(&o3->bandSvf.band, bQ);
        _MM_TRANSPOSE4_PS(hBand, hLow, hF, hQ);
        _mm_storeu_ps(&o0->highpassSvf.band, hBand);
        _mm_storeu_ps(&o1->highpassSvf.band, hLow);
        _mm_storeu_ps(&o2->highpassSvf.band, hF);
        _mm_storeu_ps(&o3->highpassSvf.band, hQ);
    }
#endif
    for (; j < count; ++j)
    {
        float x = in[j];
        out[j] = oscillators[j]->applyToneFilter(x);
    }
}
