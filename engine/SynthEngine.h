#pragma once

#include <atomic>

#include "Biquad.h"
#include "ModuleLFOsx.h"
#include "StringEnsemble.h"
#include "VoiceBank.h"

// The instrument itself: turns note events and the instrument's parameters
// into one mono sample per engine frame. Owns the 61-key voice bank, the
// string ensemble, the modulation oscillator with its delayed onset, the
// three-band strings equaliser, a fixed seven-band voicing equaliser and a
// fixed 57 Hz high-pass.
//
// Signal path per frame: voice bank strings -> voicing EQ -> strings EQ
// (high, middle, low) -> high-pass -> ensemble; the brass section is added
// after all of them; the sum is scaled by the master volume.
//
// Threads: renderSample, renderBlock, reset, setParameter, noteOn and noteOff must all be
// called from one thread at a time, the audio thread (the processor hands
// parameter values and on-screen notes over through its event queue and
// applies them at block start). None of them locks, allocates or waits. The
// one value read from elsewhere is lfoValue, an atomic the editor's timer
// reads for the modulation light.
//
// The object is large (wavetables, the ensemble's delay lines and the voice
// bank's history, about 4.7 MB):
// build it on the heap, once per engine rate; the constructor allocates.
class SynthEngine
{
public:
    static constexpr int numParameters = 68;

    /** sampleRate: the engine rate in Hz (44100 or 48000). Builds a ready
        engine, silent until the parameters are applied (master volume 0). */
    explicit SynthEngine(float sampleRate);

    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    /** One mono sample; advances every time-varying part by one frame. */
    float renderSample() noexcept;

    /** numFrames samples into out, bit for bit what numFrames calls of
        renderSample give, each stage running over a chunk of at most
        maxBlock frames instead of one frame at a time. Parameters and notes
        must not change during the call. */
    void renderBlock(float* out, int numFrames) noexcept;

    static constexpr int maxBlock = 256; // frames per chunk of renderBlock

    /** Applies an instrument parameter: index 0..67, value its integer value
        0..127 (0..1 for switches). A value equal to the last one applied to
        that index is ignored. The effect parameters (20..44, 64..67) only
        record their value here. Indices outside 0..67 are ignored. */
    void setParameter(int index, int value) noexcept;

    /** MIDI note (the processor sends 48..96); retunes, and restarts the
        modulation onset when the note begins a new phrase. */
    void noteOn(int note) noexcept;
    void noteOff(int note) noexcept;

    /** Clears the strings equaliser, the high-pass and the square state of the
        modulation oscillator and re-primes the ensemble. Leaves parameters (the
        ensemble's width included: 1.21 only until "Chorus Width" is applied),
        tuning, voicing equaliser and voice bank alone. */
    void reset() noexcept;

    /** The seven voicing sections in series, 120 Hz first. */
    float processVoicingEq(float x) noexcept;

    /** Resets the ensemble, sets it to the engine rate and primes it with 4096
        samples of silence so that lines and sweeps are running. */
    void initEnsemble() noexcept;

    /** Modulation oscillator output of the last sample, -1..1, before the onset
        fade. Safe from any thread. */
    float getLfoValue() const noexcept { return lfoValue.load(std::memory_order_relaxed); }

    // ---- settings
    float sampleRate;                 // Hz, fixed for the object's life
    float masterVolume = 0.0f;        // 0..1 ("Master Volume")
    double globalTune = 0.0;          // 0..1 ("Global Tuning"), the voice bank's tune argument
    float modDepth = 0.0f;            // 0..0.2
    std::atomic<float> lfoValue { 0.0f }; // written every sample, read by the editor's timer
    bool modToFilter = false;         // true: brass filter, false: pitch

    // ---- sound generation
    VoiceBank voices;
    StringEnsemble ensemble;
    Biquad stringsEq[3];              // [0] low, [1] middle, [2] high

    // ---- modulation
    ModuleLFOsx modLfo;               // stepped here as a parabolic sine
    float onsetFadeSampleRate = 44100.0f; // Hz the onset time is computed with
    float onsetFade = 1.0f;           // 0..1, modulation follows its cube
    float onsetFadeStep = 0.01f;      // per-sample increase of onsetFade

    // ---- fixed filters and tables
    Biquad highpass;                  // 57 Hz, two octaves
    double stringsEqFrequency[3] = { 210.0, 890.0, 2900.0 };  // Hz
    double stringsEqBandwidth[3] = { 2.6, 1.5, 1.0 };         // octaves
    double stringsEqRange[3] = { 10.0, 12.0, 12.0 };          // dB cut or boost at the ends
    Biquad voicingEq[7];
    double voicingEqFrequency[7] = { 120.0, 250.0, 500.0, 1000.0, 2500.0, 5000.0, 12000.0 }; // Hz

    int lastValue[numParameters];     // last value applied per index, -1 = never

private:
    // The modulation rate limited to 0 .. a quarter of the rate (stored back,
    // as the oscillator keeps it), and the phase step per sample it gives.
    float modulationIncrement() noexcept;
    // One sample of the modulation oscillator and its onset fade: sets the
    // voice bank's filter modulation or retunes it. Returns the oscillator.
    float advanceModulation(float increment) noexcept;
    // False when the modulation can change neither the pitch nor the brass
    // filter over the next samples (no depth on the pitch).
    bool modulationReachesVoices(float increment) const noexcept;
    // The oscillator and the onset fade alone, n samples; returns the oscillator.
    float advanceOscillator(float increment, int n) noexcept;
    void renderChunk(float* out, int n) noexcept;

    // Per-chunk scratch of renderBlock: the voice bank's strings and brass.
    float stringsChunk[maxBlock];
    float brassChunk[maxBlock];

    // The strings' fixed filter chain (voicing EQ, strings EQ, high-pass) at rest:
    // when one step with input restInput left every section exactly as it was,
    // every further step with the same input and the same sections gives
    // restOutput and changes nothing, so it is not computed. Checked bit for
    // bit against the copies below (the sections are public): every sample by
    // renderSample, once a chunk by renderBlock.
    float processStringsChain(float x) noexcept;
    float processSilentStringsChain(float x) noexcept; // the same for x == 0, with the rest check
    // The chain over a chunk, in place. At rest it compares the sections once
    // per chunk; after a chunk ending in silence, one trial step on a copy
    // tells whether the chain has come to rest.
    void processStringsChainBlock(float* x, int n) noexcept;
    bool chainMatchesRest() const noexcept;
    void checkChainRest(float input) noexcept;
    bool chainAtRest = false;
    unsigned silentSteps = 0;
    float restInput = 0.0f;
    float restOutput = 0.0f;
    Biquad restVoicing[7];
    Biquad restStrings[3];
    Biquad restHighpass;
};
