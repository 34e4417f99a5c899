#pragma once

#include <cmath>

// Fourth-order Butterworth-type low-pass made of two bilinear-transformed
// second-order sections (damping 2 cos(3 pi / 8) and 2 cos(pi / 8)), direct
// form II with numerators 1, 2, 1. Its gain at 0 Hz is 0.5. The resonance
// argument 0..1 divides both dampings by 1 + 6 * resonance.
//
// Used as the string ensemble's input filter. Audio thread only; everything is
// single precision and there is no denormal flushing here.
class FourPoleLowpass
{
public:
    /** Constants for 44100 Hz, cut-off 22050 Hz (which is limited to 19845 Hz). */
    FourPoleLowpass() noexcept
    {
        setSampleRate(44100.0f);
        setCutoff(22050.0f, 0.0f);
    }

    /** Stores the rate-dependent constants; call setCutoff next, the
        coefficients are not recomputed here. */
    void setSampleRate(float sr) noexcept
    {
        fourSrSq = (sr * 4.0f) * sr;
        eightSrSq = (sr * 8.0f) * sr;
        twoSr = sr + sr;
        piOverSr = 4.0f * std::atan(1.0f) / sr;
        minFrequency = sr * 0.01f;
        maxFrequency = sr * 0.45f;
    }

    /** frequency in Hz, limited to 1% .. 45% of the rate; resonance 0..1. */
    void setCutoff(float frequency, float resonance) noexcept
    {
        const float fc = frequency < minFrequency ? minFrequency
                                                  : (frequency < maxFrequency ? frequency : maxFrequency);
        const float res = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);

        const float wa = std::tan(fc * piOverSr) * twoSr; // pre-warped corner, rad/s
        const float d = wa * (6.0f * res + 1.0f);
        const float k = 1.0f / (wa * wa);
        const float g = k * fourSrSq + 1.0f;
        const float h = 2.0f - k * eightSrSq;

        const float l = 0.76536697f / d * twoSr;
        const float m = 1.0f / (l + g);
        a1First = h * m;
        a2First = (g - l) * m;

        const float l2 = 1.847759f / d * twoSr;
        const float o = 1.0f / (l2 + g);
        a1Second = h * o;
        a2Second = (g - l2) * o;

        gain = m * 0.5f * o;
    }

    /** Zeroes the four section states; coefficients are kept. */
    void clear() noexcept { w1First = w2First = w1Second = w2Second = 0.0f; }

    float processSample(float x) noexcept
    {
        const float w0 = x * gain - a1First * w1First - a2First * w2First;
        const float u = w0 + 2.0f * w1First + w2First;
        w2First = w1First;
        w1First = w0;

        const float t = u - a1Second * w1Second - a2Second * w2Second;
        const float y = t + 2.0f * w1Second + w2Second;
        w2Second = w1Second;
        w1Second = t;
        return y;
    }

    // rate-dependent constants (the constructor sets them for 44100 Hz)
    float fourSrSq = 0.0f;   // 4 sr^2
    float eightSrSq = 0.0f;  // 8 sr^2
    float twoSr = 0.0f;      // 2 sr
    float piOverSr = 0.0f;   // pi / sr

    // section coefficients
    float a1First = 0.0f, a2First = 0.0f, a1Second = 0.0f, a2Second = 0.0f;

    // section states
    float w1First = 0.0f, w2First = 0.0f, w1Second = 0.0f, w2Second = 0.0f;

    float gain = 0.0f;
    float minFrequency = 0.0f;  // Hz, 1% of the rate
    float maxFrequency = 0.0f;  // Hz, 45% of the rate
};
