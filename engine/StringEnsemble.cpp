#include "StringEnsemble.h"

#include "FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZV_ENSEMBLE_LANES 1
#endif

StringEnsemble::StringEnsemble() noexcept
{
    reset();
}

void StringEnsemble::reset() noexcept
{
    sampleRate = 44100.0f;
    delayScale = 0.0f;
    slowAmount = 2.0f / 3.0f;
    fastAmount = 1.0f / 6.0f;
    slowPhaseDelay = 0;
    fastPhaseDelay = 0;

    dcBlocker.y1 = 0.0f;
    dcBlocker.x1 = 0.0f;
    inputFilter.clear();
    noiseBandpass.clearState();
    fastDelay.clear();
    slowDelay.clear();
    for (auto* lfo : { &fastLfo, &slowLfo })
    {
        lfo->squareValue = 0.0f;
        lfo->smoothed = 0.0f;
    }
    for (auto& line : lines)
        line.clear();
}

void StringEnsemble::setSampleRate(float sr) noexcept
{
    sampleRate = sr;

    inputFilter.setSampleRate(sr);
    inputFilter.setCutoff(filterCutoff, 0.1f);

    // Noise band-pass, 4600 Hz, one octave (cookbook band-pass, 0 dB peak),
    // designed in double precision; 28902.652413026095 = 2 pi 4600.
    {
        const double w0 = 28902.652413026095 / static_cast<double>(sr);
        const double s = std::sin(w0);
        const double c = std::cos(w0);
        const double alpha = std::sinh(std::log(2.0) / 2.0 * w0 / s) * s;
        noiseBandpass.b0 = static_cast<float>(alpha / (1.0 + alpha));
        noiseBandpass.b1 = 0.0f;
        noiseBandpass.b2 = static_cast<float>(-alpha / (1.0 + alpha));
        noiseBandpass.a1 = static_cast<float>(-2.0 * c / (1.0 + alpha));
        noiseBandpass.a2 = static_cast<float>((1.0 - alpha) / (1.0 + alpha));
    }

    envelopeCoef = 125.663795f / sr; // 2 pi 20 Hz

    const float r = 1.0f - 251.32742f / std::max(sr, 32000.0f); // 40 Hz corner
    dcBlocker = DcBlocker {};
    dcBlocker.r = r;
    for (auto& stage : stages)
    {
        stage = BbdStage {};
        stage.r = r;
    }

    fastDelay.clear();
    slowDelay.clear();

    fastLfo.setSampleRate(sr);
    slowLfo.setSampleRate(sr);
    fastLfo.rate = fastRate;
    slowLfo.rate = slowRate;

    // 120 and 122 degrees of the fast and slow cycles, rounded to samples
    fastPhaseDelay = static_cast<int>(sr * 120.0f / (fastRate * 360.0f) + 0.5f);
    slowPhaseDelay = static_cast<int>(sr * 122.0f / (slowRate * 360.0f) + 0.5f);
}

inline StringEnsemble::DelayLimits StringEnsemble::delayLimits() const noexcept
{
    const float minDelay = delayScale * 0.8f * 0.001f * sampleRate;
    return { minDelay, delayScale * 5.12f * 0.001f * sampleRate - minDelay };
}

inline bool StringEnsemble::stagesAtRest() const noexcept
{
    bool rest = true;
    for (const auto& stage : stages)
        rest = rest && stage.y1 == 0.0f && stage.x1 == restShape;
    return rest;
}

float StringEnsemble::processSample(float x) noexcept
{
    if (bypass)
        return 0.0f;

    // slow sweep first
    const float s = slowLfo.processSmoothedSquare() * slowAmount;
    const float f = fastLfo.processSmoothedSquare() * fastAmount;

    const float sd = slowDelay.process(s, slowPhaseDelay);
    const float fd = fastDelay.process(f, fastPhaseDelay);
    return processFrame(x, s, f, sd, fd, delayLimits());
}

