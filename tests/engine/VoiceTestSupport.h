#pragma once

// Measuring tools of the voice-bank tests (Parts 2.101, 2.103-2.107): sine
// gains, pitch from rendered audio, denormal checks. The helpers use their own
// double-precision filters, never the code under test.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "ScopedFlushDenormals.h"

namespace voicetest
{
constexpr double pi = 3.14159265358979323846;

/** Cents from `reference` to `hz`. */
inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

/** True when a float is subnormal (a denormal left in a state). */
inline bool isDenormal(float v) { return std::fpclassify(v) == FP_SUBNORMAL; }
inline bool isDenormal(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

/** Gain in dB of `process` for a sine at `hz`: RMS out / RMS in over the last
    half of `seconds` of audio (the first half lets the filter settle). */
inline double sineGainDb(const std::function<float(float)>& process, double hz, double sampleRate,
                         double seconds = 0.5)
{
    const int n = (int)(seconds * sampleRate);
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float x = (float)(0.5 * std::sin(2.0 * pi * hz * i / sampleRate));
        const float y = process(x);
        if (i >= n / 2)
        {
            in2 += (double)x * x;
            out2 += (double)y * y;
        }
    }
    return 10.0 * std::log10(out2 / in2);
}

/** Second-order band-pass (cookbook, constant 0 dB peak), double precision. */
class MeasuringBandpass
{
public:
    MeasuringBandpass(double hz, double sampleRate, double q)
    {
        const double w0 = 2.0 * pi * hz / sampleRate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w0) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/** Fundamental frequency of a periodic signal near `expectedHz`: two band-pass
    stages isolate the fundamental (a band-pass does not move the period), then
    the time between the first and the last rising zero crossing (linear
    interpolation between samples) is divided by the number of periods. The
    first `settleSeconds` are skipped. Returns 0 when fewer than 10 crossings. */
inline double measureFrequency(const std::vector<float>& signal, double sampleRate, double expectedHz,
                               double settleSeconds = 0.2)
{
    MeasuringBandpass first(expectedHz, sampleRate, 3.0), second(expectedHz, sampleRate, 3.0);
    const size_t skip = (size_t)(settleSeconds * sampleRate);
    double previous = 0.0, firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double y = second.process(first.process(signal[i]));
        if (i > skip && previous < 0.0 && y >= 0.0)
        {
            const double t = (double)(i - 1) + (-previous) / (y - previous);
            if (firstCrossing < 0.0)
                firstCrossing = t;
            lastCrossing = t;
            ++crossings;
        }
        previous = y;
    }
    if (crossings < 10)
        return 0.0;
    return sampleRate * (double)(crossings - 1) / (lastCrossing - firstCrossing);
}

using enginetest::ScopedFlushDenormals;
} // namespace voicetest
