#pragma once
// The 61-key tone generator: MIDI notes
// 36..96, each key with an 8' strings, a 16' strings and a brass voice, all
// sounding at once. Lives by value inside SynthEngine (heap-allocated by its
// owner; about 2.1 MB with both wavetables and their Hermite segment tables;
// prepare() adds about 0.5 MB of history for switched-off sections).
// prepare() creates the oscillators; after it, renderSample, noteOn/noteOff and
// the setters allocate nothing and take no lock. The hand-over between threads
// is the engine's.
//
// renderSample computes exactly the Part's single loop over the keys, organised
// for speed: the voices that sound are gathered, interpolated through
// precomputed Hermite segments and tone-filtered eight at a time, and keys at
// rest are not visited (see awakeKeys). The oscillators, key envelopes and gates
// are the bank's own: it changes them only through its operations (prepare,
// noteOn, noteOff, the setters), and a direct write to a key's envelope or gate
// state takes effect once that key's next noteOn or noteOff wakes it.
// VoiceBankTest checks the result bit for bit against the Part's loop.
//
// A section that is switched off and whose fade has stayed at 0 for skipHold
// samples adds exactly 0, so its voices are not rendered at all: only the key
// envelopes, gates and smoothers keep running. What its tone filters would have
// seen meanwhile (the master phases, the transposition and which keys sounded)
// is kept for the last historyLength samples; when the section is switched on
// again, its voices replay those samples before the first one that counts, so
// a section skipped for up to historyLength samples returns bit for bit as the
// Part's loop has it, and one switched back within skipHold is never skipped.
// After a longer skip the replay starts from the filter states of the moment
// the skip began and forgets them within the replay (SectionSkipTest measures
// what is left). The replay is the cost of a return: at most historyLength
// samples of the section's sounding voices, once.
//
// Two or more awake keys run in vector lanes (KeyLanes); a key alone, and keys
// the lanes cannot take, run through the per-key loop. Both give the Part's result
// bit for bit (VoiceBankTest, VoiceBankLanesTest, KeyLanesTest).

#include <cstdint>
#include <memory>
#include <vector>

#include "Biquad.h"
#include "BrassFilter.h"
#include "ExpEnvelope.h"
#include "KeyLanes.h"
#include "KeyRamp.h"
#include "WavetableOscillator.h"
#include "Wavetables.h"

class VoiceBank
{
public:
    static constexpr int numKeys = 61;
    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 96;

    /** Section fade: level moves by step towards 1 while its on flag is set, to 0 while clear. */
    struct SectionFade
    {
        float level = 0.0f;
        float step = 0.001f;
    };

    /** One-pole smoothing of a key's gate level. */
    struct GateSmoother
    {
        float level = 0.0f;
        float coef = 0.5f;
    };

    /** State-variable high-pass of the strings mix (double precision). */
    struct StringsHighpass
    {
        double low = 0.0;
        double band = 0.0;
        double damping = 0.0;
        double f = 0.0;
        double gain = 0.0;
    };

