#pragma once
// The two 401-sample source waves and the per-note wavetable build.
// A wavetable is float[401][128]: row k is sample k of the cycle, column n is
// MIDI note n, so sample k of note n lies at k * 128 + n.

constexpr int sourceWaveLength = 401;  // a 400-sample cycle plus sample 400
constexpr int wavetableCycle = 400;    // samples per cycle
constexpr int wavetableRows = 401;
constexpr int wavetableColumns = 128;  // one per MIDI note

/** Rounded rising ramp, about -0.36..+0.42 (defined in SourceWaves.cpp). */
extern const float sourceWave1[sourceWaveLength];
/** Pulse-like wave with its minimum -1.0 early in the cycle (SourceWaves.cpp). */
extern const float sourceWave2[sourceWaveLength];

/** Crossfade curve c(n) of table A: 0 below 48, 1 above 93, the rational curve between. */
float wavetableCrossfade(int note) noexcept;

/** Linear ramp a(n) of table B: 0 below 48, 1 above 93, (n - 48) / 45 between. */
float wavetableRamp(int note) noexcept;

/** Fills both tables: A = w1 c + w2 (1 - c), B = w1 (1.6 a) + w2 (1 - a), per column.
    Runs in the voice bank's prepare, not on the audio path. */
void buildWavetables(float (*wavetableA)[wavetableColumns], float (*wavetableB)[wavetableColumns]) noexcept;

/** Hermite segment coefficients of one wavetable, for the voice bank's render:
    segments[n][i] = {a, b, c, y0} of column n starting at row i (0..400), formed
    with WavetableOscillator::render's single-precision steps and its row wrap
    (cycle of 400: row 400 precedes row 0, rows 1 and 2 follow row 400), so that
    ((a f - b) f + c) f + y0 in double equals render's interpolation bit for bit. */
void buildHermiteSegments(const float (*table)[wavetableColumns],
                          float (*segments)[wavetableRows][4]) noexcept;
