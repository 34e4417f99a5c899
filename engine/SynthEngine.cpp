#include "SynthEngine.h"

#include "CpuFeatures.h"
#include "FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Gains of the fixed voicing equaliser, dB, for the bands 120 Hz .. 12 kHz.
constexpr double voicingEqGain[7] = { 3.5, 4.5, 0.5, 0.5, -4.5, -5.5, -5.5 };

// The oscillator's phase after n steps (std::trunc is one rounding
// instruction where SSE4.1 exists, which AVX implies).
inline __attribute__((always_inline)) float phaseAfter(float phase, float increment, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = phase + increment;
        phase = x - std::trunc(x + 0.5f);
    }
    return phase;
}

#ifdef ZV_HAS_AVX_DISPATCH
__attribute__((target("avx"))) float phaseAfterAvx(float phase, float increment, int n) noexcept
{
    return phaseAfter(phase, increment, n);
}
#endif

float phaseAfterAnyCpu(float phase, float increment, int n) noexcept
{
#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx)
        return phaseAfterAvx(phase, increment, n);
#endif
    return phaseAfter(phase, increment, n);
}
} // namespace

SynthEngine::SynthEngine(float rate)
    : sampleRate(rate)
{
    voices.prepare(sampleRate);
    voices.updateTuning(globalTune, static_cast<double>(sampleRate));
    initEnsemble();

    for (int i = 0; i < 3; ++i)
        computeBiquadCoefficients(stringsEq[i], BiquadType::peaking, stringsEqFrequency[i], sampleRate,
                                  stringsEqBandwidth[i], 0.0, true);

    computeBiquadCoefficients(highpass, BiquadType::highpass, 57.0, sampleRate, 2.0, 0.0, true);

    onsetFadeSampleRate = sampleRate;
    modLfo.setSampleRate(sampleRate);

    for (int i = 0; i < 7; ++i)
        computeBiquadCoefficients(voicingEq[i], BiquadType::peaking, voicingEqFrequency[i], sampleRate, 1.0,
                                  voicingEqGain[i], true);

    for (auto& v : lastValue)
        v = -1;
}

void SynthEngine::initEnsemble() noexcept
{
    ensemble.reset();
    ensemble.setSampleRate(sampleRate);
    ensemble.slowAmount = 0.34f;
    ensemble.fastAmount = 0.12f;
    ensemble.delayScale = 1.21f;
    ensemble.wet = 1.0f;
    for (int i = 0; i < 4096; ++i)
        ensemble.processSample(0.0f);
}

float SynthEngine::processVoicingEq(float x) noexcept
{
    for (auto& section : voicingEq)
        x = section.process(x);
    return x;
}

float SynthEngine::modulationIncrement() noexcept
{
    float r = modLfo.rate;
    if (r > modLfo.sampleRate * 0.25f)
        r = modLfo.sampleRate * 0.25f;
    else
        r = std::max(1e-11f, r);
    modLfo.rate = r;
    return r * modLfo.rateMultiplier * modLfo.invSampleRate;
}

float SynthEngine::advanceModulation(float increment) noexcept
{
    // Modulation oscillator: a parabolic sine, peaks +-1 at phase +-0.25.
    const float x = modLfo.phase + increment;
    modLfo.phase = x - std::trunc(x + 0.5f); // -0.5 .. 0.5
    const float v = (8.0f - 16.0f * std::fabs(modLfo.phase)) * modLfo.phase;

    // Onset fade: the modulation grows as the cube of a linear ramp.
    float m;
    if (onsetFade < 1.0f)
    {
        m = onsetFade * onsetFade * onsetFade * v;
        onsetFade += onsetFadeStep;
    }
    else
    {
        m = v;
        onsetFade = 1.0f;
    }

    double tune = globalTune;
    if (modToFilter)
    {
        voices.filterModulation = m * modDepth * 0.5f;
    }
    else
    {
        voices.filterModulation = 0.0f;
        tune += static_cast<double>(m * modDepth) * 0.43; // at most +-0.344 semitone
    }

    // Retune every sample that the tune moves. The twelve increments depend
    // only on the tune, the per-note factors and the rate, and every change
    // of a factor retunes at once; so when the tune equals the one the voice
    // bank was last tuned with (no pitch modulation), recomputing would give
    // bit-identical increments and the power function is skipped.
    if (tune != voices.tune)
        voices.updateTuning(tune, static_cast<double>(sampleRate));
    return v;
}

