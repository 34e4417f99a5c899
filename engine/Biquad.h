#pragma once
// Second-order IIR section (direct form I) and its coefficient design
// (Audio EQ Cookbook, R. Bristow-Johnson).
// Used by the engine's equalisers and high-pass, the voice bank's brass tone
// filter and the string ensemble's noise band-pass.

/** Filter shapes known to computeBiquadCoefficients (values 2 and 5 unassigned).
    A namespace, not an enum class, so the values pass as the int argument and
    do not collide with members named `highpass` etc. */
namespace BiquadType
{
enum : int
{
    lowpass = 0,
    highpass = 1,
    bandpass = 3,  // constant 0 dB peak gain
    notch = 4,
    peaking = 6,
    lowShelf = 7
};
}

/** Nine single-precision floats in this order; zero-filled on construction, so a
    fresh section outputs 0 until its coefficients are computed. */
struct Biquad
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f; // feed-forward, already divided by a0
    float a1 = 0.0f, a2 = 0.0f;            // feedback, already divided by a0
    float y1 = 0.0f, y2 = 0.0f;            // last and second-to-last output
    float x1 = 0.0f, x2 = 0.0f;            // last and second-to-last input

    /** One sample, single precision, no flushing or clamping. Audio thread. */
    float process(float x) noexcept
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Clears y1, y2, x1, x2; keeps the coefficients. */
    void clearState() noexcept { y1 = y2 = x1 = x2 = 0.0f; }
};

/** Computes b0, b1, b2, a1, a2 of `filter` (in double precision, stored as float);
    never touches its state. frequency and sampleRate in Hz; qOrBandwidth is Q, or
    the bandwidth in octaves when bandwidthMode is true (lowShelf always reads Q);
    gainDb is used by peaking and lowShelf only. Unassigned types (2, 5, > 7 or
    negative) leave the filter unchanged. Allocates nothing. */
void computeBiquadCoefficients(Biquad& filter, int type, double frequency, double sampleRate,
                               double qOrBandwidth, double gainDb, bool bandwidthMode) noexcept;

/** Runs `count` sections (1..12) in series over samples[0..n), in place: the
    result, and every section's state afterwards, are bit for bit those of
    calling sections[0]->process, then sections[1]->process, ... on each sample
    in turn. Audio thread; allocates nothing. */
void processBiquadCascade(Biquad* const* sections, int count, float* samples, int n) noexcept;
