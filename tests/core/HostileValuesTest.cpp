// Values from files that lie outside what a host or the MIDI handler can use:
// the host only ever sees 0..1, an odd setting acts as its default, and a
// damaged program name survives host state round trips unchanged.
#include "ProgramTestSupport.h"

using namespace zvtest;

namespace
{
class HostileValues : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

/** Every value the host would be sent. */
struct HostValues : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float v) override { sent.emplace_back(index, v); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> sent;
};

juce::MemoryBlock stateOf(Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation(m);
    return m;
}
} // namespace

TEST_F(HostileValues, ABankValueOutOfRangeNeverReachesTheHostOutsideZeroToOne)
{
    const int master = indexOf("com_mst");
    writeBytes(bankFile(), bankWith(0, programWith("Loud", { { "com_mst", 1000 }, { "flt_atk", -5 } })));
    auto p = openProcessor();
    HostValues host;
    p->addListener(&host);
    p->setCurrentProgram(1);
    p->setCurrentProgram(0);
    p->parameters[master]->setValueNotifying(3.0f);
    p->removeListener(&host);

    ASSERT_FALSE(host.sent.empty());
    for (const auto& [index, v] : host.sent)
    {
        EXPECT_GE(v, 0.0f) << index;
        EXPECT_LE(v, 1.0f) << index;
    }
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_GE(p->parameters[i]->getValue(), 0.0f) << i;
        EXPECT_LE(p->parameters[i]->getValue(), 1.0f) << i;
    }
    // Inside the plug-in the program's value is kept as the record says.
    p->setCurrentProgram(1);
    p->setCurrentProgram(0);
    EXPECT_FLOAT_EQ(p->parameters[master]->getStoredValue(), 1000.0f / 127.0f);
    EXPECT_FLOAT_EQ(p->parameters[master]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(p->parameters[indexOf("flt_atk")]->getValue(), 0.0f);
}

TEST_F(HostileValues, ADamagedNameRestoresToTheSameState)
{
    const struct { const char* what; int byte; size_t count; } cases[] = {
        { "100 bytes of invalid UTF-8", 0xFF, 100 },
        { "no terminator in the field", 'a', 128 },
        { "control characters, no terminator", 0x1F, 128 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearDataFolder();
        ProgramRecord damaged = programWith("", {});
        std::memset(damaged.name, 0, sizeof damaged.name);
        std::memset(damaged.name, c.byte, c.count);
        writeBytes(bankFile(), bankWith(0, damaged));
        auto p = openProcessor();
        const auto first = stateOf(*p);
        EXPECT_TRUE(p->getEditBufferName().isNotEmpty());
        EXPECT_LE(p->getEditBufferName().getNumBytesAsUTF8(), 127u);

        auto q = openProcessor();
        q->setStateInformation(first.getData(), (int) first.getSize());
        const auto second = stateOf(*q);
        EXPECT_EQ(q->getEditBufferName(), p->getEditBufferName());
        EXPECT_TRUE(second == first);

        q->setStateInformation(second.getData(), (int) second.getSize());
        EXPECT_TRUE(stateOf(*q) == first);
    }
}
