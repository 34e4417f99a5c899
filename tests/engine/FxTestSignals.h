/*
 * Generates test inputs (sines, seeded noise) and measures rendered output: single-frequency
 * amplitude, RMS, peak, dB and correlation. renderMono pushes a signal through any float-to-float
 * callable one sample at a time. gainAt chains sine, renderMono and toneAmplitude, dividing the
 * output's amplitude at one frequency by the input's over the same window after a settling
 * stretch. The ranged measures take half-open [begin, end) ranges and divide by end - begin, so
 * they need begin < end.
 */
#pragma once

// Signals and measurements shared by the effect unit tests. Everything here
// looks at rendered audio only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fxtest
{
constexpr double pi = 3.14159265358979323846;

/** The two engine rates. */
constexpr float engineRates[] = { 44100.0f, 48000.0f };

/** Deterministic white noise in -1..1. */
class Noise
{
public:
    // The default seed gives the same sequence on every run.
    explicit Noise (std::uint32_t seed = 12345u) : state (seed) {}

    float next()
    {
        // A linear congruential step; unsigned overflow makes the arithmetic modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The state is read as a signed 32-bit value and scaled by 2^-31, so the result lies in
        // [-1, 1); a state of 0x80000000 gives exactly -1.
        return static_cast<float> (static_cast<std::int32_t> (state)) * (1.0f / 2147483648.0f);
    }

private:
    std::uint32_t state;
};

inline std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int n = 0; n < numSamples; ++n)
        out[static_cast<size_t> (n)] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * n / sampleRate));
    return out;
}

inline std::vector<float> noise (int numSamples, float amplitude = 0.5f, std::uint32_t seed = 12345u)
{
    Noise source (seed);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& x : out)
        x = amplitude * source.next();
    return out;
}

/** Amplitude of the component at `frequency` in y[begin..end): a single DFT bin. */
inline double toneAmplitude (const std::vector<float>& y, size_t begin, size_t end, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * pi * frequency / sampleRate;
    for (size_t n = begin; n < end; ++n)
    {
        // The reference cosine and sine use the absolute index n, so gainAt measures input and
        // output against the same phase reference.
        re += y[n] * std::cos (w * static_cast<double> (n));
        im += y[n] * std::sin (w * static_cast<double> (n));
    }
    // Scaling by 2 / count returns a sine's own amplitude when the window holds many cycles; a
    // 0.5-amplitude sine measures about 0.5.
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (end - begin);
}

inline double rms (const std::vector<float>& y, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t n = begin; n < end; ++n)
        sum += static_cast<double> (y[n]) * y[n];
    return std::sqrt (sum / static_cast<double> (end - begin));
}

inline double peak (const std::vector<float>& y, size_t begin, size_t end)
{
    double p = 0.0;
    for (size_t n = begin; n < end; ++n)
        p = std::max (p, static_cast<double> (std::abs (y[n])));
    return p;
}

// A gain of 0.5 gives about -6.02 dB; a gain of 0 gives negative infinity.
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** Pearson correlation of a[begin..end) and b[begin..end). */
inline double correlation (const std::vector<float>& a, const std::vector<float>& b, size_t begin, size_t end)
{
    double ma = 0.0, mb = 0.0;
    for (size_t n = begin; n < end; ++n)
    {
        ma += a[n];
        mb += b[n];
    }
    const double count = static_cast<double> (end - begin);
    ma /= count;
    mb /= count;

    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (size_t n = begin; n < end; ++n)
    {
        sab += (a[n] - ma) * (b[n] - mb);
        saa += (a[n] - ma) * (a[n] - ma);
        sbb += (b[n] - mb) * (b[n] - mb);
    }
    // If either range is constant, saa or sbb is zero and the result is not finite.
    return sab / std::sqrt (saa * sbb);
}

/** Runs a mono unit (anything callable float -> float) over a signal. */
template <typename Unit>
std::vector<float> renderMono (Unit&& unit, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
        out[n] = unit (input[n]);
    return out;
}

/** Gain of a mono unit for a sine at `frequency`, measured after `settle` samples. */
template <typename Unit>
double gainAt (Unit&& unit, double frequency, double sampleRate, int settle = 4096, int measure = 8192)
{
    // The first settle samples let the unit's start-up transient pass. Output and input are then
    // measured over the same window, so the window's edges affect both amplitudes alike.
    const auto input = sine (frequency, sampleRate, settle + measure);
    const auto output = renderMono (unit, input);
    const auto from = static_cast<size_t> (settle);
    return toneAmplitude (output, from, output.size(), frequency, sampleRate)
           / toneAmplitude (input, from, input.size(), frequency, sampleRate);
}
} // namespace fxtest