void StringEnsemble::processBlock(float* inOut, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    if (bypass)
    {
        for (int i = 0; i < numSamples; ++i)
            inOut[i] = 0.0f;
        return;
    }

    // Nothing writes the sweeps' fields or the width between these samples,
    // so their checks and the delay limits hold for the whole block.
    slowLfo.prepareSquare();
    fastLfo.prepareSquare();
    processPrepared(inOut, numSamples, delayLimits());
}

#if ZV_ENSEMBLE_LANES
namespace
{
// The three taps are independent within a sample, so they run as lanes 0..2
// of SSE2 vectors (lane 3 is carried along unused). Every lane does exactly the scalar
// operations in the scalar order (no fused multiply-adds: the engine builds
// with -ffp-contract=off), so the results are bit-identical to
// BbdLine::readCubic and BbdStage::process.

/** The four samples around a tap, [y2 y1 y0 yn] (oldest first), starting at
    `start` = (n - 2) & mask; one unaligned load unless they wrap. */
inline __m128 readWindow(const BbdLine& line, int start) noexcept
{
    if (start <= BbdLine::mask - 3)
        return _mm_loadu_ps(line.buffer + start);
    return _mm_setr_ps(line.buffer[start], line.buffer[(start + 1) & BbdLine::mask],
                       line.buffer[(start + 2) & BbdLine::mask], line.buffer[(start + 3) & BbdLine::mask]);
}

inline int lane(__m128i v, int k) noexcept
{
    switch (k)
    {
        case 0: return _mm_cvtsi128_si32(v);
        case 1: return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1));
        default: return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 2));
    }
}

inline float lane(__m128 v, int k) noexcept
{
    switch (k)
    {
        case 0: return _mm_cvtss_f32(v);
        case 1: return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1));
        default: return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 2));
    }
}

// The three stages lie as nine floats y1 x1 r y1 x1 r y1 x1 r: overlapping
// unaligned loads and one shuffle each give the lanes of one field.
static_assert(sizeof(BbdStage) == 3 * sizeof(float) && offsetof(BbdStage, x1) == sizeof(float)
                  && offsetof(BbdStage, r) == 2 * sizeof(float),
              "the stages are read as one run of floats");

struct StageLanes
{
    __m128 y1, x1, r;
};

inline StageLanes loadStages(const BbdStage* stages) noexcept
{
    const float* f = &stages[0].y1;
    const __m128 f0 = _mm_loadu_ps(f), f1 = _mm_loadu_ps(f + 1), f2 = _mm_loadu_ps(f + 2);
    const __m128 f4 = _mm_loadu_ps(f + 4), f5 = _mm_loadu_ps(f + 5);
    return { _mm_shuffle_ps(f0, f4, _MM_SHUFFLE(2, 2, 3, 0)),  // f0 f3 f6
             _mm_shuffle_ps(f1, f4, _MM_SHUFFLE(3, 3, 3, 0)),  // f1 f4 f7
             _mm_shuffle_ps(f2, f5, _MM_SHUFFLE(3, 3, 3, 0)) }; // f2 f5 f8
}

/** Stores lanes 0..2 of y1 and x1 back into the stages (r untouched). */
inline void storeStages(BbdStage* stages, __m128 y1, __m128 x1) noexcept
{
    float* f = &stages[0].y1;
    const __m128 low = _mm_unpacklo_ps(y1, x1);  // y1 x1 of stages 0 and 1
    const __m128 high = _mm_unpackhi_ps(y1, x1); // y1 x1 of stage 2
    _mm_storel_pi(reinterpret_cast<__m64*>(f), low);
    _mm_storeh_pi(reinterpret_cast<__m64*>(f + 3), low);
    _mm_storel_pi(reinterpret_cast<__m64*>(f + 6), high);
}

/** True when every lane of the three windows is +0 or -0. */
inline bool silent(__m128 r0, __m128 r1, __m128 r2) noexcept
{
    const __m128i any = _mm_castps_si128(_mm_or_ps(_mm_or_ps(r0, r1), r2));
    const __m128i magnitude = _mm_slli_epi32(any, 1); // drops the sign
    return _mm_movemask_epi8(_mm_cmpeq_epi32(magnitude, _mm_setzero_si128())) == 0xffff;
}

