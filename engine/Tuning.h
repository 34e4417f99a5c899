#pragma once
// Tuning constants. The tuning operations themselves are members of
// VoiceBank (updateTuning, setNoteTuning, advanceMasterPhases), implemented in
// Tuning.cpp.

/** Semitone ratio used throughout the tuning (13 decimals, not exactly 2^(1/12)). */
constexpr double tuningSemitoneRatio = 1.0594630943593;

/** Base frequencies in Hz of the twelve master phases, C (index 0) to B (11),
    at the lowest octave; not equal temperament. */
constexpr double baseFrequencies[12] = {
    16.37159783132, 17.32391443612, 18.35404799481, 19.44543648262,
    20.56172230711, 21.82676446462, 23.12465141952, 24.51171474862,
    25.95654359872, 27.48999999999, 29.13523509492, 30.86770632852,
};
