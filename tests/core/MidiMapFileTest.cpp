// "MidiMap.xml" and user map files, including files that are not map files.
#include "TestSupport.h"

using namespace zvtest;

namespace
{
// Replaces any existing file of that name in the temporary folder with exactly these bytes.
juce::File writeTemp(const juce::String& name, const void* data, size_t size)
{
    auto f = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    f.replaceWithData(data, size);
    return f;
}

juce::File writeTemp(const juce::String& name, const juce::String& text)
{
    // Writes the UTF-8 bytes without a terminator.
    return writeTemp(name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Each parameter's mapping in index order, so two whole maps compare with one ==.
std::vector<MidiCcMapping> snapshot(ZorvanVeltraneAudioProcessor& p)
{
    std::vector<MidiCcMapping> out;
    for (int i = 0; i < numParameters; ++i)
        out.push_back(p.midiMap.get(i));
    return out;
}
} // namespace

TEST(MidiMapFile, SavesSixtyEightEntriesInTableOrderAndReadsThemBack)
{
    auto p = makeProcessor();
    p->midiMap.set(5, { 22, 4, 10, 90 });
    // Extreme values at the last index must come back unchanged from the file.
    p->midiMap.set(67, { 2147483647, -5, -1, 300 });
    // A file name with a space and a non-ASCII letter checks that such paths save and load.
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zv map ü.xml");
    EXPECT_TRUE(p->saveMidiMap(file.getFullPathName()));

    // Read with JUCE's own parser to check the format: root MIDIMAP, one child per parameter in
    // table order, each child carrying its ID, its name as text and its CC.
    auto xml = juce::XmlDocument::parse(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("MIDIMAP"));
    ASSERT_EQ(xml->getNumChildElements(), numParameters);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("ID"), "flt_atk");
    EXPECT_EQ(xml->getChildElement(0)->getAllSubText(), "Brass Filter Attack");
    EXPECT_EQ(xml->getChildElement(16)->getStringAttribute("CC"), "1");

    const auto saved = snapshot(*p);
    // Resetting first means only the file can restore the two changed entries.
    p->midiMap.setDefaults();
    EXPECT_TRUE(p->loadMidiMap(file.getFullPathName()));
    EXPECT_EQ(snapshot(*p), saved);
    file.deleteFile();
}

TEST(MidiMapFile, ASaveThatWritesNothingSaysSo)
{
    auto p = makeProcessor();
    const auto temp = juce::File(p->dataFolderPath).getChildFile("map-saves");
    ASSERT_TRUE(temp.createDirectory());
    temp.getChildFile("blocker").replaceWithText("a file where a folder should be");
    // Fails when a file sits where the parent folder should be, for a relative path and for an
    // empty path.
    EXPECT_FALSE(p->saveMidiMap(temp.getChildFile("blocker/MidiMap.xml").getFullPathName()));
    EXPECT_FALSE(p->saveMidiMap("relative/MidiMap.xml"));
    EXPECT_FALSE(p->saveMidiMap({}));

    // A folder in place of the file: refused, and the folder is left as it was.
    const auto folder = temp.getChildFile("map-folder");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("inside.txt").replaceWithText("kept"));
    EXPECT_FALSE(p->saveMidiMap(folder.getFullPathName()));
    EXPECT_EQ(folder.getChildFile("inside.txt").loadFileAsString(), "kept");

    EXPECT_TRUE(p->saveMidiMap(temp.getChildFile("MidiMap.xml").getFullPathName()));
    // Saving identical content a second time must still report success.
    EXPECT_TRUE(p->saveMidiMap(temp.getChildFile("MidiMap.xml").getFullPathName())); // the same content again
}

TEST(MidiMapFile, ReadsPartialEntriesAndSkipsUnknownIds)
{
    auto p = makeProcessor();
    const auto before = snapshot(*p);
    // The lower-case root is accepted. The unknown ID and the OTHER element are skipped, even
    // though OTHER names flt_atk.
    const auto f = writeTemp("zv-partial.xml", "<midimap><PARAM ID=\"mod_dep\" CC=\"11\"/>"
                                               "<PARAM ID=\"nope\" CC=\"3\"/><OTHER ID=\"flt_atk\" CC=\"4\"/>"
                                               "<PARAM ID=\"flt_dcy\" CC=\"1\"/><PARAM ID=\"flt_dcy\" CC=\"2\" Max=\"99\"/></midimap>");
    EXPECT_TRUE(p->loadMidiMap(f.getFullPathName()));
    // Missing Channel, Min and Max become 0.
    EXPECT_EQ(p->midiMap.get(16), (MidiCcMapping { 11, 0, 0, 0 }));
    // When an ID appears twice, the later entry replaces the whole mapping, so CC 2 with Max 99
    // wins.
    EXPECT_EQ(p->midiMap.get(1), (MidiCcMapping { 2, 0, 0, 99 }));
    EXPECT_EQ(p->midiMap.get(0), before[0]);
    EXPECT_EQ(p->midiMap.get(19), before[19]);
}