/** BbdLine::readCubic for the three lanes: rows are the windows of lines
    0..2, f the fractional delays. */
inline __m128 cubic(__m128 r0, __m128 r1, __m128 r2, __m128 f) noexcept
{
    // transpose the rows into one vector per point
    const __m128 zero = _mm_setzero_ps();
    const __m128 t0 = _mm_unpacklo_ps(r0, r1);   // y2 y2 y1 y1
    const __m128 t1 = _mm_unpackhi_ps(r0, r1);   // y0 y0 yn yn
    const __m128 t2 = _mm_unpacklo_ps(r2, zero); // y2 0 y1 0
    const __m128 t3 = _mm_unpackhi_ps(r2, zero); // y0 0 yn 0
    const __m128 y2 = _mm_movelh_ps(t0, t2);
    const __m128 y1 = _mm_movehl_ps(t2, t0);
    const __m128 y0 = _mm_movelh_ps(t1, t3);
    const __m128 yn = _mm_movehl_ps(t3, t1);

    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(y1, yn));
    const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(2.0f), y1), yn),
                                 _mm_mul_ps(half, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(5.0f), y0), y2)));
    const __m128 c3 = _mm_mul_ps(
        half, _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(3.0f), _mm_sub_ps(y0, y1)), yn), y2));
    return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, f), c2), f), c1), f), y0);
}

/** The cubic of BbdStage::shape on one pair of lanes, in double. */
inline __m128 shapePolynomial(__m128 x, __m128 xx) noexcept
{
    const __m128d xd = _mm_cvtps_pd(x), x2 = _mm_cvtps_pd(xx);
    const __m128d p = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(xd, x2), _mm_set1_pd(0.074999901728955)),
                              _mm_mul_pd(x2, _mm_set1_pd(0.017679532761088))),
                   _mm_mul_pd(xd, _mm_set1_pd(0.912890447963023))),
        _mm_set1_pd(0.005893177587029));
    return _mm_cvtpd_ps(p);
}

/** BbdStage::shape for the lanes: the clip values where |x| > 1 (selected,
    the polynomial is worked out for every lane and dropped there). */
inline __m128 shape(__m128 x) noexcept
{
    const __m128 xx = _mm_mul_ps(x, x);
    const __m128 poly = _mm_movelh_ps(shapePolynomial(x, xx),
                                      shapePolynomial(_mm_movehl_ps(x, x), _mm_movehl_ps(xx, xx)));
    const __m128 above = _mm_cmpgt_ps(x, _mm_set1_ps(1.0f));
    const __m128 below = _mm_cmplt_ps(x, _mm_set1_ps(-1.0f));
    return _mm_or_ps(_mm_or_ps(_mm_and_ps(above, _mm_set1_ps(1.0f)), _mm_and_ps(below, _mm_set1_ps(-0.9761f))),
                     _mm_andnot_ps(_mm_or_ps(above, below), poly));
}

/** Zero where -1.1754944e-34 <= v <= 1.1754944e-34, else v. */
inline __m128 flushTiny(__m128 v) noexcept
{
    const __m128 tiny = _mm_and_ps(_mm_cmpge_ps(v, _mm_set1_ps(-1.1754944e-34f)),
                                   _mm_cmple_ps(v, _mm_set1_ps(1.1754944e-34f)));
    return _mm_andnot_ps(tiny, v);
}
} // namespace

