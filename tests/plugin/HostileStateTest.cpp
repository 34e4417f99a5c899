// Hostile host states through the built deliverables: whatever a project file
// holds, restoring it returns, and a refused state changes nothing.
#include "HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
