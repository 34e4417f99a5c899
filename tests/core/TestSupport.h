#pragma once
// Shared helpers for processor-level tests.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ZorvanVeltraneAudioProcessor.h"

#include <memory>
#include <vector>

namespace zvtest
{
/** The plug-in's data folder for the current HOME. */
inline juce::File dataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("Zorvan/ZorvanVeltrane");
}

/** Empties the data folder so a test starts like a first start. */
inline void clearDataFolder() { dataFolder().deleteRecursively(); }

/** Renders one block; returns the MIDI the plug-in sent. */
inline juce::MidiBuffer renderBlock(ZorvanVeltraneAudioProcessor& p, juce::AudioBuffer<float>& audio,
                                    juce::MidiBuffer midiIn = {})
{
    p.processBlock(audio, midiIn);
    return midiIn;
}

inline juce::MidiBuffer renderBlock(ZorvanVeltraneAudioProcessor& p, int numSamples = 64, juce::MidiBuffer midiIn = {})
{
    juce::AudioBuffer<float> audio(2, numSamples);
    audio.clear();
    return renderBlock(p, audio, std::move(midiIn));
}

struct MidiBytes
{
    int position;
    std::vector<uint8_t> bytes;
    bool operator==(const MidiBytes& o) const { return position == o.position && bytes == o.bytes; }
};

inline std::vector<MidiBytes> toVector(const juce::MidiBuffer& buffer)
{
    std::vector<MidiBytes> out;
    for (const auto m : buffer)
        out.push_back({ m.samplePosition, std::vector<uint8_t>(m.data, m.data + m.numBytes) });
    return out;
}

/** A processor made in a fresh data folder (a first start), with its first
    block rendered so that the program applied by the constructor has reached
    the units and its echoes are gone. */
inline std::unique_ptr<ZorvanVeltraneAudioProcessor> makeProcessor(bool renderFirstBlock = true)
{
    clearDataFolder();
    auto p = std::make_unique<ZorvanVeltraneAudioProcessor>();
    p->prepareToPlay(44100.0, 512);
    if (renderFirstBlock)
        renderBlock(*p);
    return p;
}
} // namespace zvtest