float StringEnsemble::processFrame(float x, float s, float f, float sd, float fd, DelayLimits limits) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 m = _mm_setr_ps(f + s, fd + sd, -(fd + s), 0.0f);

    // d = max(1, (m + 1) * 0.5 * range + minDelay); maxps returns its second
    // operand when unordered, as std::max(1, d) does
    const __m128 d = _mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(m, one), _mm_set1_ps(0.5f)),
                                                      _mm_set1_ps(limits.range)),
                                           _mm_set1_ps(limits.minDelay)),
                                one);
    const __m128i whole = _mm_cvttps_epi32(d);
    const __m128 frac = _mm_sub_ps(d, _mm_cvtepi32_ps(whole));
    const __m128i writeIndex = _mm_setr_epi32(lines[0].writeIndex, lines[1].writeIndex, lines[2].writeIndex, 0);
    const __m128i start = _mm_and_si128(_mm_sub_epi32(_mm_sub_epi32(writeIndex, whole), _mm_set1_epi32(2)),
                                        _mm_set1_epi32(BbdLine::mask));
    const __m128 r0 = readWindow(lines[0], lane(start, 0));
    const __m128 r1 = readWindow(lines[1], lane(start, 1));
    const __m128 r2 = readWindow(lines[2], lane(start, 2));

    // 1 - m * modAmount: the amplitude modulation of each tap by its sweep
    const __m128 swing = _mm_sub_ps(one, _mm_mul_ps(m, _mm_set1_ps(modAmount)));
    __m128 tap;
    if (silent(r0, r1, r2) && stagesAtRest())
    {
        // Silent taps into settled stages: each stage gives exactly +0 and
        // keeps its state (its last output is stored as +0, as it would be).
        for (auto& stage : stages)
            stage.y1 = 0.0f;
        tap = _mm_mul_ps(_mm_setzero_ps(), swing);
    }
    else
    {
        const __m128 a = shape(cubic(r0, r1, r2, frac));
        const StageLanes state = loadStages(stages);
        const __m128 y = flushTiny(_mm_add_ps(_mm_mul_ps(state.r, state.y1), _mm_sub_ps(a, state.x1)));
        storeStages(stages, y, flushTiny(a));
        tap = _mm_mul_ps(y, swing);
    }

    float in = inputFilter.processSample(x);

    const float noise = (2.0f * static_cast<float>(nextRandom()) * (1.0f / 32768.0f) - 1.0f) * noiseLevel;
    const float nb = noiseBandpass.process(noise);

    envelope += (std::fabs(in) - envelope) * envelopeCoef;
    in += envelope * nb;

    const __m128 written = _mm_add_ps(_mm_mul_ps(tap, _mm_set1_ps(feedback)), _mm_set1_ps(in * 0.5f));
    for (int k = 0; k < 3; ++k)
        lines[k].write(lane(written, k));

    const float sum = lane(tap, 1) + lane(tap, 0) + lane(tap, 2);
    return dcBlocker.process(sum) * (wet * 1.1f) + (1.0f - wet) * in;
}

namespace
{
/** The band-passed noise of the ensemble with its state in locals: the
    generator's and a copy of the band-pass, written back by store(). */
class NoiseSource
{
public:
    explicit NoiseSource(const StringEnsemble& e) noexcept
        : state(e.randomState), level(e.noiseLevel), band(e.noiseBandpass)
    {
    }

    /** The next `count` noise values before the band-pass, four draws at a
        time: the generator's state four steps on is a x state + c with
        constants for one, two, three and four steps (all modulo 2^32). */
    void draw(float* out, int count) noexcept
    {
        constexpr uint32_t a = 214013u, c = 2531011u;
        constexpr uint32_t a2 = a * a, a3 = a2 * a, a4 = a3 * a;
        const __m128i evenFactors = _mm_setr_epi32(static_cast<int>(a), 0, static_cast<int>(a3), 0);
        const __m128i oddFactors = _mm_setr_epi32(static_cast<int>(a2), 0, static_cast<int>(a4), 0);
        const __m128i offsets = _mm_setr_epi32(static_cast<int>(c), static_cast<int>(c * (1u + a)),
                                               static_cast<int>(c * (1u + a + a2)),
                                               static_cast<int>(c * (1u + a + a2 + a3)));
        const __m128 two = _mm_set1_ps(2.0f), scale = _mm_set1_ps(1.0f / 32768.0f);
        const __m128 one = _mm_set1_ps(1.0f), gain = _mm_set1_ps(level);
        int t = 0;
        for (; t + 4 <= count; t += 4)
        {
            const __m128i now = _mm_set1_epi32(static_cast<int>(state));
            const __m128i even = _mm_shuffle_epi32(_mm_mul_epu32(now, evenFactors), _MM_SHUFFLE(3, 1, 2, 0));
            const __m128i odd = _mm_shuffle_epi32(_mm_mul_epu32(now, oddFactors), _MM_SHUFFLE(3, 1, 2, 0));
            const __m128i states = _mm_add_epi32(_mm_unpacklo_epi32(even, odd), offsets);
            state = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(states, 3)));
            const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(states, 16), _mm_set1_epi32(0x7fff)));
            _mm_storeu_ps(out + t, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(two, r), scale), one), gain));
        }
        for (; t < count; ++t)
            out[t] = (2.0f * static_cast<float>(StringEnsemble::nextRandom(state)) * (1.0f / 32768.0f) - 1.0f) * level;
    }

    /** One step of the band-pass. */
    float filter(float x) noexcept { return band.process(x); }

    void store(StringEnsemble& e) const noexcept
    {
        e.randomState = state;
        e.noiseBandpass = band;
    }