    WavetableOscillator* strings8Osc[numKeys] = {};  // owned, created in prepare
    WavetableOscillator* strings16Osc[numKeys] = {}; // owned
    WavetableOscillator* brassOsc[numKeys] = {};     // owned
    float wavetableA[wavetableRows][wavetableColumns] = {}; // 16' strings and brass
    float wavetableB[wavetableRows][wavetableColumns] = {}; // 8' strings
    ExpEnvelope filterEnvelope;             // brass filter envelope
    BrassFilter brassFilter;                // brass filter
    Biquad brassToneFilter;                 // tone filter after the brass filter
    KeyRamp stringGate[numKeys];            // strings gate of each key
    GateSmoother stringSmoother[numKeys];   // smoothing of each gate
    float crescendoLevel = 0.0f;            // shared ceiling of the gates
    float crescendoStep = 0.0001f;          // its rise per sample
    float crescendoTime = 0.5f;             // seconds for the rise 0 -> 1
    bool newPhrase = true;                  // the last note-on began a phrase
    int heldKeys = 0;                       // keys held, 0..60
    ExpEnvelope keyEnvelope[numKeys];       // brass amplitude of each key
    float sustainValue = 0.0f;              // Strings Length Sustain value e
    float filterEnvSmoothed = 0.0f;         // smoothed filter envelope (type A)
    float filterEnvSmoothing = 0.5f;        // its one-pole coefficient
    float resonance = 0.2f;                 // Brass Filter Resonance value e
    float cutoffBaseA = 0.5f;               // type A cutoff base
    float cutoffOffsetB = 0.5f;             // type B cutoff offset
    float shelfFrequencyA = 20.0f;          // type A tone-filter shelf frequency, Hz
    float drive = 1e-11f;                   // the brass filter's drive; never changed
    float filterModulation = 0.0f;          // written by the engine every sample
    float brassNoiseLevel = 0.0f;           // e * 0.0026 of "Noise Level"
    float brassOutput = 0.0f;               // brass sample of the last renderSample
    float sampleRate = 44100.0f;            // Hz
    float rangeValue = 0.0f;                // Brass Filter Range value e
    float attackValue = 0.0f;               // Brass Filter Attack value e
    float decayValue = 0.0f;                // Brass Filter Decay value e
    float stringsVolume = 0.5f;             // e * 0.4 of Strings Section Volume
    bool transposeUp = false;               // false plays every voice an octave lower
    bool strings16On = false;               // 16' register switch
    bool strings8On = false;                // 8' register switch
    bool brassOn = false;                   // Brass Section On/Off
    bool sustainModOff = false;             // true when the "Sustain Mod" switch is 0
    SectionFade brassFade;                  // fade of the brass section
    SectionFade strings16Fade;              // fade of the 16' register
    SectionFade strings8Fade;               // fade of the 8' register
    float brassVolume = 0.0f;               // e * 0.89 of Brass Section Volume
    float filterEnvAmount = 4.5f;           // scale of the filter envelope
    int vcfType = 0;                        // 1 = filter type A, 0 = filter type B
    double masterIncrement[12] = {};        // phase added per sample
    double noteTuneFactor[12] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    double noteTuneCents[12] = {};          // cents value that last changed the factor
    double tune = 0.5;                      // last tune argument of updateTuning
    double masterPhase[12] = {};            // phase 0..1 of each pitch class, C..B
    double octaveFactor[numKeys] = {};      // octave multiplier of each key's last note
    int semitone[numKeys] = {};             // pitch class of each key's last note
    int lastKey = -1;                       // key of the last note-on
    StringsHighpass stringsHighpass;        // high-pass of the strings mix

    VoiceBank() noexcept;
    ~VoiceBank();
    VoiceBank(const VoiceBank&) = delete;
    VoiceBank& operator=(const VoiceBank&) = delete;

    /** Builds the tables and the 183 oscillators and sets every rate-dependent
        value. Called once, by the engine's constructor (allocates). */
    void prepare(double sampleRate);

    /** One sample: returns the strings section, leaves the brass in brassOutput. */
    float renderSample() noexcept;

    /** Notes outside 36..96 are clamped onto the end keys. */
    void noteOn(int note) noexcept;
    void noteOff(int note) noexcept;

    void setBrassFilterAttack(float e) noexcept;
    void setBrassFilterDecay(float e) noexcept;
    void setBrassFilterRange(float e) noexcept;
    void setBrassVcfType(int type) noexcept;   // 1 = type A, 0 = type B
    void setStringsSustain(float e) noexcept;
    void setStringsCrescendo(float e) noexcept;

    // Tuning (Tuning.cpp).
    /** Recomputes the twelve increments; stores tune and (float) sampleRate. */
    void updateTuning(double tune, const double& sampleRate) noexcept;
    /** cents -55..+55 for semitone 0..11 (C..B); changes the factor when the rounded cents change. */
    void setNoteTuning(double cents, int semitone) noexcept;
    /** Advances the twelve master phases by one sample, each kept in [0, 1). */
    void advanceMasterPhases() noexcept;

    /** Samples a switched-off section stays silent before its voices are skipped (0.25 s at 44.1 kHz). */
    static constexpr int skipHold = 11025;
    /** Samples of render history a returning section replays at most (93 ms at 44.1 kHz). */
    static constexpr int historyLength = 4096;

    /** State of the type-B noise generator (a linear congruential generator over
        0..32767, one draw per sample while the type-B brass section sounds). */
    uint32_t noiseSeed = 22222u;

private:
    static constexpr int maxJobs = numKeys * 3;

    // ---- Switched-off sections (see the class comment) ----
    enum Section { brassSection = 0, strings16Section = 1, strings8Section = 2 };
    // Whether each section is being skipped, and the sample it began at; samples
    // each section has been switched off with its fade at 0 (saturating).
    bool skipping[3] = {};
    int silentRun[3] = {};
    uint64_t skipStart[3] = {};
    uint64_t sampleCount = 0; // renderSample calls since prepare
    // Ring of the last historyLength samples in which some key sounded while any
    // section was skipped (samples where none sounded need no replay): the
    // sample's number, the twelve master phases, transposeUp, and the keys whose
    // gate (strings) or key envelope (brass) sounded. Allocated by prepare.
    // One record per sample, written in one place (one store per field).
    struct HistoryRecord
    {
        uint64_t sample = 0;
        uint64_t gate = 0;      // keys whose gate sounded
        uint64_t envelope = 0;  // keys whose key envelope sounded
        double phase[12] = {};  // the master phases
        bool transposeUp = false;
    };
    std::vector<HistoryRecord> history;
    int historyNext = 0;       // slot of the next record
    uint64_t historyCount = 0; // records written since prepare
    // Brings the tone filters of a returning section's voices up to date by
    // replaying its skipped samples; then the section renders as usual.
    void replaySkippedSamples(Section section) noexcept;

