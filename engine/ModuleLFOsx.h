#pragma once

#include <cmath>

// Low-frequency oscillator module of the string ensemble: a square wave at
// `rate` Hz passed through a one-pole smoother whose corner sits at a tenth of
// the oscillator frequency, which rounds it into a gentle, nearly triangular
// sweep of peak +-3.3 (processSmoothedSquare).
//
// The synth engine also owns one as its modulation oscillator. It reads and
// writes `rate`, `phase`, `rateMultiplier`, `sampleRate` and `invSampleRate`
// and steps its own parabolic sine with them, so those fields are public.
//
// Audio thread only. All arithmetic is single precision.
class ModuleLFOsx
{
public:
    ModuleLFOsx() = default;
    virtual ~ModuleLFOsx() = default;

    /** Clears squareValue, smoothed, phase and counter; stores the rate in Hz,
        raised to 32000 when lower, and its inverse. */
    void setSampleRate(float sr) noexcept;

    /** Oscillator frequency in Hz; processSmoothedSquare clamps it to
        0.1 .. sampleRate / 8 and stores the clamped value back. */
    void setRate(float hz) noexcept { rate = hz; }

    /** One sample of the smoothed square, -3.3 .. +3.3. */
    float processSmoothedSquare() noexcept
    {
        prepareSquare();
        return tickSmoothedSquare();
    }

    /** The first half of processSmoothedSquare: clamps `rate` and stores it
        back, and refreshes the rate-derived values when rate, rateMultiplier,
        sampleRate or invSampleRate changed. Clamping is idempotent, so a block
        of ticks needs this only once as long as no field is written in
        between. */
    void prepareSquare() noexcept
    {
        const float limit = sampleRate * 0.125f;
        const float r = rate > limit ? limit : (0.1f < rate ? rate : 0.1f); // std::max(0.1f, rate)
        rate = r;
        if (r != cachedRate || rateMultiplier != cachedMultiplier || sampleRate != cachedSampleRate
            || invSampleRate != cachedInvSampleRate)
            updateDerived(r);
    }

    /** The second half: one sample of the smoothed square with the values
        prepareSquare() left. */
    float tickSmoothedSquare() noexcept
    {
        const int old = counter;
        counter = old + 1;
        if (static_cast<float>(old) >= period)
            counter -= wholePeriod;

        squareValue = half > static_cast<float>(counter) ? 1.0f : -1.0f;

        smoothed += smoothingCoef * (squareValue - smoothed);
        if (std::fabs(smoothed) < 1e-29f)
        {
            smoothed = 0.0f;
            return 0.0f;
        }
        return smoothed * 3.3f;
    }

    /** `count` ticks of tickSmoothedSquare, each result times `gain` into
        out (after prepareSquare). The same values and state; the square's
        thresholds are compared as whole numbers where that is exact. */
    void tickSmoothedSquares(float* out, int count, float gain) noexcept;

    // running state of the square
    float squareValue = 0.0f;   // last square output, +1 or -1 (0 before the first tick)
    float rate = 0.0f;          // Hz
    float smoothed = 0.0f;      // one-pole smoother state, flushed to 0 below 1e-29
    float phase = 0.0f;         // -0.5 .. 0.5, used only by the engine's parabolic sine

    // rate-dependent values
    float sampleRate = 44100.0f;            // Hz, never below 32000
    float invSampleRate = 1.0f / 44100.0f;  // seconds per sample
    float rateMultiplier = 1.0f;            // frequency multiplier

    int counter = 0;            // samples into the current square period

private:
    void updateDerived(float clampedRate) noexcept;

    // Values derived from rate, rateMultiplier, sampleRate and invSampleRate,
    // kept from the last tick: recomputed only when one of them changes, with
    // the same single-precision operations, so the results are identical.
    float cachedRate = -1.0f, cachedMultiplier = -1.0f, cachedSampleRate = -1.0f, cachedInvSampleRate = -1.0f;
    float half = 0.0f;            // half a period, samples
    float period = 0.0f;          // 2 * half
    int wholePeriod = 0;          // int(2 * half)
    float smoothingCoef = 0.0f;   // (invSampleRate * 2 pi) * (rate / 10)
};
