#pragma once
// Shared helpers for processor-level tests.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "SafeFileWriter.h"
#include "ZorvanVeltraneAudioProcessor.h"

#include <functional>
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

/** Maps parameter i to controller i on any channel, so that every control-change
    echo names the parameter it comes from. */
inline void mapEveryParameterToItsOwnController(ZorvanVeltraneAudioProcessor& p)
{
    for (int i = 0; i < numParameters; ++i)
        p.midiMap.set(i, { i, 0, 0, 127 });
}

/** What the processor echoed: the values per parameter in the order they left,
    and how many echoes each block carried. */
struct Echoes
{
    std::vector<std::vector<int>> values = std::vector<std::vector<int>>((size_t) numParameters);
    std::vector<int> perBlock;
    int total() const
    {
        int n = 0;
        for (auto c : perBlock)
            n += c;
        return n;
    }
};

/** Renders blocks until one sends no echo (after mapEveryParameterToItsOwnController). */
inline Echoes collectEchoes(ZorvanVeltraneAudioProcessor& p, int maxBlocks = 64)
{
    Echoes echoes;
    juce::AudioBuffer<float> audio(2, 16);
    for (int block = 0; block < maxBlocks; ++block)
    {
        audio.clear();
        juce::MidiBuffer midi;
        p.processBlock(audio, midi);
        int count = 0;
        for (const auto m : midi)
            if (m.numBytes == 3 && (m.data[0] & 0xF0) == 0xB0 && m.data[1] < numParameters)
            {
                echoes.values[m.data[1]].push_back(m.data[2]);
                ++count;
            }
        if (count == 0)
            break;
        echoes.perBlock.push_back(count);
    }
    return echoes;
}

/** While it lives, `folder` is made by someone else at the very moment the
    plug-in, having found it missing, is about to make it (as another process
    could): `make` runs then, once; by default it makes the folder. */
class FolderMadeMeanwhile
{
public:
    explicit FolderMadeMeanwhile(const juce::File& folder, std::function<void()> make = {})
    {
        state() = { folder, make ? std::move(make) : [folder] { folder.createDirectory(); }, false };
        folderAboutToBeMadeHookForTesting = [](const juce::File& f) {
            if (!state().happened && f == state().folder)
            {
                state().happened = true;
                state().make();
            }
        };
    }
    ~FolderMadeMeanwhile()
    {
        folderAboutToBeMadeHookForTesting = nullptr;
        state() = {};
    }
    /** True once the folder was made at that moment. */
    bool happened() const { return state().happened; }

private:
    struct State
    {
        juce::File folder;
        std::function<void()> make;
        bool happened = false;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    JUCE_DECLARE_NON_COPYABLE(FolderMadeMeanwhile)
};

/** Where another process can make a folder while the plug-in makes the data
    folder: the data folder itself, or only the folder above it (the rest of
    the path is then still the plug-in's to make). */
struct DataFolderMadeMeanwhileCase
{
    const char* what;
    juce::File folder;
};
inline std::vector<DataFolderMadeMeanwhileCase> dataFolderMadeMeanwhileCases()
{
    return { { "the data folder", dataFolder() }, { "a folder above it", dataFolder().getParentDirectory() } };
}

/** Removes the data folder and the folder above it: neither exists any more. */
inline void removeDataFolderAndItsParent() { dataFolder().getParentDirectory().deleteRecursively(); }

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
