#pragma once

// Measuring tools shared by the synth engine and ensemble tests: rendering,
// levels, spectra and pitch. Everything here measures sound; nothing looks at
// how the engine computes it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "ScopedFlushDenormals.h"

#include "SynthEngine.h"

namespace synthtest
{
constexpr double pi = 3.14159265358979323846;

using enginetest::ScopedFlushDenormals;

/** Default integer values of the instrument parameters (-1: effect parameter). */
inline int defaultParameterValue(int index)
{
    static const int defaults[68] = {
        64, 64, 64, 0, 0, 64,                  // brass
        64, 64, 64, 0, 1, 0, 72, 64,           // strings
        64, 80, 0, 1,                          // modulation
        1, 127,                                // transpose, master volume
        -1, -1, -1, -1, -1, -1, -1, -1, -1,    // graphic equaliser
        -1, -1, -1, -1, -1, -1,                // phaser
        -1, -1, -1, -1,                        // chorus
        -1, -1, -1, -1, -1, -1,                // delay
        64,                                    // global tuning
        64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, // note tunings
        32, 0, 0, 127, 100, 0,                 // noise, sustain mod, VCF type, ensemble
        -1, -1, -1, -1,                        // reverb
    };
    return defaults[index];
}

struct ParameterValue
{
    int index;
    int value;
};

/** Builds an engine at `rate` with every instrument parameter at its default,
    then applies `overrides` in order, then renders 0.2 s of silence so that
    the 0.1 s section fades of the switched-on sections are complete. */
inline std::unique_ptr<SynthEngine> makeEngine(float rate, std::initializer_list<ParameterValue> overrides = {})
{
    auto engine = std::make_unique<SynthEngine>(rate);
    for (int i = 0; i < 68; ++i)
        if (defaultParameterValue(i) >= 0)
            engine->setParameter(i, defaultParameterValue(i));
    for (const auto& p : overrides)
        engine->setParameter(p.index, p.value);
    for (int i = 0, n = (int) (0.2f * rate); i < n; ++i)
        engine->renderSample();
    return engine;
}

inline std::vector<float> render(SynthEngine& engine, int numSamples)
{
    std::vector<float> out((size_t) numSamples);
    for (auto& s : out)
        s = engine.renderSample();
    return out;
}

inline int samples(double seconds, double rate) { return (int) std::lround(seconds * rate); }

inline double rms(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt(sum / (double) (end - begin));
}

inline double peak(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    double p = 0.0;
    for (size_t i = begin; i < end; ++i)
        p = std::max(p, (double) std::fabs(x[i]));
    return p;
}

inline double toDb(double gain) { return 20.0 * std::log10(std::max(gain, 1e-30)); }

/** RMS in windows of `window` samples every `hop` samples. */
inline std::vector<double> levelEnvelope(const std::vector<float>& x, size_t window, size_t hop)
{
    std::vector<double> env;
    for (size_t i = 0; i + window <= x.size(); i += hop)
        env.push_back(rms(x, i, i + window));
    return env;
}

/** In-place radix-2 FFT; size must be a power of two. */
inline void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double ang = -2.0 * pi / (double) len;
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                auto u = a[i + k];
                auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

/** Hann-windowed magnitude spectrum of x[begin, begin + length), zero-padded to
    fftSize (a power of two). Bin k is k * rate / fftSize Hz. */
inline std::vector<double> magnitudeSpectrum(const std::vector<float>& x, size_t begin, size_t length,
                                             size_t fftSize)
{
    std::vector<std::complex<double>> buf(fftSize);
    for (size_t i = 0; i < length && i < fftSize; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (double) i / (double) (length - 1));
        buf[i] = w * (double) x[begin + i];
    }
    fft(buf);
    std::vector<double> mag(fftSize / 2);
    for (size_t k = 0; k < mag.size(); ++k)
        mag[k] = std::abs(buf[k]);
    return mag;
}

struct SpectralPeak
{
    double frequency = 0.0; // Hz, interpolated
    double magnitude = 0.0;
};

/** Strongest peak between lowHz and highHz, with parabolic interpolation on
    the log magnitude. */
inline SpectralPeak findPeak(const std::vector<double>& mag, double rate, size_t fftSize, double lowHz,
                             double highHz)
{
    const double binHz = rate / (double) fftSize;
    size_t lo = std::max<size_t>(1, (size_t) std::floor(lowHz / binHz));
    size_t hi = std::min(mag.size() - 2, (size_t) std::ceil(highHz / binHz));
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (mag[k] > mag[best])
            best = k;
    const double a = std::log(mag[best - 1] + 1e-300), b = std::log(mag[best] + 1e-300),
                 c = std::log(mag[best + 1] + 1e-300);
    const double denom = a - 2.0 * b + c;
    const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return { ((double) best + offset) * binHz, mag[best] };
}

