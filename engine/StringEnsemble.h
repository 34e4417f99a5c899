#pragma once

#include <cstdint>

#include "BbdLine.h"
#include "BbdStage.h"
#include "Biquad.h"
#include "DcBlocker.h"
#include "DelayB.h"
#include "FourPoleLowpass.h"
#include "ModuleLFOsx.h"

// The chorus that thickens the strings inside the instrument, before the user
// effect chain. Three bucket-brigade-style delay lines are read at delays
// swept by a mixture of a fast (6.5 Hz) and a slow (0.86 Hz) smoothed square;
// lines 1 and 2 also use copies of the sweeps delayed by 120 degrees (fast)
// and 122 degrees (slow) of their cycles. The input is low-passed, gets a
// little 4600 Hz band-passed noise that follows its envelope, and feeds all
// three lines; the saturated taps are summed, DC-blocked and scaled by 1.1.
//
// The synth engine owns one and primes it with its initEnsemble(); the user
// parameters noiseLevel, delayScale, filterCutoff and bypass are written
// directly by the engine's setParameter. Audio thread only (the engine hands
// every parameter over on that thread). About 2.1 MB: the engine that owns it
// lives on the heap.
class StringEnsemble
{
public:
    /** Construction values, then reset(). */
    StringEnsemble() noexcept;

    /** Back to 44100 Hz with no width (delayScale 0), sweep amounts 2/3 and
        1/6, phase delays 0; clears the DC blocker, input filter, noise
        band-pass, both sweep copies, the square state of both sweeps and the
        three lines (write indices kept). Leaves `envelope` and the stages. */
    void reset() noexcept;

    /** Prepares every rate-dependent value for sr Hz (44100 or 48000). */
    void setSampleRate(float sr) noexcept;

    /** One sample. Returns 0 and changes nothing while `bypass` is set. */
    float processSample(float x) noexcept;

    /** numSamples samples in place, exactly as that many processSample calls
        (bit for bit, state included), and much cheaper: the sweeps' checks
        and the delay limits once per block, then passes over chunks of up to
        256 samples. While the ensemble rests (nothing left in the lines or
        stages since the last sound) a +0 input costs only the sweeps and the
        noise generator. */
    void processBlock(float* inOut, int numSamples) noexcept;

    /** Uniform pseudo-random integer 0..32767 for the noise (one draw per
        sample); the linear congruence of the classic C library rand(), kept
        per instance so that no library lock is taken on the audio thread. */
    int nextRandom() noexcept { return nextRandom(randomState); }
    static int nextRandom(uint32_t& state) noexcept
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }

    // ---- signal path
    DcBlocker dcBlocker;       // on the summed output
    BbdLine lines[3];          // the three delay lines
    DelayB fastDelay;          // delayed copy of the fast sweep
    DelayB slowDelay;          // delayed copy of the slow sweep
    ModuleLFOsx fastLfo;       // 6.5 Hz sweep
    ModuleLFOsx slowLfo;       // 0.86 Hz sweep
    FourPoleLowpass inputFilter;

    // ---- settings
    float sampleRate = 44100.0f;  // Hz
    float slowAmount = 0.0f;      // sweep amounts (initEnsemble: 0.34 and 0.12)
    float fastAmount = 0.0f;
    float delayScale = 0.0f;      // scales both delay limits, 1..2 ("Chorus Width")
    float fastRate = 6.5f;        // Hz
    float slowRate = 0.86f;       // Hz
    float noiseLevel = 0.0f;      // 0..0.55 ("Noise Level")
    int slowPhaseDelay = 0;       // sweep-copy delays, samples
    int fastPhaseDelay = 0;
    bool bypass = false;          // "Chorus Bypass"
    float filterCutoff = 6200.0f; // input low-pass corner, Hz ("Chorus Filter")
    float feedback = 0.1f;        // line feedback
    float modAmount = 0.4f;       // amplitude modulation of each tap by its sweep
    float wet = 1.0f;             // output mix

    // ---- noise and its envelope follower
    Biquad noiseBandpass;         // 4600 Hz, one octave
    float envelope = 0.0f;        // follower of the filtered input
    float envelopeCoef = 0.5f;    // 20 Hz one-pole
    BbdStage stages[3];           // saturator after each tap

    uint32_t randomState = 1u;

private:
    // 0.8 ms .. 5.12 ms times delayScale, in samples (minDelay, range)
    struct DelayLimits
    {
        float minDelay;
        float range;
    };
    DelayLimits delayLimits() const noexcept;

    /** processBlock after its checks: the sweeps prepared, the limits worked out. */
    void processPrepared(float* inOut, int numSamples, DelayLimits limits) noexcept;

    /** count <= chunkSize samples in passes: the sweeps of all of them, the
        filtered inputs with noise, then the taps (skipped while the shortcut
        below holds) and the DC-blocked output. */
    void processChunk(float* inOut, int count, DelayLimits limits) noexcept;

    /** Whether the next `count` samples may skip their taps while their
        filtered input is +0: settled stages and DC blocker, and zeros in every
        line sample a tap can read, given the lowest and highest sweep of each
        line (4 floats each) over them. */
    bool restsThrough(int count, const float* lowest, const float* highest, bool sweepsOrdered,
                      DelayLimits limits) const noexcept;
    /** The taps, line writes and output of samples from..count-1 of a chunk
        whose sweeps and inputs are worked out. */
    void processTaps(float* inOut, int from, int count, DelayLimits limits, float outGain, float dryGain) noexcept;
    bool tapsSilentFor(int count, const float* lowest, const float* highest, DelayLimits limits) const noexcept;

    /** Everything after the sweeps: the three taps, input filter, noise,
        line writes and output, for one sample. s, f: this sample's slow and
        fast sweep; sd, fd: their delayed copies. */
    float processFrame(float x, float s, float f, float sd, float fd, DelayLimits limits) noexcept;

    /** Every stage holds 0 as its last output and restShape as its last
        input: fed a silent tap it gives exactly +0 and stays as it is. */
    bool stagesAtRest() const noexcept;

    // Sweeps of the three lines (f + s, fd + sd, -(fd + s), 0) per sample of
    // a chunk; filled before the taps run.
    static constexpr int chunkSize = 256;
    alignas(16) float sweeps[chunkSize][4] {};
    float slowSweep[chunkSize] {}, fastSweep[chunkSize] {}; // s and f
    float slowCopy[chunkSize] {}, fastCopy[chunkSize] {};   // sd and fd
    float draws[chunkSize] {};                              // noise before its band-pass
    float inputs[chunkSize] {};                             // filtered input plus noise
    float sums[chunkSize] {};                               // tap1 + tap0 + tap2

    // What the saturator makes of silence (its constant term); a stage that
    // holds this as its last input and 0 as its last output gives exactly 0
    // for a silent tap and stays as it is.
    float restShape = BbdStage::shape(0.0f);
};