bool SynthEngine::modulationReachesVoices(float increment) const noexcept
{
    // With a phase and a step of at most 1 the oscillator stays finite, so
    // m * 0 is +-0 and the tune stays globalTune, which the voice bank
    // already has. (The phase stays within -0.5..0.5; the step is at most a
    // quarter cycle times the rate multiplier.)
    return !(!modToFilter && modDepth == 0.0f && globalTune == voices.tune && std::fabs(increment) <= 1.0f
             && std::fabs(modLfo.phase) <= 1.0f && std::isfinite(onsetFade));
}

float SynthEngine::advanceOscillator(float increment, int n) noexcept
{
    // advanceModulation's oscillator and fade steps, n times.
    const float phase = phaseAfterAnyCpu(modLfo.phase, increment, n);
    float fade = onsetFade;
    const float fadeStep = onsetFadeStep;
    // A fade that has reached 1 stays 1.
    if (fade < 1.0f)
        for (int i = 0; i < n; ++i)
            fade = fade < 1.0f ? fade + fadeStep : 1.0f;
    else if (n > 0)
        fade = 1.0f;
    modLfo.phase = phase;
    onsetFade = fade;
    return (8.0f - 16.0f * std::fabs(phase)) * phase;
}

float SynthEngine::renderSample() noexcept
{
    lfoValue.store(advanceModulation(modulationIncrement()), std::memory_order_relaxed);
    float s = processStringsChain(voices.renderSample());

    if (!ensemble.bypass)
        s = ensemble.processSample(s);

    // The brass passes neither the equalisers, the high-pass nor the ensemble.
    return masterVolume * (s + voices.brassOutput);
}

void SynthEngine::renderBlock(float* out, int numFrames) noexcept
{
    for (int done = 0; done < numFrames;)
    {
        const int n = std::min(maxBlock, numFrames - done);
        renderChunk(out + done, n);
        done += n;
    }
}

void SynthEngine::renderChunk(float* out, int n) noexcept
{
    if (n <= 0)
        return;

    // Nothing downstream of the voice bank feeds back into it or into the
    // modulation, so each stage can run over the whole chunk in turn. The
    // rate is limited once: limiting a limited rate changes nothing.
    const float increment = modulationIncrement();
    float v = 0.0f;
    if (modulationReachesVoices(increment))
    {
        for (int i = 0; i < n; ++i)
        {
            v = advanceModulation(increment);
            stringsChunk[i] = voices.renderSample();
            brassChunk[i] = voices.brassOutput;
        }
    }
    else
    {
        // No depth on the pitch: every sample would clear the filter
        // modulation and find the tune unchanged, so the oscillator and the
        // onset fade run on their own.
        voices.filterModulation = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            stringsChunk[i] = voices.renderSample();
            brassChunk[i] = voices.brassOutput;
        }
        v = advanceOscillator(increment, n);
    }
    lfoValue.store(v, std::memory_order_relaxed);

    processStringsChainBlock(stringsChunk, n);

    // The ensemble over the chunk (bypassed, the strings pass untouched).
    if (!ensemble.bypass)
        ensemble.processBlock(stringsChunk, n);

    // The brass passes neither the equalisers, the high-pass nor the ensemble.
    for (int i = 0; i < n; ++i)
        out[i] = masterVolume * (stringsChunk[i] + brassChunk[i]);
}

