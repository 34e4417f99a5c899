// Rendering cost of the voice bank alone at 44100 Hz, with the
// engine's per-sample retuning. perSample is the time of one renderSample;
// rtf = seconds of audio per CPU second. Flush-to-zero on, as the processor
// renders.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "VoiceBank.h"

namespace
{
constexpr double bankRate = 44100.0;

// Plays every step-th note from firstNote to lastNote: VoiceBankNoKeys passes 0 to -1, so none; 48
// to 76 step 4 gives 8 notes; 36 to 96 step 1 gives 61.
void runVoiceBank(benchmark::State& state, int firstNote, int lastNote, int step, int vcfType)
{
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    // Saves MXCSR and sets the flush-to-zero and denormals-are-zero bits (0x8040) by hand; the
    // saved value is written back at the end of the function.
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);
#endif
    auto bank = std::make_unique<VoiceBank>();
    bank->prepare(bankRate);
    bank->brassOn = bank->strings16On = bank->strings8On = true;
    bank->brassVolume = 0.5f;
    bank->stringsVolume = 0.3f;
    bank->resonance = 0.4f;
    bank->setBrassVcfType(vcfType);
    bank->setBrassFilterRange(0.5f);
    bank->setStringsCrescendo(0.0f);
    bank->setStringsSustain(0.5f);
    for (int note = firstNote; note <= lastNote; note += step)
        bank->noteOn(note);
    for (int i = 0; i < 22050; ++i) // past the attacks and section fades
    {
        // updateTuning runs before every sample, in the warm-up and the timed loop alike, so each
        // measured sample includes the retuning.
        bank->updateTuning(0.5, bankRate);
        benchmark::DoNotOptimize(bank->renderSample());
    }
    constexpr int block = 512;
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            bank->updateTuning(0.5, bankRate);
            // brassOutput is added so that value is read as well and its computation is not
            // dropped.
            sink += bank->renderSample() + bank->brassOutput;
        }
        benchmark::DoNotOptimize(sink);
    }
    const double frames = (double) state.iterations() * block;
    // Same counters as EngineBench: 512 frames per iteration, converted to seconds at bankRate.
    state.counters["rtf"] = benchmark::Counter(frames / bankRate, benchmark::Counter::kIsRate);
    state.counters["perSample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    _mm_setcsr(saved);
#endif
}

void VoiceBankNoKeys(benchmark::State& state) { runVoiceBank(state, 0, -1, 1, 1); }
void VoiceBankEightKeysTypeA(benchmark::State& state) { runVoiceBank(state, 48, 76, 4, 1); }
void VoiceBankAllKeysTypeA(benchmark::State& state) { runVoiceBank(state, 36, 96, 1, 1); }
void VoiceBankAllKeysTypeB(benchmark::State& state) { runVoiceBank(state, 36, 96, 1, 0); }
} // namespace

BENCHMARK(VoiceBankNoKeys);
BENCHMARK(VoiceBankEightKeysTypeA);
BENCHMARK(VoiceBankAllKeysTypeA);
BENCHMARK(VoiceBankAllKeysTypeB);