/** Frequency of the fundamental near `expectedHz`: the strongest peak within
    a fourth either side. Tests also check the octave below, which this search
    cannot see, with subOctaveLevelDb. */
inline double measurePitch(const std::vector<float>& x, size_t begin, size_t length, double rate,
                           double expectedHz, size_t fftSize = (size_t) 1 << 19)
{
    const auto mag = magnitudeSpectrum(x, begin, length, fftSize);
    return findPeak(mag, rate, fftSize, expectedHz * 0.75, expectedHz * 1.33).frequency;
}

/** Level of the strongest component within a fourth of half of expectedHz,
    relative to the strongest within a fourth of expectedHz, in dB. */
inline double subOctaveLevelDb(const std::vector<float>& x, size_t begin, size_t length, double rate,
                               double expectedHz, size_t fftSize = (size_t) 1 << 18)
{
    const auto mag = magnitudeSpectrum(x, begin, length, fftSize);
    const auto fundamental = findPeak(mag, rate, fftSize, expectedHz * 0.75, expectedHz * 1.33);
    const auto below = findPeak(mag, rate, fftSize, expectedHz * 0.375, expectedHz * 0.665);
    return toDb(below.magnitude / fundamental.magnitude);
}

inline double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

/** Pitch in cents relative to referenceHz, measured in windows of 40 ms every
    `hop` samples from `begin` to `end`. */
inline std::vector<double> pitchTrack(const std::vector<float>& x, size_t begin, size_t end, double rate,
                                      double referenceHz, size_t hop)
{
    const size_t window = (size_t) (0.04 * rate);
    const size_t fftSize = (size_t) 1 << 14;
    std::vector<double> track;
    for (size_t i = begin; i + window <= end && i + window <= x.size(); i += hop)
    {
        const auto mag = magnitudeSpectrum(x, i, window, fftSize);
        track.push_back(cents(findPeak(mag, rate, fftSize, referenceHz * 0.9, referenceHz * 1.1).frequency,
                              referenceHz));
    }
    return track;
}

/** Half the peak-to-peak swing of a sequence. */
inline double halfSwing(const std::vector<double>& v, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, v.size());
    double lo = 1e300, hi = -1e300;
    for (size_t i = begin; i < end; ++i)
    {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    return 0.5 * (hi - lo);
}

/** Frequency of an oscillating sequence sampled every `step` seconds, from
    the crossings of its mean (first to last crossing). */
inline double oscillationHz(const std::vector<double>& v, double step)
{
    double mean = 0.0;
    for (double a : v)
        mean += a;
    mean /= (double) v.size();
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < v.size(); ++i)
    {
        const double a = v[i - 1] - mean, b = v[i] - mean;
        if ((a < 0.0) != (b < 0.0))
        {
            const double t = ((double) i - 1.0 + a / (a - b)) * step;
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? 0.5 * (crossings - 1) / (last - first) : 0.0;
}

/** Spectral centroid in Hz of x[begin, begin + length). */
inline double spectralCentroid(const std::vector<float>& x, size_t begin, size_t length, double rate)
{
    size_t fftSize = 1;
    while (fftSize < length)
        fftSize <<= 1;
    const auto mag = magnitudeSpectrum(x, begin, length, fftSize);
    double num = 0.0, den = 0.0;
    for (size_t k = 1; k < mag.size(); ++k)
    {
        const double power = mag[k] * mag[k];
        num += power * (double) k * rate / (double) fftSize;
        den += power;
    }
    return den > 0.0 ? num / den : 0.0;
}

/** Level of a steady sine of `hz` after `process`, relative to its input, in dB. */
template <typename Process>
double sineGainDb(Process&& process, double hz, double rate, double seconds = 1.0, double amplitude = 0.1)
{
    const int n = samples(seconds, rate);
    const int settle = n / 2;
    double inSum = 0.0, outSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = amplitude * std::sin(2.0 * pi * hz * (double) i / rate);
        const double y = process((float) x);
        if (i >= settle)
        {
            inSum += x * x;
            outSum += y * y;
        }
    }
    return 10.0 * std::log10(outSum / inSum);
}

inline bool isDenormal(float v) { return v != 0.0f && std::fabs(v) < 1.17549435e-38f; }
inline bool isDenormal(double v) { return v != 0.0 && std::fabs(v) < 2.2250738585072014e-308; }
} // namespace synthtest
