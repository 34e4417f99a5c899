// The audio thread never allocates, frees or waits for a lock: every parameter
// is swept by automation on another thread and by mapped MIDI controllers on the
// audio thread while blocks render, including the equaliser bands and the room
// size; and a VST3 host's parameter changes, which the real VST3 client applies
// on the audio thread inside process(), never wait for the editor's writes.
#include "TestSupport.h"

#include "AudioThreadHooks.h"
#include "Vst3WrapperHost.h"

#include <atomic>
#include <chrono>
#include <random>
#include <mutex>
#include <thread>

using namespace zvtest;

namespace
{
struct Counts
{
    long allocations, lockWaits;
};

Counts renderWhileSweeping(ZorvanVeltraneAudioProcessor& p, bool programChanges)
{
    // Controller 20 + i drives parameter i (controllers 20..87 on any channel).
    for (int i = 0; i < numParameters; ++i)
        p.midiMap.set(i, { 20 + i, 0, 0, 127 });
    p.globalSettings[settingReceiveProgramChange] = programChanges ? 1 : 0;

    std::atomic<bool> stop { false };
    std::thread automation([&] {
        int step = 0;
        while (!stop.load())
        {
            for (int i = 0; i < numParameters; ++i)
                p.parameters[i]->setValue((float) ((step + i * 7) % 128) / 127.0f);
            ++step;
            std::this_thread::yield();
        }
    });

    // A host's buffers are sized before processing starts.
    juce::AudioBuffer<float> audio(2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    std::mt19937 rng(7);

    auto& counters = audioThreadCounters();
    const long allocationsBefore = counters.allocations.load(), waitsBefore = counters.lockWaits.load();
    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        for (int i = 0; i < numParameters; ++i)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + i, (block * 5 + i) % 128), i);
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + (int) (rng() % 49), (juce::uint8) 100), 70);
        midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (int) (rng() % 49)), 71);
        if (programChanges && block % 10 == 0)
            midi.addEvent(juce::MidiMessage::programChange(1, (int) (rng() % 128)), 72);
        audio.clear();
        {
            AudioThreadScope audioThread;
            p.processBlock(audio, midi);
        }
    }
    stop = true;
    automation.join();
    return { counters.allocations.load() - allocationsBefore, counters.lockWaits.load() - waitsBefore };
}
} // namespace

TEST(RealtimeSafety, SweepingEveryParameterNeverAllocatesOrWaitsOnTheAudioThread)
{
    auto p = makeProcessor();
    renderBlock(*p, 128); // first block: nothing special may be left for it
    const auto counts = renderWhileSweeping(*p, false);
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.lockWaits, 0);
}

TEST(RealtimeSafety, MidiProgramChangesNeverAllocateOrWaitOnTheAudioThread)
{
    auto p = makeProcessor();
    renderBlock(*p, 128);
    const auto counts = renderWhileSweeping(*p, true);
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.lockWaits, 0);
}

TEST(RealtimeSafety, Vst3HostParameterChangesInsideProcessNeverWaitWhileTheEditorWrites)
{
    // The real VST3 client applies the host's IParameterChanges inside process(),
    // on the audio thread but before processBlock, so they are posted like any
    // other thread's values, while the editor's thread posts its own.
    clearDataFolder();
    Vst3WrapperHost host;
    auto& p = host.processor();
    host.process({});

    std::vector<Vst3WrapperHost::Changes> changes(8);
    for (size_t b = 0; b < changes.size(); ++b)
        for (int i = 0; i < numParameters; ++i)
            changes[b].emplace_back(host.parameterId(i), (double) ((b * 13 + (size_t) i * 5) % 128) / 127.0);

    std::atomic<bool> stop { false };
    std::thread editor([&] {
        // The editor's writes as they reach the queue (its host notification is the framework's own road).
        for (int step = 0; !stop.load(); ++step)
        {
            for (int i = 0; i < numParameters; ++i)
                p.parameters[i]->setValue((float) ((step + i * 7) % 128) / 127.0f);
            std::this_thread::yield();
        }
    });

    auto& counters = audioThreadCounters();
    const long waitsBefore = counters.lockWaits.load();
    for (int block = 0; block < 400; ++block)
    {
        AudioThreadScope audioThread;
        host.process(changes[(size_t) block % changes.size()]);
    }
    stop = true;
    editor.join();
    EXPECT_EQ(counters.lockWaits.load() - waitsBefore, 0);
    // Allocations are not checked here: JUCE's VST3 client itself makes two in
    // every process() call, outside the processor.
}

TEST(RealtimeSafety, TheHooksCatchAnAllocationAndAContendedLock)
{
    auto& counters = audioThreadCounters();
    const long allocationsBefore = counters.allocations.load(), waitsBefore = counters.lockWaits.load();

    std::mutex m;
    std::atomic<bool> held { false }, release { false };
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(m);
        held = true;
        while (!release.load())
            std::this_thread::yield();
    });
    while (!held.load())
        std::this_thread::yield();
    // Released only once the lock below has found the mutex taken and counted
    // the wait, however long this thread takes to get there.
    // (Bounded, so that hooks that count nothing fail the test instead of hanging it.)
    std::thread releaser([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (counters.lockWaits.load() == waitsBefore && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        release = true;
    });
    {
        AudioThreadScope audioThread;
        auto* leak = new std::vector<int>(10);
        delete leak;
        std::lock_guard<std::mutex> lock(m);
    }
    holder.join();
    releaser.join();
    EXPECT_GE(counters.allocations.load() - allocationsBefore, 2);
    EXPECT_EQ(counters.lockWaits.load() - waitsBefore, 1);
}
