#include "StringEnsemble.h"

#include <algorithm>
#include <cmath>

StringEnsemble::StringEnsemble() noexcept
{
    reset();
}

void StringEnsemble::reset() noexcept
{
    sampleRate = 44100.0f;
    delayScale = 0.0f;
    slowAmount = 2.0f / 3.0f;
    fastAmount = 1.0f / 6.0f;
    slowPhaseDelay = 0;
    fastPhaseDelay = 0;

    dcBlocker.y1 = 0.0f;
    dcBlocker.x1 = 0.0f;
    inputFilter.clear();
    noiseBandpass.clearState();
    fastDelay.clear();
    slowDelay.clear();
    for (auto* lfo : { &fastLfo, &slowLfo })
    {
        lfo->squareValue = 0.0f;
        lfo->smoothed = 0.0f;
    }
    for (auto& line : lines)
        line.clear();
}

void StringEnsemble::setSampleRate(float sr) noexcept
{
    sampleRate = sr;

    inputFilter.setSampleRate(sr);
    inputFilter.setCutoff(filterCutoff, 0.1f);

    // Noise band-pass, 4600 Hz, one octave (cookbook band-pass, 0 dB peak),
    // designed in double precision; 28902.652413026095 = 2 pi 4600.
    {
        const double w0 = 28902.652413026095 / static_cast<double>(sr);
        const double s = std::sin(w0);
        const double c = std::cos(w0);
        const double alpha = std::sinh(std::log(2.0) / 2.0 * w0 / s) * s;
        noiseBandpass.b0 = static_cast<float>(alpha / (1.0 + alpha));
        noiseBandpass.b1 = 0.0f;
        noiseBandpass.b2 = static_cast<float>(-alpha / (1.0 + alpha));
        noiseBandpass.a1 = static_cast<float>(-2.0 * c / (1.0 + alpha));
        noiseBandpass.a2 = static_cast<float>((1.0 - alpha) / (1.0 + alpha));
    }

    envelopeCoef = 125.663795f / sr; // 2 pi 20 Hz

    const float r = 1.0f - 251.32742f / std::max(sr, 32000.0f); // 40 Hz corner
    dcBlocker = DcBlocker {};
    dcBlocker.r = r;
    for (auto& stage : stages)
    {
        stage = BbdStage {};
        stage.r = r;
    }

    fastDelay.clear();
    slowDelay.clear();

    fastLfo.setSampleRate(sr);
    slowLfo.setSampleRate(sr);
    fastLfo.rate = fastRate;
    slowLfo.rate = slowRate;

    // 120 and 122 degrees of the fast and slow cycles, rounded to samples
    fastPhaseDelay = static_cast<int>(sr * 120.0f / (fastRate * 360.0f) + 0.5f);
    slowPhaseDelay = static_cast<int>(sr * 122.0f / (slowRate * 360.0f) + 0.5f);
}

float StringEnsemble::processSample(float x) noexcept
{
    if (bypass)
        return 0.0f;

    // slow sweep first
    const float s = slowLfo.processSmoothedSquare() * slowAmount;
    const float f = fastLfo.processSmoothedSquare() * fastAmount;

    const float sd = slowDelay.process(s, slowPhaseDelay);
    const float fd = fastDelay.process(f, fastPhaseDelay);

    // 0.8 ms .. 5.12 ms times delayScale, in samples
    const float minDelay = delayScale * 0.8f * 0.001f * sampleRate;
    const float range = delayScale * 5.12f * 0.001f * sampleRate - minDelay;

    const float m[3] = { f + s, fd + sd, -(fd + s) };
    float tap[3];
    for (int k = 0; k < 3; ++k)
    {
        const float d = std::max(1.0f, (m[k] + 1.0f) * 0.5f * range + minDelay);
        tap[k] = stages[k].process(lines[k].readCubic(d)) * (1.0f - m[k] * modAmount);
    }

    float in = inputFilter.processSample(x);

    const float noise = (2.0f * static_cast<float>(nextRandom()) * (1.0f / 32768.0f) - 1.0f) * noiseLevel;
    const float nb = noiseBandpass.process(noise);

    envelope += (std::fabs(in) - envelope) * envelopeCoef;
    in += envelope * nb;

    for (int k = 0; k < 3; ++k)
        lines[k].write(tap[k] * feedback + in * 0.5f);

    const float sum = tap[1] + tap[0] + tap[2];
    return dcBlocker.process(sum) * (wet * 1.1f) + (1.0f - wet) * in;
}