private:
    uint32_t state;
    const float level;
    Biquad band;
};

/** `count` calls of DelayB::process (values in, delayed copies out) as two
    runs of copies: all the writes, then all the reads. The same values and
    indices, as no read reaches a value written later in the run. */
void delayRun(DelayB& copy, const float* values, float* delayed, int count, int delay) noexcept
{
    const int w = copy.writeIndex;
    if (delay < 0 || delay > DelayB::size - count || w < 0 || w > DelayB::mask)
    {
        for (int t = 0; t < count; ++t)
            delayed[t] = copy.process(values[t], delay);
        return;
    }
    const int firstWrite = std::min(count, DelayB::size - w);
    std::memcpy(copy.buffer + w, values, sizeof(float) * static_cast<size_t>(firstWrite));
    std::memcpy(copy.buffer, values + firstWrite, sizeof(float) * static_cast<size_t>(count - firstWrite));
    const int r = (w - delay) & DelayB::mask;
    const int firstRead = std::min(count, DelayB::size - r);
    std::memcpy(delayed, copy.buffer + r, sizeof(float) * static_cast<size_t>(firstRead));
    std::memcpy(delayed + firstRead, copy.buffer, sizeof(float) * static_cast<size_t>(count - firstRead));
    copy.readIndex = (w + count - 1 - delay) & DelayB::mask;
    copy.writeIndex = (w + count) & DelayB::mask;
}

/** How many of the first `count` values are +0 (bit for bit), four at a time. */
int leadingPlusZeros(const float* values, int count) noexcept
{
    int t = 0;
    for (; t + 4 <= count; t += 4)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + t));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) != 0xffff)
            break;
    }
    while (t < count && bitsOf(values[t]) == 0u)
        ++t;
    return t;
}

/** True when count floats from `from` (circular, masked) are all +0 or -0. */
bool silentStretch(const BbdLine& line, int from, int count) noexcept
{
    __m128i any = _mm_setzero_si128();
    uint32_t tail = 0;
    while (count > 0)
    {
        const int run = std::min(count, BbdLine::size - from); // up to the end of the buffer
        int i = 0;
        for (; i + 4 <= run; i += 4)
            any = _mm_or_si128(any, _mm_castps_si128(_mm_loadu_ps(line.buffer + from + i)));
        for (; i < run; ++i)
            tail |= bitsOf(line.buffer[from + i]);
        count -= run;
        from = 0;
    }
    any = _mm_slli_epi32(any, 1); // drops the signs
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff && (tail << 1) == 0u;
}
} // namespace

