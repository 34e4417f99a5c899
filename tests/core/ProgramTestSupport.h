#pragma once
// Helpers for the program, bank, state and settings tests.
#include "TestSupport.h"

#include "ProgramFields.h"
#include "ProgramRecord.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace zvtest
{
using Processor = ZorvanVeltraneAudioProcessor;

inline juce::File bankFile() { return dataFolder().getChildFile("Veltrane_DefaultBank.ZorvanBank"); }
inline juce::File settingsFile() { return dataFolder().getChildFile("Settings.xml"); }

/** A folder of its own for files a test chooses, removed with the data folder. */
inline juce::File userFolder()
{
    auto f = dataFolder().getParentDirectory().getChildFile("user-files");
    f.createDirectory();
    return f;
}

/** The integer value a parameter holds, as programs and the state store it. */
inline int valueOf(Processor& p, int index)
{
    return (int) ((float) p.parameters[index]->maxValue * p.parameters[index]->getValue());
}

inline void setValueOf(Processor& p, int index, int value)
{
    p.parameters[index]->setValue((float) value / (float) p.parameters[index]->maxValue);
}

inline int indexOf(const char* id) { return findParameterIndex(id); }

inline juce::MemoryBlock bytesOf(const void* data, size_t size) { return juce::MemoryBlock(data, size); }
inline juce::MemoryBlock bytesOf(const ProgramRecord& r) { return bytesOf(&r, sizeof r); }

inline juce::MemoryBlock fileBytes(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m;
}

inline void writeBytes(const juce::File& f, const juce::MemoryBlock& m)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData(m.getData(), m.getSize());
}

/** Record `index` of a bank file's bytes. */
inline ProgramRecord recordInBank(const juce::MemoryBlock& bank, int index)
{
    ProgramRecord r;
    std::memcpy(&r, static_cast<const char*>(bank.getData()) + (size_t) index * sizeof r, sizeof r);
    return r;
}

/** An init program with some slots changed. */
inline ProgramRecord programWith(const juce::String& name, std::initializer_list<std::pair<const char*, int>> values)
{
    auto r = Processor::makeInitProgram(0);
    writeProgramName(r, name);
    for (const auto& v : values)
        r.slots[indexOf(v.first)].value = v.second;
    return r;
}

/** 128 init programs with `record` at `slot`, as bank-file bytes. */
inline juce::MemoryBlock bankWith(int slot, const ProgramRecord& record)
{
    juce::MemoryBlock m(bankFileSize);
    for (int n = 0; n < numPrograms; ++n)
    {
        const auto r = n == slot ? record : Processor::makeInitProgram(n);
        std::memcpy(static_cast<char*>(m.getData()) + (size_t) n * sizeof r, &r, sizeof r);
    }
    return m;
}

/** A processor made with whatever the data folder holds now (makeProcessor
    empties it first), with its first block rendered. */
inline std::unique_ptr<Processor> openProcessor()
{
    auto p = std::make_unique<Processor>();
    p->prepareToPlay(44100.0, 512);
    renderBlock(*p);
    return p;
}

inline std::vector<ProgramRecord> factoryBank()
{
    std::vector<ProgramRecord> bank(numPrograms);
    EXPECT_TRUE(Processor::copyFactoryBank(bank.data()));
    return bank;
}
} // namespace zvtest
