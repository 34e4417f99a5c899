// Wavetable oscillator with its note-tracking tone filter.

#include "WavetableOscillator.h"

#include "CpuFeatures.h"
#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Filling noteFrequency through reset also sets cachedColumn to -1, so the tone filter
// coefficients match no column until setNote or the tone-filter preparation computes them.
WavetableOscillator::WavetableOscillator() noexcept
{
    // SimpleSvf members start cleared (band, low 0, sampleRate 44100, q 0.5).
    reset();
}

// Index i ends up holding 8.175798915636872 times the ratio to the power i. The running product
// stays in double and is rounded to float only when stored, so float rounding never feeds into
// later entries.
void WavetableOscillator::reset() noexcept
{
    // Repeated multiplication in double precision by 1.059463094359 (not 2^(1/12)).
    double frequency = 8.175798915636872;
    for (int i = 0; i < 128; ++i)
    {
        // The value is stored before the multiplication, so index 0 holds the start frequency
        // itself.
        noteFrequency[i] = (float)frequency;
        frequency *= 1.059463094359;
    }
    cachedColumn = -1; // noteFrequency changed: recompute the tone filter values
}

// The cycle length is fixed at 400 whatever table is given. interpolate reads rows 0..400 of
// column noteColumn, so the table must hold at least 401 rows of wavetableColumns floats.
void WavetableOscillator::setTable(const float* t) noexcept
{
    table = t;
    length = 400;
}

// The cached coefficients remember the rates they were computed with (updateToneFilterCache), so a
// rate change made here shows up as a mismatch rather than being applied at once.
void WavetableOscillator::setSampleRate(float sr) noexcept
{
    highpassSvf.sampleRate = sr;
    bandSvf.sampleRate = sr;
    highpassSvf.q = 0.96f;
    bandSvf.q = 0.42f;
}

// Notes above 127 use column 127. The cache is refreshed at once, so render right after sees the
// new note's filter values.
void WavetableOscillator::setNote(int note) noexcept
{
    noteColumn = std::min(note, 127);
    updateToneFilterCache();
}

// With length 0 (no table set) the result is 0. Otherwise pos is the folded position in [0, L],
// and i and frac split it, as in phase 0.25 giving pos 100, i 100, frac 0.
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
    // Trace at i 399: r0 399, r1 400, r2 401 -> 1, rm 398. At i 0: rm becomes 400. At i 400: r1
    // 401 -> 1, r2 402 -> 2.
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

    // The table is row-major with wavetableColumns floats per row, so stepping one row means
    // stepping wavetableColumns floats within the chosen column.
    const float* column = table + noteColumn;
    const float ym = column[rm * wavetableColumns];
    const float y0 = column[r0 * wavetableColumns];
    const float y1 = column[r1 * wavetableColumns];
    const float y2 = column[r2 * wavetableColumns];

    // Four-point cubic Hermite: coefficients in single, the polynomial in double.
    const float c = (y1 - ym) * 0.5f;
    // v, w, a and b are formed in this order in single precision. Each rounding step is part of
    // the result, so regrouping them changes the output bits.
    const float v = y0 - y1;
    const float w = c + v;
    const float a = w + v + (y2 - y0) * 0.5f;
    const float b = w + a;
    // At frac 0 this returns y0. At frac 1, a - b + c + y0 = -w + c + y0 = y0 - v = y1, so
    // adjacent segments meet.
    return (float)((((double)a * frac - (double)b) * frac + (double)c) * frac + (double)y0);
}

// The length-0 guard comes before the filter, so an oscillator without a table leaves its filter
// state untouched.
float WavetableOscillator::render(const double& phase) noexcept
{
    if (length == 0)
        return 0.0f;
    float value = interpolate(phase);
    return applyToneFilter(value);
}

