#pragma once

#include <cmath>
#include <cstring>

// Seven-band peaking equaliser with an output gain, first unit of the user
// effect chain. Mono, one sample at a time.
//
// Each band computes exactly what juce::dsp::IIR::Filter<float> with
// juce::dsp::IIR::Coefficients<float>::makePeakFilter computes (RBJ peaking
// biquad normalised by a0, transposed direct form II, single precision), but
// the coefficients live in a fixed struct per band: setBand neither allocates
// nor frees, so it may run on the audio thread.
//
// Threads: process and reset run on the audio thread. setBand writes five
// coefficients of one band; it must not overlap process (the processor applies
// parameters between frames).
class GraphicEq
{
public:
    static constexpr int numBands = 7;

    /** Band centre frequencies in Hz, band 0 first. */
    static constexpr float frequencies[numBands] = { 120.0f, 250.0f, 500.0f, 1000.0f, 2500.0f, 5000.0f, 12000.0f };

    /** Quality factor of every band. */
    static constexpr float q = 0.707f;

    /** sampleRate: engine rate in Hz (44100 or 48000). Every band flat (0 dB), output gain 1. */
    explicit GraphicEq (float sampleRate) noexcept;

    /** index 0..6: gain of that band; index 7: output gain. b is normalised 0..1,
        mapped linearly to -18..+18 dB ((b - 0.5) * 2 * 18, 0.5 = 0 dB).
        Other indices are ignored. Takes effect from the next sample. */
    void setBand (int index, float b) noexcept;

    /** One sample through bands 0..6 in order, then times the output gain. */
    float process (float x) noexcept
    {
        // At rest (see atRest) the step would give restOutput and change nothing.
        if (atRest && x == restInput && std::signbit (x) == std::signbit (restInput))
            return restOutput;

        float before[numBands][2];
        // Only every 256th silent step is compared (one that keeps moving costs little).
        const bool silent = x == 0.0f && (++silentSteps & 255) == 0;
        if (silent)
            for (int i = 0; i < numBands; ++i)
                before[i][0] = filters[i].s1, before[i][1] = filters[i].s2;

        const float input = x;
        for (auto& band : filters)
        {
            // Transposed direct form II, same operand order as juce::dsp::IIR::Filter::processSample.
            const float output = (band.b0 * x) + band.s1;
            band.s1 = (band.b1 * x) - (band.a1 * output) + band.s2;
            band.s2 = (band.b2 * x) - (band.a2 * output);
            x = output;
        }
        const float y = x * outputGain;

        atRest = silent && std::memcmp (before, stateOf (filters).data, sizeof before) == 0;
        restInput = input;
        restOutput = y;
        return y;
    }

    /** n samples in place, bit for bit what n calls of process give. The bands
        run side by side in vector lanes; the rest check is made once a block. */
    void processBlock (float* samples, int n) noexcept;

    /** Zeroes the filter states; gains are kept. */
    void reset() noexcept;

private:
    // Coefficients already divided by a0, plus the two state values of one band.
    // The start values are JUCE's default filter coefficients (1, 0, 1, 0): a pass-through.
    struct PeakFilter
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;  // derived
        float s1 = 0.0f, s2 = 0.0f;                                   // running state
    };

    void setPeak (PeakFilter& band, float frequency, float gainFactor) noexcept;
    void processBands (float* samples, int n) noexcept;

    // The two states of every band, packed like `before` in process.
    struct States
    {
        float data[numBands][2];
    };
    static States stateOf (const PeakFilter (&bands)[numBands]) noexcept
    {
        States s;
        for (int i = 0; i < numBands; ++i)
            s.data[i][0] = bands[i].s1, s.data[i][1] = bands[i].s2;
        return s;
    }

    // user values
    float sampleRate;
    // derived
    PeakFilter filters[numBands];
    float outputGain = 0.0f;  // linear; applied at once, no ramp
    // running state: at rest when the last step, with silent input restInput,
    // left every state exactly as it was (bit for bit); setBand and reset end it.
    bool atRest = false;
    unsigned silentSteps = 0;
    float restInput = 0.0f;
    float restOutput = 0.0f;
};
