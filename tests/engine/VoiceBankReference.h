/*
 * Renders one voice-bank sample the plain way, straight on the bank's public members, so a second
 * bank driven through it can be compared bit for bit with VoiceBank::renderSample. Each call ramps
 * the crescendo, advances the master phases, then walks all 61 keys: every key's envelope, gate
 * and smoother advance, while oscillators render only for keys whose brass envelope or string gate
 * is active. The brass sum passes the selected filter type, the section fade and the tone filter;
 * the strings mix passes a state-variable highpass. Every call mutates the bank, so compared banks
 * must be stepped in lockstep.
 */
#pragma once

// The voice bank's renderSample as the single loop over the keys, on the bank's
// own members: every key's three voices rendered through their oscillators
// whenever the key sounds, whatever the section switches, and no key skipped.
// The straightforward form the bank's render is compared with bit for bit.

#include <cmath>

#include "Biquad.h"
#include "VoiceBank.h"

namespace voicetest
{
// Linear section fade, one step per sample: toward 1 while the switch is on, toward 0 while it is
// off. A level already at 0 is left untouched.
inline void referenceFade(VoiceBank::SectionFade& fade, bool on)
{
    if (on)
    {
        fade.level += fade.step;
        if (fade.level > 1.0f)
            fade.level = 1.0f;
        if (fade.level >= 1.0f)
            fade.level = 1.0f;
    }
    else if (fade.level > 0.0f)
    {
        fade.level -= fade.step;
        // Snapping below 1e-7 to exactly 0 keeps the level from lingering as a tiny or denormal
        // value, and lets the brass branch below see a true 0.
        if (fade.level < 1e-7f)
            fade.level = 0.0f;
    }
}

inline float referenceRenderSample(VoiceBank& v)
{
    if (v.crescendoLevel < 1.0f)
        v.crescendoLevel += v.crescendoStep;
    else
        v.crescendoLevel = 1.0f;
    // With transposeUp false every key phase is halved, which drops all voices an octave.
    const double transpose = v.transposeUp ? 1.0 : 0.5;
    v.advanceMasterPhases();
    float brass = 0.0f, s16 = 0.0f, s8 = 0.0f;
    for (int key = 0; key < 61; ++key)
    {
        // Key phase is the master phase of the key's pitch class times its octave factor (4 for
        // the lowest key, 128 for the highest), so keys of one pitch class follow one master
        // phase.
        const double phase = v.masterPhase[v.semitone[key]] * v.octaveFactor[key];
        // Envelope, gate and smoother advance for every key on every sample, sounding or not, so
        // their states match the bank's however its render skips work.
        const float env = v.keyEnvelope[key].process();
        const float level = v.stringGate[key].process(v.crescendoLevel);
        v.stringSmoother[key].level += (level - v.stringSmoother[key].level) * v.stringSmoother[key].coef;
        const float smoothed = v.stringSmoother[key].level;
        float b = 0.0f, tone16 = 0.0f, tone8 = 0.0f;
        // Brass and 16' oscillators get half the 8' phase, one octave down.
        if (v.keyEnvelope[key].state != 0)
            b = v.brassOsc[key]->render(transpose * 0.5 * phase);
        if (v.stringGate[key].state != 0)
        {
            tone16 = v.strings16Osc[key]->render(transpose * 0.5 * phase);
            tone8 = v.strings8Osc[key]->render(transpose * phase);
        }
        brass += b * env;
        s16 += tone16 * smoothed;
        s8 += tone8 * smoothed;
    }
    referenceFade(v.brassFade, v.brassOn);
    if (v.brassFade.level > 0.0f)
    {
        float y;
        if (v.vcfType == 1)
        {
            // The filter envelope advances only inside this branch, that is only while the brass
            // fade is above 0.
            const float fe = v.filterEnvelope.process();
            v.filterEnvSmoothed += (fe * v.filterEnvAmount - v.filterEnvSmoothed) * v.filterEnvSmoothing;
            const float cutoff = (v.cutoffBaseA * 0.698f * v.filterEnvSmoothed + v.cutoffBaseA)
                                     * (v.transposeUp ? 1.0f : 0.9f)
                                 + v.filterModulation;
            // Type 1 redesigns the shelf tone filter every sample from the resonance; type 0 keeps
            // whatever tone filter was last set.
            computeBiquadCoefficients(v.brassToneFilter, BiquadType::lowShelf, v.shelfFrequencyA, v.sampleRate, 1.0,
                                      v.resonance * 12.0f, false);
            v.brassFilter.setParameters((v.filterEnvSmoothed * 0.12f + 0.9f) * v.resonance, cutoff, v.drive,
                                        v.sampleRate);
            y = v.brassFilter.processSample((1.0f - v.resonance * 0.9f) * (brass * 0.26f)) * v.brassVolume;
        }
        else
        {
            const float fe = v.filterEnvelope.process();
            v.brassFilter.setParameters(v.resonance * 0.8f, fe * v.filterEnvAmount + v.cutoffOffsetB + v.filterModulation,
                                        v.drive, v.sampleRate);
            // Linear congruential step; bits 16 to 30 give r in 0..32767, mapped to [-1, 1) and
            // scaled by |brass|, so the noise is silent whenever the brass sum is 0.
            v.noiseSeed = v.noiseSeed * 214013u + 2531011u;
            const int r = (int)((v.noiseSeed >> 16) & 0x7fffu);
            const float noise = std::fabs(brass) * (v.brassNoiseLevel + 0.000001f) * ((float)(r * 2) / 32768.0f - 1.0f);
            y = v.brassFilter.processSample((1.0f - v.resonance * 0.9f) * (brass * 0.26f) + noise) * v.brassVolume + noise;
        }
        v.brassOutput = v.brassToneFilter.process(y * v.brassFade.level);
    }
    else
    {
        // With the section faded out neither filter runs, so both keep their states until the
        // section fades in again.
        v.brassOutput = 0.0f;
    }
    referenceFade(v.strings16Fade, v.strings16On);
    referenceFade(v.strings8Fade, v.strings8On);
    const float x = (s16 * 0.705f * v.strings16Fade.level + s8 * 0.574f * v.strings8Fade.level) * v.stringsVolume;
    auto& hp = v.stringsHighpass;
    // One state-variable step: low is updated from the previous band, then high is computed, then
    // band from the new high. Reordering these changes every output bit.
    hp.low += hp.f * hp.band;
    const double high = (double)x * hp.gain - hp.low - hp.damping * hp.band;
    hp.band += hp.f * high;
    return (float)high;
}

} // namespace voicetest