bool StringEnsemble::tapsSilentFor(int count, const float* lowest, const float* highest, DelayLimits limits) const noexcept
{
    const __m128 lowSweep = _mm_loadu_ps(lowest), highSweep = _mm_loadu_ps(highest);
    // The delay is a monotonic function of the sweep (each float step is), so
    // the sweep's lowest and highest values of the stretch bound every delay
    // in it, and with them the samples every tap reads.
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 range = _mm_set1_ps(limits.range), minDelay = _mm_set1_ps(limits.minDelay);
    const __m128 dA = _mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(lowSweep, one), half), range), minDelay), one);
    const __m128 dB = _mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(highSweep, one), half), range), minDelay), one);
    const __m128 shortest = _mm_min_ps(dA, dB), longest = _mm_max_ps(dA, dB);
    if ((_mm_movemask_ps(_mm_cmplt_ps(longest, _mm_set1_ps(4000.0f))) & 7) != 7)
        return false;
    const __m128i fewest = _mm_cvttps_epi32(shortest), most = _mm_cvttps_epi32(longest);
    const int w = lines[0].writeIndex;
    for (int k = 0; k < 3; ++k)
    {
        // sample t reads w + t - whole - 2 .. w + t - whole + 1
        const int from = (w - lane(most, k) - 2) & BbdLine::mask;
        const int span = count + lane(most, k) - lane(fewest, k) + 3;
        if (span > BbdLine::size || !silentStretch(lines[k], from, span))
            return false;
    }
    return true;
}

bool StringEnsemble::restsThrough(int count, const float* lowest, const float* highest, bool sweepsOrdered,
                                  DelayLimits limits) const noexcept
{
    // A silent tap into a settled stage gives +0 and leaves the stage as it
    // is; a sum of zeros into the DC blocker at +0 gives +0 and leaves it.
    const __m128 lowSweep = _mm_loadu_ps(lowest), highSweep = _mm_loadu_ps(highest);
    const __m128 magnitude = _mm_max_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), lowSweep),
                                        _mm_andnot_ps(_mm_set1_ps(-0.0f), highSweep));
    const bool finite = std::isfinite(modAmount) && std::isfinite(feedback) && std::isfinite(dcBlocker.r)
                        && std::isfinite(wet) && (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e30f))) & 7) == 7;
    return sweepsOrdered && finite && (bitsOf(dcBlocker.y1) | bitsOf(dcBlocker.x1)) == 0u
           && lines[1].writeIndex == lines[0].writeIndex && lines[2].writeIndex == lines[0].writeIndex
           && stagesAtRest() && tapsSilentFor(count, lowest, highest, limits);
}

void StringEnsemble::processPrepared(float* __restrict inOut, int numSamples, DelayLimits limits) noexcept
{
    for (int done = 0; done < numSamples; done += chunkSize)
        processChunk(inOut + done, std::min(chunkSize, numSamples - done), limits);
}

