#pragma once
// Resonant low-pass of the brass section: two cascaded
// state-variable stages in double precision, each run twice per input sample
// (2x rate), cubic damping in the band path, asymmetric quadratic shaping after
// each stage and a soft clip between them. Cutoff, damping and drive glide in
// straight-line ramps of 256 setParameters calls. No allocation, no locks.

class BrassFilter
{
public:
    double low1 = 0.0;          // low-pass state of stage 1
    double low2 = 0.0;          // low-pass state of stage 2
    double band1 = 0.0;         // band-pass state of stage 1
    double band2 = 0.0;         // band-pass state of stage 2
    double dither = 1e-25;      // tiny input offset, sign flipped every sample
    double g = 0.0;             // frequency coefficient of both stages
    double previousInput = 0.0; // last dithered input
    double makeup = 0.0;        // drive + 1
    float cubic = 0.0f;         // coefficient of the cubic term
    double damping = 0.0;       // damping of stage 1
    double drive = 0.0;         // soft-clip amount
    float cutoffStep = 0.0f, cutoffNow = 0.0f;   // ramped cutoff 0..1
    float dampingStep = 0.0f, dampingNow = 0.0f; // ramped damping target
    float driveStep = 0.0f, driveNow = 0.0f;     // ramped drive
    int rampCounter = 0;        // setParameters calls, only its value mod 256 matters

    /** Every field to its initial value (states 0, dither 1e-25, ramps from 0). */
    void reset() noexcept;

    /** resonance 0..1, cutoff 0..1 (exponential 16.35 Hz..16.7 kHz), drive >= 0,
        sampleRate in Hz. Call once before every processSample. */
    void setParameters(float resonance, float cutoff, float drive, float sampleRate) noexcept;

    /** One output sample. */
    float processSample(float x) noexcept;

private:
    // cutoffNow and rate of the last computation of g (g is a function of them).
    float lastCutoff = -1.0f;
    float lastRate = -1.0f;
};
