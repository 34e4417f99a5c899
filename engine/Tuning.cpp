// Tuning of the voice bank: twelve master phases (C..B at the lowest
// octave) advanced every sample; every key's phase is derived from them.

#include <cmath>

#include "Tuning.h"
#include "VoiceBank.h"

void VoiceBank::updateTuning(double newTune, const double& rate) noexcept
{
    tune = newTune;
    // Exponent in semitones: tune 0 -> -2.02, 0.5 -> -0.02, 1 -> +1.98.
    const double k = std::pow(tuningSemitoneRatio, newTune * 4.0 - 0.02 - 2.0) / rate;
    for (int i = 0; i < 12; ++i)
        masterIncrement[i] = (noteTuneFactor[i] * k) * baseFrequencies[i];
    sampleRate = (float)rate;
}

void VoiceBank::setNoteTuning(double cents, int i) noexcept
{
    if (i < 0 || i > 11)
        return;
    if ((long long)(noteTuneCents[i] + 0.5) != (long long)(cents + 0.5))
    {
        noteTuneFactor[i] = std::pow(tuningSemitoneRatio, cents * 0.01);
        noteTuneCents[i] = cents;
    }
    updateTuning(tune, (double)sampleRate);
}

void VoiceBank::advanceMasterPhases() noexcept
{
    // p - 1 where p >= 1, else p - 0 (which is p): the scalar loop's
    // arithmetic, bit for bit, several phases at a time.
    phasesReadable = KeyLanes::advancePhases(masterPhase, masterIncrement);
}
