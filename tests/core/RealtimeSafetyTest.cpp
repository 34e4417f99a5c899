// The audio thread never allocates, frees or waits for a lock: every parameter
// is swept by automation on another thread and by mapped MIDI controllers on the
// audio thread while blocks render, including the equaliser bands and the room size.
#include "TestSupport.h"

#include "AudioThreadHooks.h"

#include <atomic>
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
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