void SynthEngine::processStringsChainBlock(float* x, int n) noexcept
{
    int start = 0;
    if (chainAtRest && chainMatchesRest())
    {
        // A step with the rest input gives the rest output and changes nothing.
        // Mostly the whole chunk is that input: one check over all of it.
        if (allBitsEqual(x, n, restInput))
        {
            for (int i = 0; i < n; ++i)
                x[i] = restOutput;
            return;
        }
        while (start < n && sameBits(x[start], restInput))
            x[start++] = restOutput;
    }
    chainAtRest = false;

    const float lastInput = x[n - 1];
    Biquad* const sections[11] = { &voicingEq[0], &voicingEq[1], &voicingEq[2], &voicingEq[3],
                                   &voicingEq[4], &voicingEq[5], &voicingEq[6], &stringsEq[2],
                                   &stringsEq[1], &stringsEq[0], &highpass };
    processBiquadCascade(sections, 11, x + start, n - start);
    if (lastInput == 0.0f)
        checkChainRest(lastInput);
}

bool SynthEngine::chainMatchesRest() const noexcept
{
    return std::memcmp(voicingEq, restVoicing, sizeof voicingEq) == 0
           && std::memcmp(stringsEq, restStrings, sizeof stringsEq) == 0
           && std::memcmp(&highpass, &restHighpass, sizeof highpass) == 0;
}

void SynthEngine::checkChainRest(float input) noexcept
{
    // One step on copies: if it leaves every section as it is, so will every
    // further step with the same input.
    std::memcpy(restVoicing, voicingEq, sizeof voicingEq);
    std::memcpy(restStrings, stringsEq, sizeof stringsEq);
    restHighpass = highpass;
    float s = input;
    for (auto& section : restVoicing)
        s = section.process(s);
    s = restStrings[2].process(s);
    s = restStrings[1].process(s);
    s = restStrings[0].process(s);
    s = restHighpass.process(s);
    chainAtRest = chainMatchesRest();
    restInput = input;
    restOutput = s;
}

float SynthEngine::processStringsChain(float x) noexcept
{
    if (x == 0.0f)
        return processSilentStringsChain(x);
    chainAtRest = false;
    float s = processVoicingEq(x);
    s = stringsEq[2].process(s);
    s = stringsEq[1].process(s);
    s = stringsEq[0].process(s);
    return highpass.process(s);
}

float SynthEngine::processSilentStringsChain(float x) noexcept
{
    if (chainAtRest && std::memcmp(&x, &restInput, sizeof x) == 0
        && std::memcmp(voicingEq, restVoicing, sizeof voicingEq) == 0
        && std::memcmp(stringsEq, restStrings, sizeof stringsEq) == 0
        && std::memcmp(&highpass, &restHighpass, sizeof highpass) == 0)
        return restOutput;

    // Only every 256th silent step is compared (a chain that keeps moving in
    // silence costs next to nothing).
    const bool compare = (++silentSteps & 255) == 0;
    if (compare)
    {
        std::memcpy(restVoicing, voicingEq, sizeof voicingEq);
        std::memcpy(restStrings, stringsEq, sizeof stringsEq);
        restHighpass = highpass;
    }
    float s = processVoicingEq(x);
    s = stringsEq[2].process(s);
    s = stringsEq[1].process(s);
    s = stringsEq[0].process(s);
    s = highpass.process(s);
    chainAtRest = compare && std::memcmp(voicingEq, restVoicing, sizeof voicingEq) == 0
                  && std::memcmp(stringsEq, restStrings, sizeof stringsEq) == 0
                  && std::memcmp(&highpass, &restHighpass, sizeof highpass) == 0;
    restInput = x;
    restOutput = s;
    return s;
}