// The inputs used are recorded next to the results, so a later comparison can tell whether any of
// them has changed since.
void WavetableOscillator::updateToneFilterCache() noexcept
{
    cachedColumn = noteColumn;
    cachedToneShift = toneShift;
    cachedHighpassRate = highpassSvf.sampleRate;
    cachedBandRate = bandSvf.sampleRate;

    // Only a toneShift of exactly 0.5 moves the tracking note down 12 columns.
    const int shift = toneShift == 0.5f ? 12 : 0;
    const int m = noteColumn - shift;
    // Masking with 127 keeps the index in the table: m -7 reads index 121. The high-pass cutoff
    // tracks 0.55 times the note's frequency.
    cachedHighpassF = SimpleSvf::cutoffCoefficient(0.55f * noteFrequency[m & 127], highpassSvf.sampleRate);
    // The band filter's cutoff is fixed at 4600 Hz, so only a rate change alters it.
    cachedBandF = SimpleSvf::cutoffCoefficient(4600.0f, bandSvf.sampleRate);
    // m 36 gives 1, and m 96 gives 1 - 60 * 2.2 / 127, about -0.039, so high notes get slightly
    // less than none of the band signal.
    cachedBandLevel = 1.0f - (float)(m - 36) * 2.2000003f / 127.0f;
    // Gain falls from 1.6 at column 0 to 0.4 at column 127; column 60 gives about 1.03.
    cachedGain = 1.6f - ((float)noteColumn / 127.0f) * 1.2f;
}

float WavetableOscillator::applyToneFilter(float& x) noexcept
{
    // The coefficients depend only on noteColumn, toneShift and the rates; they are
    // recomputed only when one of these changed, with results identical to the
    // Part's per-call setCutoff (proved by WavetableOscillatorTest).
    prepareToneFilter();
    // The band low-pass runs first. Its band output, scaled by the note-dependent level, is added
    // to the input before gain and high-pass.
    bandSvf.processLowpass(x);
    const float shaped = x + cachedBandLevel * bandSvf.band;
    return highpassSvf.processHighpass(cachedGain * shaped);
}

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
// Set where SSE2 can be assumed, enabling the four-lane path in toneFilterBatchPrepared.
#define ZV_HAVE_SSE2 1
#include <emmintrin.h>
#endif

#ifdef ZV_HAS_AVX_DISPATCH
#include <immintrin.h>
#endif

namespace
{
#ifdef ZV_HAVE_SSE2
// SimpleSvf::flush on four lanes: |v| > 1.1754944e-34 ? v : 0 (NaN gives 0, as in the scalar form).
inline __m128 flush4(__m128 v) noexcept
{
    // Clearing the sign bit gives |v|. The compare gives all-ones lanes where v is kept, and the
    // AND zeroes every other lane.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 keep = _mm_cmpgt_ps(_mm_and_ps(v, absMask), _mm_set1_ps(1.1754944e-34f));
    return _mm_and_ps(v, keep);
}
#endif

#ifdef ZV_HAS_AVX_DISPATCH
// _CMP_GT_OQ is an ordered compare, false for NaN, so NaN lanes become 0 as in flush4.
__attribute__((target("avx"))) inline __m256 flush8(__m256 v) noexcept
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 keep = _mm256_cmp_ps(_mm256_and_ps(v, absMask), _mm256_set1_ps(1.1754944e-34f), _CMP_GT_OQ);
    return _mm256_and_ps(v, keep);
}