// GCC's straight-line vectoriser packs the noise band-pass state into one
// register and unpacks it every sample, which costs more than it saves.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-slp-vectorize")))
#endif
void StringEnsemble::processChunk(float* __restrict inOut, int count, DelayLimits limits) noexcept
{
    // First the sweeps of the whole chunk (they do not depend on the sound),
    // with their lowest and highest values.
    slowLfo.tickSmoothedSquares(slowSweep, count, slowAmount);
    fastLfo.tickSmoothedSquares(fastSweep, count, fastAmount);
    delayRun(slowDelay, slowSweep, slowCopy, count, slowPhaseDelay);
    delayRun(fastDelay, fastSweep, fastCopy, count, fastPhaseDelay);
    // The lines' sweeps, four samples at a time: one vector per line
    // (f + s, fd + sd, -(fd + s)), turned into one vector per sample.
    __m128 low[3], high[3], unordered = _mm_setzero_ps();
    for (int k = 0; k < 3; ++k)
    {
        low[k] = _mm_set1_ps(INFINITY);
        high[k] = _mm_set1_ps(-INFINITY);
    }
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int t = 0; t < count; t += 4)
    {
        // past count (up to the next multiple of 4, inside the arrays) are
        // values of an earlier chunk: never used, and bounding them as well
        // only widens the stretch checked for silence
        const __m128 s = _mm_loadu_ps(slowSweep + t), f = _mm_loadu_ps(fastSweep + t);
        const __m128 sd = _mm_loadu_ps(slowCopy + t), fd = _mm_loadu_ps(fastCopy + t);
        __m128 m[4] = { _mm_add_ps(f, s), _mm_add_ps(fd, sd), _mm_xor_ps(_mm_add_ps(fd, s), sign), _mm_setzero_ps() };
        for (int k = 0; k < 3; ++k)
        {
            low[k] = _mm_min_ps(low[k], m[k]);
            high[k] = _mm_max_ps(high[k], m[k]);
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(m[k], m[k]));
        }
        _MM_TRANSPOSE4_PS(m[0], m[1], m[2], m[3]);
        for (int i = 0; i < 4; ++i)
            _mm_store_ps(sweeps[t + i], m[i]);
    }
    float lowest[4] = {}, highest[4] = {};
    for (int k = 0; k < 3; ++k)
    {
        alignas(16) float lo[4], hi[4];
        _mm_store_ps(lo, low[k]);
        _mm_store_ps(hi, high[k]);
        lowest[k] = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        highest[k] = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    }

    // Then the filtered input with its share of noise: it does not depend on
    // the taps either.
    {
        FourPoleLowpass filter = inputFilter;
        NoiseSource noise(*this);
        noise.draw(draws, count);
        float follower = envelope;
        const float coef = envelopeCoef;
        int t = 0;
        // A +0 input into the filter's zero state gives +0 and leaves it (a
        // fixed point, checked by stepping a copy), and an envelope at +0
        // stays there: then only the noise moves.
        FourPoleLowpass stepped = filter;
        if (bitsOf(stepped.processSample(0.0f)) == 0u && std::memcmp(&stepped, &filter, sizeof filter) == 0
            && bitsOf(follower) == 0u && std::isfinite(coef))
            for (const int quiet = leadingPlusZeros(inOut, count); t < quiet; ++t)
                inputs[t] = 0.0f + follower * noise.filter(draws[t]);
        for (; t < count; ++t)
        {
            float in = filter.processSample(inOut[t]);
            const float nb = noise.filter(draws[t]);
            follower += (std::fabs(in) - follower) * coef;
            in += follower * nb;
            inputs[t] = in;
        }
        inputFilter = filter;
        noise.store(*this);
        envelope = follower;
    }

    const float outGain = wet * 1.1f, dryGain = 1.0f - wet;
    const int firstWrite = lines[0].writeIndex;
    int t = 0;
    if (restsThrough(count, lowest, highest, _mm_movemask_ps(unordered) == 0, limits))
    {
        // At rest every tap reads zeros into a settled stage and gives +0, so
        // while the input is +0 the lines get +0 (tap x feedback + in x 0.5)
        // and the DC blocker stays at +0.
        t = leadingPlusZeros(inputs, count);
        std::fill(inOut, inOut + t, 0.0f * outGain + dryGain * 0.0f); // DC blocker's +0, the +0 input
        const int run = std::min(t, BbdLine::size - firstWrite); // up to the end of the buffer
        for (auto& line : lines)
        {
            std::fill(line.buffer + firstWrite, line.buffer + firstWrite + run, 0.0f);
            std::fill(line.buffer, line.buffer + (t - run), 0.0f);
        }
        lines[0].writeIndex = lines[1].writeIndex = lines[2].writeIndex = (firstWrite + t) & BbdLine::mask;
        if (t > 0)
            for (auto& stage : stages)
                stage.y1 = 0.0f; // a settled stage's last output, as the full form stores it
    }
    if (t < count)
        processTaps(inOut, t, count, limits, outGain, dryGain);
}

