// Program operations from every thread at once: MIDI program changes on the
// audio thread, host selections and state saves on a host thread, bank edits and
// bank files on the message thread. No record is ever seen half copied, nothing
// deadlocks, and the parameters end as the last applied program says.
#include "ProgramTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

using namespace zvtest;

namespace
{
/** Program n holds the name "K<n>" and n (limited to each maximum) everywhere. */
ProgramRecord signedProgram(int n)
{
    auto r = Processor::makeInitProgram(n);
    writeProgramName(r, "K" + juce::String(n));
    for (int i = 0; i < numParameters; ++i)
        r.slots[i].value = n % (parameterTable[i].maxValue + 1);
    return r;
}

const std::vector<ProgramRecord>& signedPrograms()
{
    static const std::vector<ProgramRecord> cache = [] {
        std::vector<ProgramRecord> v;
        for (int n = 0; n < numPrograms; ++n)
            v.push_back(signedProgram(n));
        return v;
    }();
    return cache;
}

/** True when the record is one of the signed programs, whole. */
bool isWhole(const ProgramRecord& r)
{
    const auto name = readProgramName(r);
    if (!name.startsWith("K"))
        return false;
    const int n = name.substring(1).getIntValue();
    if (n < 0 || n >= numPrograms)
        return false;
    return std::memcmp(&r, &signedPrograms()[(size_t) n], sizeof r) == 0;
}
} // namespace

TEST(ProgramConcurrency, EveryThreadAtOnceSeesOnlyWholeRecordsAndNeverDeadlocks)
{
    clearDataFolder();
    juce::MemoryBlock bank(bankFileSize);
    for (int n = 0; n < numPrograms; ++n)
        std::memcpy(static_cast<char*>(bank.getData()) + (size_t) n * sizeof(ProgramRecord), &signedPrograms()[(size_t) n],
                    sizeof(ProgramRecord));
    writeBytes(bankFile(), bank);
    auto p = openProcessor();
    ASSERT_EQ(p->getEditBufferName(), "K0");
    p->globalSettings[settingReceiveProgramChange] = 1;
    const auto exportPath = userFolder().getChildFile("stress.ZorvanBank").getFullPathName();

    std::atomic<int> torn { 0 };
    std::atomic<bool> audioDone { false };

    std::thread audio([&] {
        std::mt19937 rng(11);
        juce::AudioBuffer<float> buffer(2, 64);
        for (int block = 0; block < 400; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::programChange(1, (int) (rng() % 128)), 0);
            buffer.clear();
            p->processBlock(buffer, midi);
        }
        audioDone = true;
    });

    std::thread host([&] {
        std::mt19937 rng(12);
        for (int i = 0; i < 400; ++i)
        {
            p->setCurrentProgram((int) (rng() % 128));
            juce::MemoryBlock state;
            p->getStateInformation(state);
            if (!p->getProgramName((int) (rng() % 128)).startsWith("K"))
                ++torn;
        }
    });

    std::thread editor([&] {
        std::mt19937 rng(13);
        for (int i = 0; i < 150; ++i)
        {
            p->swapPrograms((int) (rng() % 128), (int) (rng() % 128));
            if (!isWhole(p->getEditBuffer()) || !isWhole(p->getBankProgram((int) (rng() % 128))))
                ++torn;
            if (i % 30 == 0)
            {
                EXPECT_TRUE(p->saveBankFile(exportPath));
                EXPECT_TRUE(p->loadBankFile(exportPath, false));
            }
        }
    });

    audio.join();
    host.join();
    editor.join();
    EXPECT_TRUE(audioDone.load());
    EXPECT_EQ(torn.load(), 0);

    renderBlock(*p); // a program change still waiting applies now
    const auto edit = p->getEditBuffer();
    ASSERT_TRUE(isWhole(edit));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(*p, i), edit.slots[i].value) << parameterTable[i].id;
    for (int n = 0; n < numPrograms; ++n)
        EXPECT_TRUE(isWhole(p->getBankProgram(n))) << n;
}