// Eight 8-float rows r0..r7 -> eight columns (in place).
__attribute__((target("avx"))) inline void transpose8(__m256& r0, __m256& r1, __m256& r2, __m256& r3, __m256& r4,
                                                      __m256& r5, __m256& r6, __m256& r7) noexcept
{
    // Unpacks pair the rows, the shuffles form four-float groups inside each 128-bit half, and
    // permute2f128 joins the low (0x20) or high (0x31) halves. Afterwards rk holds element k of
    // every row.
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
    const __m256 t4 = _mm256_unpacklo_ps(r4, r5), t5 = _mm256_unpackhi_ps(r4, r5);
    const __m256 t6 = _mm256_unpacklo_ps(r6, r7), t7 = _mm256_unpackhi_ps(r6, r7);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r0 = _mm256_permute2f128_ps(s0, s4, 0x20);
    r1 = _mm256_permute2f128_ps(s1, s5, 0x20);
    r2 = _mm256_permute2f128_ps(s2, s6, 0x20);
    r3 = _mm256_permute2f128_ps(s3, s7, 0x20);
    r4 = _mm256_permute2f128_ps(s0, s4, 0x31);
    r5 = _mm256_permute2f128_ps(s1, s5, 0x31);
    r6 = _mm256_permute2f128_ps(s2, s6, 0x31);
    r7 = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// The tone filter of eight oscillators. At byte offset filterOffset each
// oscillator holds highpassSvf {band, low, f, q, sampleRate} followed by bandSvf
// {band, low, f}; at constOffset bandSvf {q, sampleRate}, toneShift,
// cachedBandLevel and cachedGain.
__attribute__((target("avx"))) void filter8(WavetableOscillator* const* oscillators, std::ptrdiff_t filterOffset,
                                            std::ptrdiff_t constOffset, const float* in, float* out) noexcept
{
    // Row k is eight consecutive floats of oscillator k. After the transpose each vector holds one
    // field for all eight oscillators.
    float* filterRow[8];
    const float* constRow[8];
    for (int k = 0; k < 8; ++k)
    {
        char* base = reinterpret_cast<char*>(oscillators[k]);
        filterRow[k] = reinterpret_cast<float*>(base + filterOffset);
        constRow[k] = reinterpret_cast<const float*>(base + constOffset);
    }
    __m256 hBand = _mm256_loadu_ps(filterRow[0]), hLow = _mm256_loadu_ps(filterRow[1]);
    __m256 hF = _mm256_loadu_ps(filterRow[2]), hQ = _mm256_loadu_ps(filterRow[3]);
    __m256 hRate = _mm256_loadu_ps(filterRow[4]), bBand = _mm256_loadu_ps(filterRow[5]);
    __m256 bLow = _mm256_loadu_ps(filterRow[6]), bF = _mm256_loadu_ps(filterRow[7]);
    transpose8(hBand, hLow, hF, hQ, hRate, bBand, bLow, bF);
    // All eight floats from bandSvf.q are read though only five are named. The caller checks that
    // they end within the object.
    __m256 bQ = _mm256_loadu_ps(constRow[0]), c1 = _mm256_loadu_ps(constRow[1]);
    __m256 c2 = _mm256_loadu_ps(constRow[2]), c3 = _mm256_loadu_ps(constRow[3]);
    __m256 c4 = _mm256_loadu_ps(constRow[4]), c5 = _mm256_loadu_ps(constRow[5]);
    __m256 c6 = _mm256_loadu_ps(constRow[6]), c7 = _mm256_loadu_ps(constRow[7]);
    transpose8(bQ, c1, c2, c3, c4, c5, c6, c7);
    // c3 and c4 are the fourth and fifth floats after bandSvf.q; c1, c2 and c5..c7 are not used.
    const __m256 bandLevel = c3, gain = c4;
    const __m256 x = _mm256_loadu_ps(in);

    // bandSvf.processLowpass(x), operation for operation.
    bBand = flush8(_mm256_add_ps(_mm256_mul_ps(bF, _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(bQ, bBand)), bLow)),
                                 bBand));
    bLow = flush8(_mm256_add_ps(_mm256_mul_ps(bF, bBand), bLow));
    const __m256 shaped = _mm256_add_ps(x, _mm256_mul_ps(bandLevel, bBand));
    // highpassSvf.processHighpass(gain * shaped).
    const __m256 hIn = _mm256_mul_ps(gain, shaped);
    const __m256 high = _mm256_sub_ps(_mm256_sub_ps(hIn, _mm256_mul_ps(hQ, hBand)), hLow);
    hBand = flush8(_mm256_add_ps(_mm256_mul_ps(hF, high), hBand));
    hLow = flush8(_mm256_add_ps(_mm256_mul_ps(hF, hBand), hLow));
    // The output is the high-pass value itself, stored before the state goes back.
    _mm256_storeu_ps(out, high);

    // Back into the objects (the unchanged f, q and rates are written back as they were).
    transpose8(hBand, hLow, hF, hQ, hRate, bBand, bLow, bF);
    _mm256_storeu_ps(filterRow[0], hBand);
    _mm256_storeu_ps(filterRow[1], hLow);
    _mm256_storeu_ps(filterRow[2], hF);
    _mm256_storeu_ps(filterRow[3], hQ);
    _mm256_storeu_ps(filterRow[4], hRate);
    _mm256_storeu_ps(filterRow[5], bBand);
    _mm256_storeu_ps(filterRow[6], bLow);
    _mm256_storeu_ps(filterRow[7], bF);
    // Clears the upper halves of the YMM registers before returning to code that may use SSE
    // instructions.
    _mm256_zeroupper();
}
#endif
} // namespace