void SynthEngine::setParameter(int index, int value) noexcept
{
    if (index < 0 || index >= numParameters)
        return;
    if (lastValue[index] == value)
        return;
    lastValue[index] = value;

    const float e = static_cast<float>(value) / 127.0f;
    const bool on = value > 0;

    auto setStringsEq = [this, value](int band) {
        const double range = stringsEqRange[band];
        const double gainDb = range * 2.0 * (static_cast<double>(value) / 127.0) - range;
        computeBiquadCoefficients(stringsEq[band], BiquadType::peaking, stringsEqFrequency[band], sampleRate,
                                  stringsEqBandwidth[band], gainDb, true);
    };

    switch (index)
    {
        case 0: voices.setBrassFilterAttack(e); break;
        case 1: voices.setBrassFilterDecay(e); break;
        case 2: voices.setBrassFilterRange(e); break;
        case 3: voices.resonance = e; break;
        case 4:
            voices.brassOn = on;
            voices.setStringsSustain(voices.sustainValue);
            break;
        case 5: voices.brassVolume = e * 0.89f; break;
        case 6: setStringsEq(0); break;
        case 7: setStringsEq(1); break;
        case 8: setStringsEq(2); break;
        case 9:
            voices.strings16On = on;
            voices.setStringsSustain(voices.sustainValue);
            break;
        case 10:
            voices.strings8On = on;
            voices.setStringsSustain(voices.sustainValue);
            break;
        case 11: voices.setStringsCrescendo(e); break;
        case 12: voices.setStringsSustain(e); break;
        case 13: voices.stringsVolume = e * 0.4f; break;
        case 14:
            // the onset lasts 4 e seconds; e = 0 gives an infinite step, so
            // the modulation is at full depth from the second sample
            onsetFadeStep = 1.0f / (e * 4.0f * onsetFadeSampleRate);
            break;
        case 15: modLfo.rate = e * e * e * e * 29.0f + 0.25f; break; // 0.25 .. 29.25 Hz
        case 16: modDepth = e * e * e * 0.2f; break;
        case 17: modToFilter = (value == 0); break;
        case 18: voices.transposeUp = on; break;
        case 19: masterVolume = e; break;
        case 45: globalTune = static_cast<double>(e); break;
        case 46: case 47: case 48: case 49: case 50: case 51:
        case 52: case 53: case 54: case 55: case 56: case 57:
            voices.setNoteTuning(static_cast<double>(e) * 110.0 - 55.0, index - 46); // -55..+55 cents
            break;
        case 58:
            ensemble.noiseLevel = e * 0.55f;
            voices.brassNoiseLevel = e * 0.0026f;
            break;
        case 59:
            voices.sustainModOff = (value <= 0);
            voices.setStringsSustain(voices.sustainValue);
            break;
        case 60: voices.setBrassVcfType(value > 0 ? 1 : 0); break;
        case 61: ensemble.delayScale = e + 1.0f; break;
        case 62:
            ensemble.filterCutoff = e * e * 6100.0f + 2500.0f; // 2500 .. 8600 Hz
            ensemble.inputFilter.setCutoff(ensemble.filterCutoff, 0.1f);
            break;
        case 63: ensemble.bypass = on; break;
        default: break; // effect parameters: applied by the effect units
    }
}

void SynthEngine::noteOn(int note) noexcept
{
    voices.noteOn(note);
    voices.updateTuning(globalTune, static_cast<double>(sampleRate));
    if (voices.newPhrase)
        onsetFade = 1e-17f;
}

void SynthEngine::noteOff(int note) noexcept
{
    voices.noteOff(note);
}

void SynthEngine::reset() noexcept
{
    for (auto& section : stringsEq)
        section.clearState();
    highpass.clearState();
    initEnsemble();
    // Priming sets the ensemble's width to its start value; a width the
    // "Chorus Width" parameter gave is kept.
    if (lastValue[61] >= 0)
        ensemble.delayScale = static_cast<float>(lastValue[61]) / 127.0f + 1.0f;
    modLfo.squareValue = 0.0f;
    modLfo.smoothed = 0.0f;
}
