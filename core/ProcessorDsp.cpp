// The engine and the five effect units: building, freeing, resetting, the
// parameter dispatch and the effect chain, run over a chunk of frames at a
// time. Everything here that touches a unit runs either on the audio thread
// or while the processor is busy and no block is rendering (see
// beginExclusive).
#include "ZorvanVeltraneAudioProcessor.h"

#include "Chorus.h"
#include "Delay.h"
#include "EffectParameters.h"
#include "GraphicEq.h"
#include "Phaser.h"
#include "Reverb.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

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

namespace
{
#if defined(__SSE2__) || defined(_M_X64)
// hardClip in four lanes: the formula for every sample, then the exact limits
// where x >= 1 or x <= -1 (NaN fails both tests, as it does in hardClip).
void clipSamplesSse2(float* x, int n) noexcept
{
    int i = 0;
    const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f), half = _mm_set1_ps(0.5f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 y = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_add_ps(v, one), magnitude),
                                               _mm_and_ps(_mm_sub_ps(v, one), magnitude)),
                                    half);
        const __m128 high = _mm_cmpge_ps(v, one);
        const __m128 low = _mm_cmple_ps(v, minusOne);
        __m128 r = _mm_or_ps(_mm_and_ps(low, minusOne), _mm_andnot_ps(low, y));
        r = _mm_or_ps(_mm_and_ps(high, one), _mm_andnot_ps(high, r));
        _mm_storeu_ps(x + i, r);
    }
    for (; i < n; ++i)
        ZorvanVeltraneAudioProcessor::hardClip(x[i]);
}
#endif

#ifdef ZV_HAS_AVX_DISPATCH
// The same in eight lanes.
__attribute__((target("avx"))) void clipSamplesAvx(float* x, int n) noexcept
{
    int i = 0;
    const __m256 one = _mm256_set1_ps(1.0f), minusOne = _mm256_set1_ps(-1.0f), half = _mm256_set1_ps(0.5f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    for (; i + 8 <= n; i += 8)
    {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 y = _mm256_mul_ps(_mm256_sub_ps(_mm256_and_ps(_mm256_add_ps(v, one), magnitude),
                                                     _mm256_and_ps(_mm256_sub_ps(v, one), magnitude)),
                                       half);
        const __m256 high = _mm256_cmp_ps(v, one, _CMP_GE_OQ);
        const __m256 low = _mm256_cmp_ps(v, minusOne, _CMP_LE_OQ);
        __m256 r = _mm256_or_ps(_mm256_and_ps(low, minusOne), _mm256_andnot_ps(low, y));
        r = _mm256_or_ps(_mm256_and_ps(high, one), _mm256_andnot_ps(high, r));
        _mm256_storeu_ps(x + i, r);
    }
    for (; i < n; ++i)
        ZorvanVeltraneAudioProcessor::hardClip(x[i]);
}
#endif
} // namespace

void ZorvanVeltraneAudioProcessor::hardClipBlock(float* x, int n) noexcept
{
#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx)
    {
        clipSamplesAvx(x, n);
        return;
    }
#endif
#if defined(__SSE2__) || defined(_M_X64)
    clipSamplesSse2(x, n);
#else
    for (int i = 0; i < n; ++i)
        hardClip(x[i]);
#endif
}

void ZorvanVeltraneAudioProcessor::renderFrames(float* left, float* right, int n) noexcept
{
    if (busy.load() || engine == nullptr) // acquires what a rebuild or reset wrote before clearing it
    {
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = 0.0f;
        return;
    }

    // Parameters and notes only change between blocks, so every unit runs
    // over all n frames in turn: the same values as frame by frame.
    engine->renderBlock(left, n);
    if (graphicEqOn)
        graphicEq->processBlock(left, n);
    if (phaserOn)
        phaser->processBlock(left, n);
    if (delayOn)
        delay->processBlock(left, n);
    for (int i = 0; i < n; ++i)
        right[i] = left[i];
    if (chorusOn)
        chorus->processBlock(left, right, n);
    reverb->processBlock(left, right, n);
    hardClipBlock(left, n);
    hardClipBlock(right, n);
}
