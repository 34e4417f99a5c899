// Rendering cost of the synth engine at 44100 Hz.
//
// Reported per case: rtf = seconds of audio per CPU second on one core
// (targets: all 61 keys >= 40, 8-key chord >= 150), and time per sample.
// The processor renders with flush-to-zero and denormals-are-zero on; so do
// these cases, except the one named NoFlushToZero.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "FrameCases.h"
#include "SynthEngine.h"

namespace
{
// Passed to every SynthEngine here and used to turn rendered frames into seconds of audio for rtf:
// 44100 frames count as one second.
constexpr float engineRate = 44100.0f;

struct ParameterValue
{
    int index;
    int value;
};

// Instrument parameters at their default values.
const ParameterValue defaults[] = {
    { 0, 64 },  { 1, 64 },  { 2, 64 },  { 3, 0 },   { 4, 0 },   { 5, 64 },  { 6, 64 },  { 7, 64 },
    { 8, 64 },  { 9, 0 },   { 10, 1 },  { 11, 0 },  { 12, 72 }, { 13, 64 }, { 14, 64 }, { 15, 80 },
    { 16, 0 },  { 17, 1 },  { 18, 1 },  { 19, 127 }, { 45, 64 }, { 46, 64 }, { 47, 64 }, { 48, 64 },
    { 49, 64 }, { 50, 64 }, { 51, 64 }, { 52, 64 }, { 53, 64 }, { 54, 64 }, { 55, 64 }, { 56, 64 },
    { 57, 64 }, { 58, 32 }, { 59, 0 },  { 60, 0 },  { 61, 127 }, { 62, 100 }, { 63, 0 },
};

// Scope guard for the SSE control register: the constructor saves MXCSR and sets or clears the
// 0x8040 mask, which holds the flush-to-zero and denormals-are-zero bits together, and the
// destructor writes the saved value back, so one case's mode does not carry into the next case run
// on this thread. Without SSE it does nothing.
class FlushToZero
{
public:
    explicit FlushToZero(bool on)
    {
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
        saved = _mm_getcsr();
        // Only those two bits change; the rounding and exception bits stay as they were saved.
        _mm_setcsr(on ? (saved | 0x8040u) : (saved & ~0x8040u));
#else
        (void) on;
#endif
    }
    ~FlushToZero()
    {
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
        _mm_setcsr(saved);
#endif
    }

private:
    unsigned saved = 0;
};

// An engine with the default parameters, the extra ones and the notes held,
// past the attacks and section fades.
std::unique_ptr<SynthEngine> heldEngine(const std::vector<int>& notes, const std::vector<ParameterValue>& extra)
{
    // The extra parameters are applied after the defaults, so theirs are the last values set for
    // their indices.
    auto engine = std::make_unique<SynthEngine>(engineRate);
    for (const auto& p : defaults)
        engine->setParameter(p.index, p.value);
    for (const auto& p : extra)
        engine->setParameter(p.index, p.value);
    for (int note : notes)
        engine->noteOn(note);
    // 22050 samples is half a second at engineRate; DoNotOptimize keeps these warm-up calls from
    // being removed as unused.
    for (int i = 0; i < 22050; ++i)
        benchmark::DoNotOptimize(engine->renderSample());
    return engine;
}

void runEngine(benchmark::State& state, const std::vector<int>& notes, std::initializer_list<ParameterValue> extra,
               bool flushToZero = true)
{
    // Constructed before heldEngine, so the warm-up and the timed loop render in the same
    // floating-point mode.
    FlushToZero ftz(flushToZero);
    auto engine = heldEngine(notes, extra);

    constexpr int block = 512;
    float sink = 0.0f;
    // Each timed iteration is one block of 512 samples; summing into sink makes every sample's
    // result used.
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            sink += engine->renderSample();
        benchmark::DoNotOptimize(sink);
    }
    const double frames = (double) state.iterations() * block;
    // kIsRate divides by the CPU seconds of the run: 1000 iterations are 512000 frames, about 11.6
    // s of audio, and if they took 0.1 s rtf is about 116. perSample adds kInvert, giving seconds
    // per frame instead.
    state.counters["rtf"] = benchmark::Counter(frames / engineRate, benchmark::Counter::kIsRate);
    state.counters["perSample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<int> allKeys()
{
    std::vector<int> notes;
    // Notes 36 to 96 inclusive: 61 keys.
    for (int n = 36; n <= 96; ++n)
        notes.push_back(n);
    return notes;
}

// The same four index/value pairs as the first four entries of ProcessorBench's switchesOn.
const std::initializer_list<ParameterValue> everySection = { { 4, 1 }, { 9, 1 }, { 10, 1 }, { 63, 0 } };

void NoKeys(benchmark::State& state) { runEngine(state, {}, {}); }
void OneKey(benchmark::State& state) { runEngine(state, { 69 }, {}); }
void EightKeyChord(benchmark::State& state) { runEngine(state, { 48, 55, 60, 64, 67, 72, 76, 79 }, {}); }
void EightKeyChordEverySection(benchmark::State& state)
{
    runEngine(state, { 48, 55, 60, 64, 67, 72, 76, 79 }, everySection);
}
void AllKeysEverySection(benchmark::State& state) { runEngine(state, allKeys(), everySection); }
void AllKeysEverySectionNoFlushToZero(benchmark::State& state)
{
    runEngine(state, allKeys(), everySection, false);
}
// The engine's own stages, one sample of each per frame.
void StageEnsemble(benchmark::State& state)
{
    FlushToZero ftz(true);
    // Only parameter 58 is set, to its value in defaults, and no notes are played. The input flips
    // sign each sample, feeding a steady plus and minus 0.1 square wave without computing one.
    auto engine = std::make_unique<SynthEngine>(engineRate);
    engine->setParameter(58, 32);
    float x = 0.1f, sink = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i)
        {
            x = -x;
            sink += engine->ensemble.processSample(x);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["perSample"] = benchmark::Counter((double) state.iterations() * 512,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StageEqualisers(benchmark::State& state)
{
    FlushToZero ftz(true);
    auto engine = std::make_unique<SynthEngine>(engineRate);
    engine->setParameter(6, 90);
    float x = 0.1f, sink = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i)
        {
            x = -x;
            // The stages run in this order each sample: voicing equaliser, stringsEq[2],
            // stringsEq[1], stringsEq[0], then the highpass.
            float s = engine->processVoicingEq(x);
            s = engine->stringsEq[2].process(s);
            s = engine->stringsEq[1].process(s);
            s = engine->stringsEq[0].process(s);
            sink += engine->highpass.process(s);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["perSample"] = benchmark::Counter((double) state.iterations() * 512,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Frame cases for bench/callgrind.sh: the engine's renderSample alone.
void registerFrames(const char* name, std::vector<int> notes, std::initializer_list<ParameterValue> extra)
{
    // The initializer_list's array lives only until this call returns, while prepare runs later
    // from main, so the values are copied into a vector the lambda owns.
    std::vector<ParameterValue> parameters(extra);
    zvbench::registerFrameCase(name, [notes, parameters] {
        // Static, so it is made on the first prepare and not destroyed until exit: a local would
        // restore MXCSR when prepare returns, before zvMeasuredFrames renders.
        static FlushToZero ftz(true); // as the processor renders, for the whole run
        // std::function needs a copyable callable, and a lambda holding a unique_ptr is not, so
        // ownership moves into a shared_ptr.
        auto engine = std::shared_ptr<SynthEngine>(heldEngine(notes, parameters).release());
        return std::function<void(int)>([engine](int frames) {
            float sink = 0.0f;
            for (int i = 0; i < frames; ++i)
                sink += engine->renderSample();
            benchmark::DoNotOptimize(sink);
        });
    });
}

// Frame cases of the string ensemble alone, primed as the engine primes it,
// fed a held chord ("sounding") or silence since the priming ("silent"), one
// sample per call or 256 per processBlock call.
void registerEnsembleFrames(const char* name, bool sounding, bool blocks)
{
    zvbench::registerFrameCase(name, [sounding, blocks] {
        static FlushToZero ftz(true);
        auto engine = std::shared_ptr<SynthEngine>(new SynthEngine(engineRate));
        engine->setParameter(58, 32);
        // 256 * 64 = 16384 input samples, a whole number of 256-sample chunks, replayed in a loop.
        auto input = std::make_shared<std::vector<float>>(256 * 64);
        for (size_t i = 0; i < input->size(); ++i)
            (*input)[i] = sounding ? 0.3f * std::sin(0.0371f * (float) i) + 0.2f * std::sin(0.0523f * (float) i) : 0.0f;
        auto& ensemble = engine->ensemble;
        // Priming reads 22050 samples, wrapping the index modulo 16384.
        for (int i = 0; i < 22050; ++i)
            ensemble.processSample((*input)[(size_t) i % input->size()]);
        auto block = std::make_shared<std::vector<float>>(256);
        return std::function<void(int)>([engine, input, block, blocks](int frames) {
            float sink = 0.0f;
            size_t at = 0;
            // Work goes in chunks of 256, so frames is rounded up: 1000 frames render 1024
            // samples. Because 16384 is a multiple of 256, at + 256 never runs past the end of the
            // input.
            for (int done = 0; done < frames; done += 256, at = (at + 256) % input->size())
            {
                if (blocks)
                {
                    std::copy(input->begin() + (long) at, input->begin() + (long) at + 256, block->begin());
                    engine->ensemble.processBlock(block->data(), 256);
                    // Only the block's last output goes into sink; processBlock leaves its result
                    // in the block.
                    sink += (*block)[255];
                }
                else
                    for (size_t i = 0; i < 256; ++i)
                        sink += engine->ensemble.processSample((*input)[at + i]);
            }
            benchmark::DoNotOptimize(sink);
        });
    });
}

// Runs during static initialisation, before main; frameCases returns a function-local static, so
// the list exists here. This order is the order `--frames list` prints.
const bool registered = [] {
    registerEnsembleFrames("ensemble-sounding-samples", true, false);
    registerEnsembleFrames("ensemble-sounding-blocks", true, true);
    registerEnsembleFrames("ensemble-silent-samples", false, false);
    registerEnsembleFrames("ensemble-silent-blocks", false, true);
    registerFrames("engine-no-keys", {}, {});
    registerFrames("engine-1-key", { 60 }, {});
    registerFrames("engine-2-keys", { 60, 67 }, {});
    registerFrames("engine-3-keys", { 60, 64, 67 }, {});
    registerFrames("engine-8-keys", { 48, 55, 60, 64, 67, 72, 76, 79 }, {});
    registerFrames("engine-8-keys-every-section", { 48, 55, 60, 64, 67, 72, 76, 79 }, everySection);
    registerFrames("engine-61-keys-every-section", allKeys(), everySection);
    return true;
}();
} // namespace

BENCHMARK(StageEnsemble);
BENCHMARK(StageEqualisers);
BENCHMARK(NoKeys);
BENCHMARK(OneKey);
BENCHMARK(EightKeyChord);
BENCHMARK(EightKeyChordEverySection);
BENCHMARK(AllKeysEverySection);
BENCHMARK(AllKeysEverySectionNoFlushToZero);
