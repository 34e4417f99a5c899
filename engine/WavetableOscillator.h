#pragma once
// One wavetable voice of a key: reads a [401][128] wavetable column
// at a phase supplied by the voice bank (4-point cubic Hermite interpolation)
// and shapes it with a note-tracking tone filter (two SimpleSvf). It keeps no
// pitch of its own. render/setNote allocate nothing and take no lock.

#include <cmath>
#include <cstdint>

#include "SimpleSvf.h"

class WavetableOscillator
{
public:
    const float* table = nullptr;  // [401][128] wavetable, not owned
    uint64_t length = 0;           // samples per cycle: 400 after setTable, 0 before
    float noteFrequency[128];      // Hz of MIDI note i (1.059463094359 steps)
    int noteColumn = 0;            // column read, min(note, 127)
    SimpleSvf highpassSvf;         // note-tracking high-pass, damping 0.96
    SimpleSvf bandSvf;             // 4600 Hz band-pass, damping 0.42
    float toneShift = 1.0f;        // 1.0 for 8' strings, 0.5 for 16' strings and brass

    WavetableOscillator() noexcept;

    /** Refills noteFrequency by repeated double-precision multiplication. */
    void reset() noexcept;
    /** table = t (a [401][128] array, row-major), length = 400. */
    void setTable(const float* t) noexcept;
    /** Both filters' rate = sr; high-pass damping 0.96, band damping 0.42. */
    void setSampleRate(float sr) noexcept;
    /** noteColumn = min(note, 127). Audio or message thread (note-on). */
    void setNote(int note) noexcept;

    /** One sample at `phase` cycles (any non-negative value); 0 without a table. */
    float render(const double& phase) noexcept;

    /** The tone filter, applied by render to the interpolated sample. */
    float applyToneFilter(float& x) noexcept;

    /** render's fold of pos = L * phase into one cycle: the Part's loop
        "while pos > L: pos -= L" in closed form, bit-identical to it: every
        subtraction of L there is exact, so the loop ends at exactly pos - j*L
        for the least j with pos - j*L <= L. */
    static double foldPosition(double pos, double cycleLength) noexcept
    {
        // Each subtraction of the Part's loop is exact (pos and L are multiples of
        // ulp(pos) while pos < 2^57, and the difference is below pos). Here j comes
        // from one multiplication and truncation and may be one too small or one
        // too large; the corrections move the result by one L back into (0, L],
        // exactly for the same reason.
        if (!(pos > cycleLength))
            return pos;
        double r;
        if (pos < 1125899906842624.0) // 2^50: j is off by at most one
        {
            const double j = (double)(int64_t)(pos * (1.0 / cycleLength));
            r = pos - j * cycleLength;
        }
        else
        {
            r = std::fmod(pos, cycleLength); // exact; the loop would take ~2^41 turns here
        }
        if (r <= 0.0)
            r += cycleLength;
        else if (r > cycleLength)
            r -= cycleLength;
        return r;
    }

    // ---- Batch interface, used by the voice bank: the same arithmetic as render ----

    /** Steps 1-6 of render: the interpolated sample before the tone filter (0
        without a table). render(phase) == applyToneFilter(interpolate(phase)). */
    float interpolate(const double& phase) const noexcept;

    /** Brings the cached tone-filter values up to date with noteColumn, toneShift
        and the filters' rates, and makes both filters' f equal to the cached value
        (written only when it differs, so that the batch's vector loads of the
        filter state never wait on a pending scalar store). */
    void prepareToneFilter() noexcept
    {
        if (noteColumn != cachedColumn || toneShift != cachedToneShift
            || highpassSvf.sampleRate != cachedHighpassRate || bandSvf.sampleRate != cachedBandRate)
            updateToneFilterCache();
        if (highpassSvf.f != cachedHighpassF)
            highpassSvf.f = cachedHighpassF;
        if (bandSvf.f != cachedBandF)
            bandSvf.f = cachedBandF;
    }

    /** out[j] = oscillators[j]->applyToneFilter(in[j]) for j = 0..count-1, bit for
        bit, several oscillators at a time (AVX or SSE2 where available). Each
        oscillator may appear at most once. No allocation. */
    static void toneFilterBatch(WavetableOscillator* const* oscillators, const float* in, float* out,
                                int count) noexcept;

    /** toneFilterBatch for oscillators whose prepareToneFilter has run since
        their last change of note, tone shift or rate (the voice bank calls it in
        noteOn and prepare): skips the cache checks. */
    static void toneFilterBatchPrepared(WavetableOscillator* const* oscillators, const float* in, float* out,
                                        int count) noexcept;

    /** The tone filter's band level and gain as prepareToneFilter left them. */
    float toneBandLevel() const noexcept { return cachedBandLevel; }
    float toneGain() const noexcept { return cachedGain; }

private:
    // Tone-filter values that depend only on noteColumn, toneShift and the two
    // filters' rates; refreshed when any of those differs from the cached key,
    // so the per-sample path evaluates no sine (identical results).
    // cachedBandLevel and cachedGain come first: the batch reads them together
    // with bandSvf.q and toneShift, which precede them.
    void updateToneFilterCache() noexcept;

    float cachedBandLevel = 0.0f;
    float cachedGain = 0.0f;
    int cachedColumn = -1;
    float cachedToneShift = -1.0f;
    float cachedHighpassRate = -1.0f;
    float cachedBandRate = -1.0f;
    float cachedHighpassF = 0.0f;
    float cachedBandF = 0.0f;
};
