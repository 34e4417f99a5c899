// Cost of the processor's whole processBlock at 44100 Hz, block 256: engine,
// effect chain, clipping and the block's bookkeeping. Program 0 as the factory
// bank has it, and the same program with every section (brass, 16', 8',
// ensemble) and every effect unit (graphic equaliser, phaser, chorus, delay;
// the reverb is always on) switched on, at 1, 8 and 49 held keys (49: notes
// 48..96, every key the processor plays); and idle, 20 s after an 8-key chord
// was let go (a unit that only rests from a fresh start shows here).
// rtf = seconds of audio per CPU second.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "FrameCases.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
constexpr double hostRate = 44100.0;
constexpr int blockSize = 256;

// Switches of every section and effect unit: Brass, 16', 8', Chorus Bypass (0 =
// ensemble on), graphic equaliser, phaser, chorus and delay.
const int switchesOn[][2] = { { 4, 1 }, { 9, 1 }, { 10, 1 }, { 63, 0 }, { 28, 1 }, { 34, 1 }, { 38, 1 }, { 44, 1 } };

std::vector<int> heldNotes(int keys)
{
    if (keys == 1)
        return { 69 };
    if (keys == 8)
        return { 48, 55, 60, 64, 67, 72, 76, 79 };
    std::vector<int> notes;
    for (int n = 48; n <= 96; ++n)
        notes.push_back(n);
    return notes;
}

/** A processor on program 0 with the keys held, past the attacks and section fades. */
struct HeldChord
{
    std::unique_ptr<ZorvanVeltraneAudioProcessor> processor;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;

    /** With `releasedFor` > 0 the keys are let go after the warm-up and that
        many seconds pass before the frames are measured: an instrument left
        idle after playing, its tails gone. */
    HeldChord(int keys, bool everything, double releasedFor = 0.0)
    {
        processor = std::make_unique<ZorvanVeltraneAudioProcessor>();
        processor->setCurrentProgram(0);
        processor->prepareToPlay(hostRate, blockSize);
        if (everything)
            for (const auto& s : switchesOn)
            {
                auto* p = processor->getParameters()[s[0]];
                p->setValue((float) s[1]);
            }
        juce::MidiBuffer notes;
        if (keys > 0)
            for (int note : heldNotes(keys))
                notes.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
        render(notes);
        for (int i = 0; i < 22050 / blockSize; ++i)
            render(midi);
        if (releasedFor > 0.0)
        {
            juce::MidiBuffer offs;
            for (int note : heldNotes(keys))
                offs.addEvent(juce::MidiMessage::noteOff(1, note), 0);
            render(offs);
            for (int i = 0; i < (int) (releasedFor * hostRate) / blockSize; ++i)
                render(midi);
        }
    }

    void render(juce::MidiBuffer& events)
    {
        audio.clear();
        processor->processBlock(audio, events);
        events.clear();
    }

    void renderFrames(int frames)
    {
        for (int done = 0; done < frames; done += blockSize)
            render(midi);
    }
};

void runProcessor(benchmark::State& state, int keys, bool everything)
{
    HeldChord chord(keys, everything);
    for (auto _ : state)
    {
        chord.render(chord.midi);
        benchmark::DoNotOptimize(chord.audio.getReadPointer(0)[blockSize - 1]);
    }
    const double frames = (double) state.iterations() * blockSize;
    state.counters["rtf"] = benchmark::Counter(frames / hostRate, benchmark::Counter::kIsRate);
    state.counters["perSample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerFrames(const char* name, int keys, bool everything, double releasedFor = 0.0)
{
    zvbench::registerFrameCase(name, [keys, everything, releasedFor] {
        auto chord = std::make_shared<HeldChord>(keys, everything, releasedFor);
        return std::function<void(int)>([chord](int frames) { chord->renderFrames(frames); });
    });
}

void ProcessorNoKeysProgram0(benchmark::State& s) { runProcessor(s, 0, false); }
void ProcessorOneKeyProgram0(benchmark::State& s) { runProcessor(s, 1, false); }
void ProcessorEightKeysProgram0(benchmark::State& s) { runProcessor(s, 8, false); }
void ProcessorAllKeysProgram0(benchmark::State& s) { runProcessor(s, 49, false); }
void ProcessorNoKeysEverything(benchmark::State& s) { runProcessor(s, 0, true); }
void ProcessorOneKeyEverything(benchmark::State& s) { runProcessor(s, 1, true); }
void ProcessorEightKeysEverything(benchmark::State& s) { runProcessor(s, 8, true); }
void ProcessorAllKeysEverything(benchmark::State& s) { runProcessor(s, 49, true); }

const bool registered = [] {
    registerFrames("processor-no-keys-program0", 0, false);
    registerFrames("processor-1-key-program0", 1, false);
    registerFrames("processor-8-keys-program0", 8, false);
    registerFrames("processor-49-keys-program0", 49, false);
    registerFrames("processor-no-keys-everything", 0, true);
    registerFrames("processor-1-key-everything", 1, true);
    registerFrames("processor-8-keys-everything", 8, true);
    registerFrames("processor-49-keys-everything", 49, true);
    registerFrames("processor-idle-after-8-keys-program0", 8, false, 20.0);
    registerFrames("processor-idle-after-8-keys-everything", 8, true, 20.0);
    return true;
}();
} // namespace

BENCHMARK(ProcessorNoKeysProgram0);
BENCHMARK(ProcessorOneKeyProgram0);
BENCHMARK(ProcessorEightKeysProgram0);
BENCHMARK(ProcessorAllKeysProgram0);
BENCHMARK(ProcessorNoKeysEverything);
BENCHMARK(ProcessorOneKeyEverything);
BENCHMARK(ProcessorEightKeysEverything);
BENCHMARK(ProcessorAllKeysEverything);