TEST(MidiMapFile, RefusesFilesThatAreNotMapsAndKeepsTheMap)
{
    auto p = makeProcessor();
    // A non-default entry means a refused load that reset the map would show up in the comparison.
    p->midiMap.set(3, { 9, 9, 9, 9 });
    const auto before = snapshot(*p);

    std::vector<uint8_t> garbage(5000);
    // A fixed seed makes the garbage bytes the same on every run.
    juce::Random rng(1234);
    for (auto& b : garbage)
        b = (uint8_t) rng.nextInt(256);

    const juce::File files[] = {
        writeTemp("zv-preset.xml", "<PRESET><PARAM ID=\"mod_dep\" CC=\"11\"/></PRESET>"),
        writeTemp("zv-notxml.xml", "this is not XML at all"),
        writeTemp("zv-truncated.xml", "<MIDIMAP><PARAM ID=\"mod_dep\" CC=\"1"),
        writeTemp("zv-empty.xml", ""),
        writeTemp("zv-garbage.xml", garbage.data(), garbage.size()),
    };
    for (const auto& f : files)
    {
        EXPECT_FALSE(p->loadMidiMap(f.getFullPathName())) << f.getFileName();
        EXPECT_EQ(snapshot(*p), before) << f.getFileName();
    }
    EXPECT_FALSE(p->loadMidiMap(""));
    EXPECT_FALSE(p->loadMidiMap("/nonexistent/folder/MidiMap.xml"));
    EXPECT_FALSE(p->loadMidiMap("relative/MidiMap.xml"));
    EXPECT_EQ(snapshot(*p), before);
}

TEST(MidiMapFile, HugeAndNegativeNumbersAreStoredAndHandledSafely)
{
    auto p = makeProcessor();
    const auto f = writeTemp("zv-huge.xml", "<MIDIMAP><PARAM ID=\"mod_dep\" CC=\"99999999999\" Channel=\"-40\" "
                                            "Min=\"-2147483648\" Max=\"2147483647\"/>"
                                            "<PARAM ID=\"com_mst\" CC=\"7\" Channel=\"-2147483648\" Min=\"2147483647\" Max=\"-2147483648\"/></MIDIMAP>");
    ASSERT_TRUE(p->loadMidiMap(f.getFullPathName()));
    // The out-of-range CC is stored as the largest int. Channel, Min and Max keep their extreme
    // values.
    EXPECT_EQ(p->midiMap.get(16), (MidiCcMapping { 2147483647, -40, -2147483647 - 1, 2147483647 }));

    // Controllers and echoes with these entries neither crash nor produce bytes above 0x7F.
    juce::MidiBuffer in;
    // Three controller-7 messages reach com_mst through its extreme mapping, and parameter 16 is
    // moved as well.
    for (int v : { 0, 64, 127 })
        in.addEvent(juce::MidiMessage::controllerEvent(1, 7, v), 0);
    p->parameters[16]->setValue(0.5f);
    const auto out = toVector(renderBlock(*p, 16, in));
    for (const auto& e : out)
    {
        ASSERT_EQ(e.bytes.size(), 3u);
        EXPECT_EQ(e.bytes[0] & 0xF0, 0xB0);
        EXPECT_LT(e.bytes[1], 0x80);
        EXPECT_LT(e.bytes[2], 0x80);
    }
}

TEST(MidiMapFile, TheDefaultMapIsWrittenAtDestructionAndReadAtCreation)
{
    // Clearing first means the only MidiMap.xml can come from the processor below.
    clearDataFolder();
    {
        auto p = makeProcessor();
        p->midiMap.set(2, { 33, 2, 5, 120 });
    }
    EXPECT_TRUE(dataFolder().getChildFile("MidiMap.xml").existsAsFile());
    // Constructed directly, so the only source of the changed entry is the MidiMap.xml read at
    // creation.
    auto p = std::make_unique<ZorvanVeltraneAudioProcessor>();
    EXPECT_EQ(p->midiMap.get(2), (MidiCcMapping { 33, 2, 5, 120 }));
}