    // Render steps 1-6 of osc at phase: the Hermite segment read when osc reads
    // one of this bank's wavetables, else the oscillator's own steps.
    float interpolate(const WavetableOscillator& osc, double phase) const noexcept;
    // The segment table of osc when it reads one of this bank's wavetables with
    // a cycle of 400, else nullptr.
    const float (*segmentsOf(const WavetableOscillator& osc) const noexcept)[wavetableRows][4];

    // The type-A tone filter's per-sample lowShelf design, skipped when its
    // inputs are those of the last design and the filter still holds its result
    // (the design is a function of its inputs: identical coefficients).
    void designBrassShelf() noexcept;
    float shelfInputs[3] = {-1.0f, -1.0f, -1.0f}; // frequency, rate, gain of the last design
    Biquad shelfDesign;                            // its coefficients

    // ---- Render helpers outside the Part's data model (built by prepare) ----
    // The 183 oscillators live in one block; the pointer arrays above point into it.
    std::unique_ptr<WavetableOscillator[]> oscillatorStorage;
    // Hermite segments {a, b, c, y0} of every row of both wavetables (see
    // buildHermiteSegments): one read instead of four, bit-identical results.
    float segmentsA[wavetableColumns][wavetableRows][4] = {};
    float segmentsB[wavetableColumns][wavetableRows][4] = {};
    // Keys that renderSample must visit. A key leaves this set once its envelope
    // and gate are idle at exactly 0 and its smoother no longer moves: from then
    // on its per-sample step changes nothing and adds exactly 0 to the sums, so
    // skipping it gives identical results. noteOn and noteOff (the only calls that
    // wake a key) and prepare put keys back. Bit k of word k / 64.
    uint64_t awakeKeys[2] = {(1ull << numKeys) - 1, 0}; // keys 0..60, all in the first word
    void wakeKey(int key) noexcept
    {
        awakeKeys[key >> 6] |= 1ull << (key & 63);
        lanesDirty = true;
    }
    // The awake keys in vector lanes (KeyLanes): loaded from the key objects
    // whenever the awake set or a key's envelope, gate or steps change (noteOn,
    // noteOff, the setters, a sample of the per-key loop), and kept up to date in
    // them (every value that changes, every sample). Keys the lanes cannot take
    // (an envelope with onset delay or release at the peak, a foreign table)
    // send the whole sample through the per-key loop.
    KeyLanes lanes;
    bool lanesDirty = true;
    bool lanesUsable = false;
    void loadLanes() noexcept;
    // True when every master phase that advanceMasterPhases left is in
    // [0, 1024) (not NaN): the lanes read the table only at such phases (the
    // advance keeps them in [0, 1) unless a phase was written from outside).
    bool phasesReadable = false;
    // The lane form of the key loop: the three sums (brass, 16', 8') exactly as
    // the per-key loop and the tone-filter batch give them.
    // With `sounding`, also the keys whose envelope ([0]) and gate ([1]) sound.
    void sumKeysInLanes(double transpose, const bool render[3], float sums[3], uint64_t* sounding) noexcept;
    // Hermite segment column of each key's brass, 16' and 8' voice (nullptr when
    // the voice reads a foreign table), resolved in noteOn and prepare, the only
    // places that change a voice's table, cycle or column.
    const float (*keyColumnBrass[numKeys])[4] = {};
    const float (*keyColumnLow[numKeys])[4] = {};
    const float (*keyColumnHigh[numKeys])[4] = {};
    void resolveKeyColumns(int key) noexcept;
    // Per-sample scratch of renderSample: the sounding voices in key order, their
    // interpolated samples, tone-filter outputs, weights (envelope or smoothed
    // gate) and sums (0 brass, 1 16', 2 8').
    WavetableOscillator* jobOscillator[maxJobs] = {};
    float jobInput[maxJobs] = {};
    float jobOutput[maxJobs] = {};
    float jobWeight[maxJobs] = {};
    int jobSum[maxJobs] = {};
};
