// The engine and the five effect units: building, freeing, resetting, the
// parameter dispatch and the per-frame effect chain. Everything here that
// touches a unit runs either on the audio thread or while the processor is
// busy and no block is rendering (see beginExclusive).
#include "ZorvanVeltraneAudioProcessor.h"

#include "Chorus.h"
#include "Delay.h"
#include "EffectParameters.h"
#include "GraphicEq.h"
#include "Phaser.h"
#include "Reverb.h"
#include "SynthEngine.h"

void ZorvanVeltraneAudioProcessor::createDspModules(float sampleRate)
{
    // Each new unit exists before the one it replaces is freed.
    engine = std::make_unique<SynthEngine>(sampleRate);
    graphicEq = std::make_unique<GraphicEq>(sampleRate);
    phaser = std::make_unique<Phaser>(sampleRate);
    chorus = std::make_unique<Chorus>(sampleRate);
    delay = std::make_unique<Delay>(sampleRate);
    reverb = std::make_unique<Reverb>(sampleRate);
}

void ZorvanVeltraneAudioProcessor::destroyDspModules()
{
    busy = true;
    engine.reset();
    graphicEq.reset();
    phaser.reset();
    chorus.reset();
    delay.reset();
    reverb.reset();
}

void ZorvanVeltraneAudioProcessor::resetDspModules()
{
    engine->reset();
    graphicEq->reset();
    phaser->clear();
    chorus->clear();
    delay->clear();
    reverb->clear();
}

void ZorvanVeltraneAudioProcessor::applyParameterNow(int index, int value, float b) noexcept
{
    if (busy.load() || value < 0 || value > 127 || engine == nullptr)
        return;

    switch (index)
    {
        case 28:
            graphicEqOn = value > 0;
            if (value == 0)
                graphicEq->reset();
            break;
        case 34:
            phaserOn = value > 0;
            if (value == 0)
                phaser->clear();
            break;
        case 38:
            chorusOn = value > 0;
            if (value == 0)
                chorus->clear();
            break;
        case 44:
            delayOn = value > 0;
            if (value == 0)
                delay->clear();
            break;
        default:
            if ((index >= 20 && index <= 44) || (index >= 64 && index <= 67))
                applyEffectParameter(index, b, *graphicEq, *phaser, *chorus, *delay, *reverb);
            else
                engine->setParameter(index, value);
            break;
    }

    queueEcho(index, value);
}

void ZorvanVeltraneAudioProcessor::hardClip(float& x) noexcept
{
    // (|x + 1| - |x - 1|) / 2 is the branch-free limit to -1..1, but in single
    // precision it overshoots 1 by rounding for loud samples and gives 0 once
    // x + 1 == x; beyond the limits the result is therefore set exactly.
    if (x >= 1.0f)
        x = 1.0f;
    else if (x <= -1.0f)
        x = -1.0f;
    else
        x = (std::abs(x + 1.0f) - std::abs(x - 1.0f)) * 0.5f;
}

void ZorvanVeltraneAudioProcessor::renderFrame(float& left, float& right) noexcept
{
    if (busy.load() || engine == nullptr) // acquires what a rebuild or reset wrote before clearing it
    {
        left = right = 0.0f;
        return;
    }

    float s = engine->renderSample();
    if (graphicEqOn)
        s = graphicEq->process(s);
    if (phaserOn)
        s = phaser->process(s);
    if (delayOn)
        s = delay->processSample(s);
    right = s;
    left = s;
    if (chorusOn)
        chorus->processStereo(left, right);
    reverb->processStereo(left, right);
    hardClip(left);
    hardClip(right);
}
