// Every thread that reaches the processor, at once: the audio thread renders
// with host MIDI while automation, the editor's notes, map edits, the MIDI copy's
// consumer, rate changes and releaseResources run on other threads. Built and run
// under ThreadSanitizer as well, where any data race fails the run.
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace zvtest;

TEST(ConcurrencyStress, AllThreadsTogetherKeepTheOutputFiniteAndBounded)
{
    auto p = makeProcessor();
    std::atomic<bool> stop { false };
    std::atomic<int> badSamples { 0 }, blocks { 0 };

    std::thread audio([&] {
        std::mt19937 rng(1);
        juce::AudioBuffer<float> buffer(2, 256);
        while (!stop.load())
        {
            juce::MidiBuffer midi;
            const int note = 40 + (int) (rng() % 64);
            midi.addEvent(juce::MidiMessage::noteOn(1 + (int) (rng() % 2), note, (juce::uint8) 100), (int) (rng() % 256));
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (int) (rng() % 64)), (int) (rng() % 256));
            midi.addEvent(juce::MidiMessage::controllerEvent(1, (int) (rng() % 128), (int) (rng() % 128)), 0);
            buffer.clear();
            p->processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                {
                    const float v = buffer.getSample(ch, s);
                    if (!std::isfinite(v) || std::abs(v) > 1.0f)
                        ++badSamples;
                }
            ++blocks;
        }
    });

    std::thread automation([&] {
        std::mt19937 rng(2);
        while (!stop.load())
            p->parameters[rng() % numParameters]->setValue((float) (rng() % 128) / 127.0f);
    });

    std::thread editor([&] {
        std::mt19937 rng(3);
        int count = 0;
        while (!stop.load())
        {
            const int note = 48 + (int) (rng() % 49);
            p->handleMidiMessage(juce::MidiMessage::noteOn(1, note, (juce::uint8) 90));
            p->handleMidiMessage(juce::MidiMessage::noteOff(1, note));
            const int index = (int) (rng() % numParameters);
            auto m = p->midiMap.get(index);
            m.minValue = (int) (rng() % 128);
            p->midiMap.set(index, m);
            p->midiLearnTarget = (rng() % 4 == 0) ? (int) (rng() % numParameters) : -1;
            p->incomingMidiForEditor.popAll([&](const uint8_t*, int, int) { ++count; });
            p->parameters[rng() % numParameters]->setValueNotifying((float) (rng() % 128) / 127.0f);
            (void) p->getLfoValue();
        }
    });

    std::thread host([&] {
        const double rates[] = { 44100.0, 48000.0, 96000.0, 88200.0 };
        int i = 0;
        while (!stop.load())
        {
            p->prepareToPlay(rates[i++ % 4], 256);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            p->releaseResources();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    for (auto* t : { &audio, &automation, &editor, &host })
        t->join();

    EXPECT_GT(blocks.load(), 10);
    EXPECT_EQ(badSamples.load(), 0);
}

TEST(ConcurrencyStress, QueuedValuesFromOtherThreadsArriveInOrderWithNothingLost)
{
    // Two writers post at once, each to its own parameters, with no block
    // rendering meanwhile; the echoes show what reached the units and in what order.
    std::vector<int> indices;
    for (int i = 0; i < numParameters; ++i)
        if (parameterTable[i].maxValue == 127 && i != 67) // 67 rebuilds the reverb on every change
            indices.push_back(i);
    const size_t half = indices.size() / 2;

    const auto postFromTwoThreads = [&](ZorvanVeltraneAudioProcessor& p, int rounds) {
        const auto writer = [&](size_t first, size_t last) {
            for (int round = 0; round < rounds; ++round)
                for (size_t k = first; k < last; ++k)
                    p.parameters[indices[k]]->setValue((float) round / 127.0f);
        };
        std::thread a(writer, 0, half), b(writer, half, indices.size());
        a.join();
        b.join();
    };

    {
        // Within the queue's capacity: every value arrives once, in each writer's order.
        auto p = makeProcessor();
        mapEveryParameterToItsOwnController(*p);
        const int rounds = RealtimeEventQueue::capacity / (int) indices.size();
        postFromTwoThreads(*p, rounds);
        const auto echoes = collectEchoes(*p);
        std::vector<int> expected((size_t) rounds);
        for (int round = 0; round < rounds; ++round)
            expected[(size_t) round] = round;
        for (int i : indices)
            EXPECT_EQ(echoes.values[(size_t) i], expected) << parameterTable[i].id;
    }
    {
        // Far beyond it: values never go back and each parameter ends at its last one.
        auto p = makeProcessor();
        mapEveryParameterToItsOwnController(*p);
        const int rounds = 120;
        postFromTwoThreads(*p, rounds);
        const auto echoes = collectEchoes(*p);
        for (int i : indices)
        {
            const auto& v = echoes.values[(size_t) i];
            ASSERT_FALSE(v.empty()) << parameterTable[i].id;
            EXPECT_TRUE(std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end())
                << parameterTable[i].id;
            EXPECT_EQ(v.back(), rounds - 1) << parameterTable[i].id;
        }
    }
}
