// Hostile host states through the built deliverables: whatever a project file
// holds, restoring it returns, and a refused state changes nothing.
#include "HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "ZorvanVeltraneAudioProcessor.h"

using namespace zvhost;

namespace
{
/** The plug-in's own block: "VC2!", the length and a PRESET document selecting program 3. */
juce::MemoryBlock presetBlock()
{
    juce::XmlElement root("PRESET");
    auto* program = root.createNewChildElement("PROGRAM");
    program->setAttribute("NAME", "Restored");
    program->setAttribute("NUMBER", 3);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

/** The trailer JUCE's VST3 client appends: a zero, private data, its declared size, the identifier. */
juce::MemoryBlock withTrailer(juce::MemoryBlock block, const juce::MemoryBlock& privateData, uint64_t declaredSize)
{
    juce::MemoryOutputStream out;
    out.write(block.getData(), block.getSize());
    out.writeInt64(0);
    out.write(privateData.getData(), privateData.getSize());
    out.writeInt64((juce::int64) declaredSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

/** A state as JUCE's VST3 host stores it: the component's bytes in base64 inside "VST3PluginState". */
void writeVst3HostState(const std::string& path, const juce::MemoryBlock& componentState)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(componentState.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);
    juce::File(path).replaceWithData(blob.getData(), blob.getSize());
}
} // namespace

TEST(HostileVst3State, TrailerWithAnImpossibleSizeIsIgnoredAndThePluginsBlockStillRestores)
{
    const auto block = presetBlock();
    // Private data whose counts would make JUCE's ValueTree reader allocate without bound.
    juce::MemoryBlock hugeCounts;
    {
        juce::MemoryOutputStream out(hugeCounts, false);
        out << "JUCEPrivateData";
        out.writeByte(0);
        out.writeCompressedInt(0);
        out.writeCompressedInt(0x7ffffff0); // children
    }
    const struct { const char* label; juce::MemoryBlock state; } cases[] = {
        { "huge size", withTrailer(block, {}, 0xffffffff00000000ull) },
        { "size one past the block", withTrailer(block, {}, (uint64_t) block.getSize() + 9) },
        { "size of all ones", withTrailer(block, {}, ~0ull) },
        { "private data with huge counts", withTrailer(block, hugeCounts, hugeCounts.getSize()) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempDir home;
        const std::string stateFile = home.path + "/state.bin";
        writeVst3HostState(stateFile, c.state);
        const auto run = runHost(home.path, "render '" ZV_VST3_PATH "' '" + home.path + "/out.wav' --seconds 0.05"
                                                " --state-in '" + stateFile + "'");
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.withPrefix("current-program ").size(), 1u);
        EXPECT_EQ(run.withPrefix("current-program ")[0].substr(0, 2), "3 ");
    }
}

TEST(HostileVst3State, EveryKeptComponentStateRestoresWithoutHarm)
{
    // What the VST3 fuzz target once found (tests/fuzz/regressions/vst3_state),
    // through the built bundle as a host hands it over.
    const auto kept = juce::File(ZV_FUZZ_REGRESSIONS_DIR).getChildFile("vst3_state").findChildFiles(juce::File::findFiles, false);
    ASSERT_FALSE(kept.isEmpty());
    for (const auto& file : kept)
    {
        SCOPED_TRACE(file.getFileName());
        juce::MemoryBlock component;
        ASSERT_TRUE(file.loadFileAsData(component));
        TempDir home;
        const std::string stateFile = home.path + "/state.bin";
        writeVst3HostState(stateFile, component);
        const auto run = runHost(home.path, "render '" ZV_VST3_PATH "' '" + home.path + "/out.wav' --seconds 0.05"
                                                " --state-in '" + stateFile + "'");
        ASSERT_EQ(run.exitCode, 0);
        for (const auto& line : run.withPrefix("value "))
        {
            const float v = std::stof(line.substr(line.find(' ') + 1));
            EXPECT_GE(v, 0.0f) << line;
            EXPECT_LE(v, 1.0f) << line;
        }
    }
}

class HostileBankValues : public testing::TestWithParam<Format>
{
};

TEST_P(HostileBankValues, AProgramValueOutOfRangeReachesTheHostWithinZeroToOne)
{
    // Program 0 of the user's bank holds com_mst 1000 and flt_atk -5.
    auto record = ZorvanVeltraneAudioProcessor::makeInitProgram(0);
    record.slots[findParameterIndex("com_mst")].value = 1000;
    record.slots[findParameterIndex("flt_atk")].value = -5;
    juce::MemoryBlock bank;
    for (int n = 0; n < numPrograms; ++n)
    {
        const auto r = n == 0 ? record : ZorvanVeltraneAudioProcessor::makeInitProgram(n);
        bank.append(&r, sizeof r);
    }
    TempDir home;
    const auto folder = juce::File(home.path).getChildFile(".config/Zorvan/ZorvanVeltrane");
    folder.createDirectory();
    folder.getChildFile("Veltrane_DefaultBank.ZorvanBank").replaceWithData(bank.getData(), bank.getSize());

    const auto run = runHost(home.path, "render '" + std::string(GetParam().path) + "' '" + home.path + "/out.wav' --seconds 0.05");
    ASSERT_EQ(run.exitCode, 0);
    const auto values = run.withPrefix("value ");
    ASSERT_GE(values.size(), 68u);
    for (const auto& line : values)
    {
        const float v = std::stof(line.substr(line.find(' ') + 1));
        EXPECT_GE(v, 0.0f) << line;
        EXPECT_LE(v, 1.0f) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, HostileBankValues, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.label); });
