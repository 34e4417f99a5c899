#pragma once
// Exponential attack/release envelope with optional onset delay and automatic
// release at the peak. The voice bank has 61 (brass amplitude, one per
// key) and one brass filter envelope. Every call runs on the engine's thread;
// nothing allocates.

#include <cmath>

class ExpEnvelope
{
public:
    float sampleRate = 44100.0f;   // Hz
    int state = 0;                 // 0 idle, 1 attack, 2 release, 3 retrigger
    double coef = 1.0;             // multiplier of the current segment
    double output = 0.0;           // current level 0..1
    double peak = 1.0;             // level at which the attack ends
    int segmentSamples = 0;        // length of the current segment in samples
    float attackTime = 0.01f;      // seconds
    float releaseTime = 0.2f;      // seconds
    float base = 0.0001f;          // additive term of the current segment
    double attackRatio = 0.9;      // attack curvature (small = strongly curved)
    double releaseRatio = 0.001;   // release curvature
    bool onsetDelayOn = false;     // hold the attack for the onset delay
    int onsetDelayCounter = 0;     // samples left of the onset delay
    bool releaseAfterPeak = false; // release as soon as the attack reaches peak
    int onsetDelayMs = 41;         // onset delay in milliseconds

    /** Begins the attack from zero: the output starts one step (`base`) above 0. */
    void startAttack() noexcept
    {
        state = 1;
        startSegment(attackTime, attackRatio);
        base = (float)((1.0 - coef) * (1.0 + attackRatio));
        onsetDelayCounter = (int)((float)onsetDelayMs * 0.001f * sampleRate);
        output = base;
    }

    /** Begins the attack again from the present output. */
    void retrigger() noexcept
    {
        state = 3;
        startSegment(attackTime, attackRatio);
        base = (float)((1.0 - coef) * (1.0 + attackRatio));
        onsetDelayCounter = (int)((float)onsetDelayMs * 0.001f * sampleRate);
    }

    /** Begins the release from the present output. */
    void release() noexcept
    {
        state = 2;
        startSegment(releaseTime, releaseRatio);
        base = -(float)((1.0 - coef) * releaseRatio);
    }

    /** Advances one sample; returns the output (0..1, no denormals) as float. */
    float process() noexcept
    {
        double out = output;
        switch (state)
        {
            case 0:
                out = 0.0;
                break;
            case 1:
            case 3:
                // With the onset delay the level holds while the counter is still
                // above 0 after its decrement.
                if (onsetDelayOn)
                {
                    --onsetDelayCounter;
                    if (onsetDelayCounter <= 0)
                        out = coef * out + (double)base;
                }
                else
                {
                    out = coef * out + (double)base;
                }
                if (out >= peak)
                {
                    out = peak;
                    if (releaseAfterPeak)
                    {
                        output = out;
                        release();
                    }
                }
                break;
            case 2:
                out = coef * out + (double)base;
                if (out <= 0.0)
                {
                    state = 0;
                    segmentSamples = 0;
                    out = 0.0;
                    coef = 1.0;
                }
                break;
            default:
                break;
        }
        // Flush below the single-precision 1e-34, then clamp to [0, 1].
        if (!(std::fabs(out) > (double)1e-34f))
            out = 0.0;
        out = out < 0.0 ? 0.0 : (out > 1.0 ? 1.0 : out);
        output = out;
        return (float)out;
    }

    /** Seconds; a negative value becomes 0.001. */
    void setAttackTime(float seconds) noexcept { attackTime = seconds >= 0.0f ? seconds : 0.001f; }
    /** Seconds; a value not above 0 becomes 0.01. */
    void setReleaseTime(float seconds) noexcept { releaseTime = seconds > 0.0f ? seconds : 0.01f; }
    void setAttackRatio(double ratio) noexcept { attackRatio = ratio; }
    void setReleaseRatio(double ratio) noexcept { releaseRatio = ratio; }

    /** Stores the rate and recomputes the onset delay counter (single precision). */
    void setSampleRate(float sr) noexcept
    {
        sampleRate = sr;
        onsetDelayCounter = (int)((float)onsetDelayMs * 0.001f * sr);
    }

    int getState() const noexcept { return state; }

private:
    // Segment rule shared by every stage start: n samples, and the
    // coefficient that covers the ratio-curved segment in n steps.
    void startSegment(float seconds, double ratio) noexcept
    {
        int n = (int)((double)seconds * (double)sampleRate + 0.5);
        if (n <= 0)
            n = 1;
        segmentSamples = n;
        coef = std::exp(-std::log((ratio + 1.0) / ratio) / (double)(float)n);
    }
};