// The batch path reads the cached coefficients without checking them, so each oscillator is
// brought up to date first.
void WavetableOscillator::toneFilterBatch(WavetableOscillator* const* oscillators, const float* in, float* out,
                                          int count) noexcept
{
    for (int j = 0; j < count; ++j)
        oscillators[j]->prepareToneFilter();
    toneFilterBatchPrepared(oscillators, in, out, count);
}

void WavetableOscillator::toneFilterBatchPrepared(WavetableOscillator* const* oscillators, const float* in, float* out,
                                                  int count) noexcept
{
    // j carries across the stages. With AVX, count 13 takes 0..7 in filter8, 8..11 in the SSE loop
    // and 12 in the scalar tail; without AVX it takes 4, 4, 4, then 1.
    int j = 0;
#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx && count >= 8)
    {
        // The rows read as vectors must be laid out as filter8 expects.
        const WavetableOscillator& o = *oscillators[0];
        const float* hp = &o.highpassSvf.band;
        const float* bq = &o.bandSvf.q;
        // filter8 assumes these fields sit as consecutive floats. If they do not, the whole batch
        // goes through the SSE and scalar loops instead.
        const bool layoutOk = &o.highpassSvf.low == hp + 1 && &o.highpassSvf.f == hp + 2 && &o.highpassSvf.q == hp + 3
                              && &o.highpassSvf.sampleRate == hp + 4 && &o.bandSvf.band == hp + 5
                              && &o.bandSvf.low == hp + 6 && &o.bandSvf.f == hp + 7 && &o.bandSvf.sampleRate == bq + 1
                              && &o.toneShift == bq + 2 && &o.cachedBandLevel == bq + 3 && &o.cachedGain == bq + 4
                              && (const char*)(bq + 8) <= (const char*)(&o + 1);
        if (layoutOk)
        {
            // Both offsets are taken from one oscillator and applied to all of them, since every
            // element has the same type.
            const std::ptrdiff_t filterOffset = (const char*)hp - (const char*)&o;
            const std::ptrdiff_t constOffset = (const char*)bq - (const char*)&o;
            for (; j + 8 <= count; j += 8)
                filter8(oscillators + j, filterOffset, constOffset, in + j, out + j);
        }
    }
#endif
#ifdef ZV_HAVE_SSE2
    for (; j + 4 <= count; j += 4)
    {
        WavetableOscillator* o0 = oscillators[j];
        WavetableOscillator* o1 = oscillators[j + 1];
        WavetableOscillator* o2 = oscillators[j + 2];
        WavetableOscillator* o3 = oscillators[j + 3];

        // Four oscillators' (band, low, f, q) rows, transposed into lanes.
        __m128 bBand = _mm_loadu_ps(&o0->bandSvf.band);
        __m128 bLow = _mm_loadu_ps(&o1->bandSvf.band);
        __m128 bF = _mm_loadu_ps(&o2->bandSvf.band);
        __m128 bQ = _mm_loadu_ps(&o3->bandSvf.band);
        // The four consecutive floats from band are taken as band, low, f and q. After the
        // transpose each vector holds one of these for four oscillators.
        _MM_TRANSPOSE4_PS(bBand, bLow, bF, bQ);
        __m128 hBand = _mm_loadu_ps(&o0->highpassSvf.band);
        __m128 hLow = _mm_loadu_ps(&o1->highpassSvf.band);
        __m128 hF = _mm_loadu_ps(&o2->highpassSvf.band);
        __m128 hQ = _mm_loadu_ps(&o3->highpassSvf.band);
        _MM_TRANSPOSE4_PS(hBand, hLow, hF, hQ);
        // Band level and gain are not in the loaded rows, so they are gathered one oscillator at a
        // time.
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
    // The tail runs the same steps as applyToneFilter without the coefficient check, one
    // oscillator at a time.
    for (; j < count; ++j)
    {
        WavetableOscillator& o = *oscillators[j];
        float x = in[j];
        o.bandSvf.processLowpass(x);
        const float shaped = x + o.cachedBandLevel * o.bandSvf.band;
        out[j] = o.highpassSvf.processHighpass(o.cachedGain * shaped);
    }
}
