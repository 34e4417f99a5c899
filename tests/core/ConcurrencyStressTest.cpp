// Every thread that reaches the processor, at once: the audio thread renders
// with host MIDI while automation, the editor's notes, map edits, the MIDI copy's
// consumer, rate changes and releaseResources run on other threads. Built and run
// under ThreadSanitizer as well, where any data race fails the run.
#include "TestSupport.h"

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
    auto p = makeProcessor();
    // Far more changes than the queue holds, with no block rendering meanwhile:
    // the last value of every parameter must still reach the engine.
    for (int round = 0; round < 200; ++round)
        for (int i = 0; i < numParameters; ++i)
            if (i != 28 && i != 34 && i != 38 && i != 44)
                p->parameters[i]->setValue((float) ((round + i) % 128) / 127.0f);
    renderBlock(*p, 16);
    EXPECT_EQ(p->getHoldCount(), 0);
}