void StringEnsemble::processTaps(float* __restrict inOut, int from, int count, DelayLimits limits, float outGain,
                                 float dryGain) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 range = _mm_set1_ps(limits.range);
    const __m128 minDelay = _mm_set1_ps(limits.minDelay);
    const __m128 mod = _mm_set1_ps(modAmount);
    const __m128 fb = _mm_set1_ps(feedback);
    const __m128i two = _mm_set1_epi32(2);
    const __m128i mask = _mm_set1_epi32(BbdLine::mask);
    const __m128 r = _mm_setr_ps(stages[0].r, stages[1].r, stages[2].r, 0.0f);
    __m128 y1 = _mm_setr_ps(stages[0].y1, stages[1].y1, stages[2].y1, 0.0f);
    __m128 x1 = _mm_setr_ps(stages[0].x1, stages[1].x1, stages[2].x1, 0.0f);
    __m128i writeIndex = _mm_setr_epi32(lines[0].writeIndex, lines[1].writeIndex, lines[2].writeIndex, 0);
    for (int t = from; t < count; ++t)
    {
        const __m128 m = _mm_load_ps(sweeps[t]);
        const __m128 d = _mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(m, one), half), range), minDelay), one);
        const __m128i whole = _mm_cvttps_epi32(d);
        const __m128 frac = _mm_sub_ps(d, _mm_cvtepi32_ps(whole));
        const __m128i start = _mm_and_si128(_mm_sub_epi32(_mm_sub_epi32(writeIndex, whole), two), mask);
        const __m128 a = shape(cubic(readWindow(lines[0], lane(start, 0)), readWindow(lines[1], lane(start, 1)),
                                     readWindow(lines[2], lane(start, 2)), frac));
        y1 = flushTiny(_mm_add_ps(_mm_mul_ps(r, y1), _mm_sub_ps(a, x1)));
        x1 = flushTiny(a);
        const __m128 tap = _mm_mul_ps(y1, _mm_sub_ps(one, _mm_mul_ps(m, mod)));

        const __m128 written = _mm_add_ps(_mm_mul_ps(tap, fb), _mm_set1_ps(inputs[t] * 0.5f));
        for (int k = 0; k < 3; ++k)
            lines[k].buffer[lane(writeIndex, k)] = lane(written, k);
        writeIndex = _mm_and_si128(_mm_add_epi32(writeIndex, _mm_set1_epi32(1)), mask);
        sums[t] = lane(tap, 1) + lane(tap, 0) + lane(tap, 2);
    }
    for (int k = 0; k < 3; ++k)
    {
        stages[k].y1 = lane(y1, k);
        stages[k].x1 = lane(x1, k);
        lines[k].writeIndex = lane(writeIndex, k);
    }

    DcBlocker blocker = dcBlocker;
    for (int t = from; t < count; ++t)
        inOut[t] = blocker.process(sums[t]) * outGain + dryGain * inputs[t];
    dcBlocker = blocker;
}

#else

void StringEnsemble::processPrepared(float* inOut, int numSamples, DelayLimits limits) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float s = slowLfo.tickSmoothedSquare() * slowAmount;
        const float f = fastLfo.tickSmoothedSquare() * fastAmount;
        const float sd = slowDelay.process(s, slowPhaseDelay);
        const float fd = fastDelay.process(f, fastPhaseDelay);
        inOut[i] = processFrame(inOut[i], s, f, sd, fd, limits);
    }
}

float StringEnsemble::processFrame(float x, float s, float f, float sd, float fd, DelayLimits limits) noexcept
{
    const float m[3] = { f + s, fd + sd, -(fd + s) };
    float tap[3];
    for (int k = 0; k < 3; ++k)
    {
        const float d = std::max(1.0f, (m[k] + 1.0f) * 0.5f * limits.range + limits.minDelay);
        tap[k] = stages[k].process(lines[k].readCubic(d)) * (1.0f - m[k] * modAmount);
    }

    float in = inputFilter.processSample(x);

    const float noise = (2.0f * static_cast<float>(nextRandom()) * (1.0f / 32768.0f) - 1.0f) * noiseLevel;
    const float nb = noiseBandpass.process(noise);

    envelope += (std::fabs(in) - envelope) * envelopeCoef;
    in += envelope * nb;

    for (int k = 0; k < 3; ++k)
        lines[k].write(tap[k] * feedback + in * 0.5f);

    const float sum = tap[1] + tap[0] + tap[2];
    return dcBlocker.process(sum) * (wet * 1.1f) + (1.0f - wet) * in;
}

#endif

