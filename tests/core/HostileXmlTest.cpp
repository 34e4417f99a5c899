// XML from outside the plug-in (host state, "Settings.xml", "MidiMap.xml") that
// once hung or crashed JUCE's parser: each is refused as unreadable by all
// three readers, quickly, and the user's files stay as they were.
#include "ProgramTestSupport.h"

#include "UntrustedXml.h"

using namespace zvtest;

namespace
{
// Fixture that empties the data folder before and after each test, so a settings file written by
// one case cannot be read by the next.
class HostileXml : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

// Copies the string's bytes without its terminator. Because it measures with strlen, an embedded
// NUL would cut the text short, which is why the NUL case is built with withRoot.
juce::MemoryBlock text(const char* s) { return juce::MemoryBlock(s, std::strlen(s)); }

// Writes `open` once, then `depth` unclosed copies of `<inner>`. For example, open "<PRESET>",
// inner "PARAM" and depth 2 give "<PRESET><PARAM><PARAM>".
juce::MemoryBlock nested(const char* open, const char* inner, int depth)
{
    juce::MemoryOutputStream out;
    out << open;
    for (int i = 0; i < depth; ++i)
        out << "<" << inner << ">";
    return out.getMemoryBlock(); // never closed: the depth is refused before the end matters
}

// Builds a well-formed document of `depth` nested A elements inside the root, so only the depth
// can make a reader refuse it. Depth 2 gives "<R><A><A></A></A></R>", three levels counting the
// root.
juce::MemoryBlock nestedClosed(const char* root, int depth)
{
    juce::MemoryOutputStream out;
    out << "<" << root << ">";
    for (int i = 0; i < depth; ++i)
        out << "<A>";
    for (int i = 0; i < depth; ++i)
        out << "</A>";
    out << "</" << root << ">";
    return out.getMemoryBlock();
}

juce::MemoryBlock withRoot(const char* root, const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out << "<" << root << ">";
    // Writes the body raw with write() rather than as a string, so NUL bytes in it reach the
    // document intact.
    out.write(body.getData(), body.getSize());
    out << "</" << root << ">";
    return out.getMemoryBlock();
}

/** The framework's binary chunk around any bytes. */
juce::MemoryBlock stateBlock(const juce::MemoryBlock& xml)
{
    // Layout of the chunk: a fixed header int, then the XML byte count, then the bytes, then a
    // trailing zero byte that the count does not include.
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt((int) xml.getSize());
    out.write(xml.getData(), xml.getSize());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// One test input: a label for SCOPED_TRACE, the raw bytes, and whether a reader must accept it.
struct Document
{
    std::string what;
    juce::MemoryBlock bytes;
    bool wellFormed = false; // read as XML says (and never hangs), or else refused
};

/** The documents that hung, overflowed or crashed JUCE 7.0.5's XmlDocument,
    and their neighbours, for a root tag. */
std::vector<Document> hostileDocuments(const char* root, const char* child, int deepNesting)
{
    // The documents are built around the caller's root and child tags, so each reader gets its own
    // root. Each reader also passes its own nesting depth. Entries marked true must be read; every
    // other entry must be refused.
    const std::string r(root), c(child);
    return {
        { "processing instruction inside the root", text(("<" + r + "><?x?>y</" + r + ">").c_str()), true },
        { "processing instruction inside a child", text(("<" + r + "><" + c + " ID=\"a\"><?x?></" + c + "></" + r + ">").c_str()), true },
        { "empty hexadecimal reference, kept as text", text(("<" + r + "><" + c + " ID=\"&#x;\"/></" + r + ">").c_str()), true },
        { "byte 0xFF after the root tag", text(("<" + r + ">\xFF").c_str()) },
        { "byte 0xFF inside an attribute", text(("<" + r + "><" + c + " ID=\"\xFF\"/></" + r + ">").c_str()) },
        { "a lead byte at the very end", text(("<" + r + "><" + c + " ID=\"a\"/></" + r + ">\xF0").c_str()) },
        { "unterminated reference at the end", text(("<" + r + "><" + c + " ID=\"&#x").c_str()) },
        { "reference to a surrogate", text(("<" + r + "><" + c + " ID=\"&#xD800;\"/></" + r + ">").c_str()) },
        { "reference beyond Unicode", text(("<" + r + "><" + c + " ID=\"&#x7FFFFFFF;\"/></" + r + ">").c_str()) },
        { "deep nesting", nested(("<" + r + ">").c_str(), child, deepNesting) },
        { "deep nesting, closed", nestedClosed(root, deepNesting) },
        { "two roots", text(("<" + r + "/><" + r + "/>").c_str()) },
        { "a document type", text(("<!DOCTYPE " + r + " [<!ENTITY e \"x\">]><" + r + "/>").c_str()) },
        { "the same attribute twice", text(("<" + r + "><" + c + " ID=\"a\" ID=\"b\"/></" + r + ">").c_str()) },
        { "a NUL inside", withRoot(root, juce::MemoryBlock("\0x", 2)) },
        { "mismatched end tag", text(("<" + r + "><" + c + "></" + r + "></" + c + ">").c_str()) },
    };
}

// Loads each atomic global setting in index order, so the whole set can be compared with one
// vector.
std::vector<int> settingsOf(Processor& p)
{
    std::vector<int> v;
    for (int i = 0; i < numGlobalSettings; ++i)
        v.push_back(p.globalSettings[i].load());
    return v;
}
} // namespace

TEST_F(HostileXml, TheParserRefusesEveryHostileDocumentAndReadsOrdinaryOnesAsJuceDoes)
{
    for (const auto& c : hostileDocuments("PRESET", "PARAM", 30000))
    {
        SCOPED_TRACE(c.what);
        // The parser must return a root for the well-formed documents and nullptr for all the
        // others.
        const auto root = parseUntrustedXml(c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ(root != nullptr, c.wellFormed);
    }
    // The processing instruction is dropped, leaving the text "y" as the root's single child.
    const char* instruction = "<PRESET><?x?>y</PRESET>";
    const auto withInstruction = parseUntrustedXml(instruction, std::strlen(instruction));
    ASSERT_NE(withInstruction, nullptr);
    EXPECT_EQ(withInstruction->getNumChildElements(), 1);
    EXPECT_TRUE(withInstruction->getFirstChildElement()->isTextElement());
    EXPECT_EQ(withInstruction->getAllSubText(), "y");

    // Exercises a byte-order mark, a declaration, CRLF line ends, a comment, a processing
    // instruction, entity and character references, CDATA and a UTF-8 attribute. All of these must
    // be read the way JUCE reads them.
    const char* ordinary = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a comment -->\r\n"
                           "<MIDIMAP><?pi inside?><PARAM ID=\"mod_dep\" CC=\" 11\" Name=\"a &amp; b &#x263A; &lt;\">"
                           "Text<![CDATA[<raw>]]></PARAM>\r\n  <PARAM ID=\"\xC3\xA9\"/></MIDIMAP>\r\n";
    const auto root = parseUntrustedXml(ordinary, std::strlen(ordinary));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "MIDIMAP");
    // The whitespace-only text between the two PARAM elements is not kept, so the count is exactly
    // 2.
    ASSERT_EQ(root->getNumChildElements(), 2);
    const auto* first = root->getChildElement(0);
    // Leading space in an attribute value is kept, not trimmed.
    EXPECT_EQ(first->getStringAttribute("CC"), " 11");
    EXPECT_EQ(first->getStringAttribute("Name"), juce::String::fromUTF8("a & b \xE2\x98\xBA <"));
    // The CDATA content joins the ordinary text as plain characters.
    EXPECT_EQ(first->getAllSubText(), "Text<raw>");
    EXPECT_EQ(root->getChildElement(1)->getStringAttribute("ID"), juce::String::fromUTF8("\xC3\xA9"));

    // Nesting as deep as the limit is read; one level more is refused.
    const auto atLimit = nestedClosed("R", maxUntrustedXmlDepth - 1);
    // atLimit is the root plus maxUntrustedXmlDepth - 1 A elements, which is exactly the limit.
    // For example, with a limit of 4 it is R plus three A elements. beyond adds one more level.
    const auto beyond = nestedClosed("R", maxUntrustedXmlDepth);
    EXPECT_NE(parseUntrustedXml(atLimit.getData(), atLimit.getSize()), nullptr);
    EXPECT_EQ(parseUntrustedXml(beyond.getData(), beyond.getSize()), nullptr);
}

TEST_F(HostileXml, AHostileStateIsRefusedOrReadAsWrittenAndNeverHangs)
{
    // Program 2's name and every parameter value form the baseline that refused states must leave
    // untouched.
    auto p = makeProcessor();
    p->setCurrentProgram(2);
    const auto name = p->getEditBufferName();
    std::vector<int> before;
    for (int i = 0; i < numParameters; ++i)
        before.push_back(valueOf(*p, i));

    for (const auto& c : hostileDocuments("PRESET", "PARAM", 30000))
    {
        SCOPED_TRACE(c.what);
        // Each case starts from program 2, because a well-formed case switches to program 0.
        p->setCurrentProgram(2);
        // Cleared to 0, so the next check shows this load stored a positive duration of its own.
        p->lastStateLoadMs = 0;
        const auto block = stateBlock(c.bytes);
        p->setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_GT(p->lastStateLoadMs.load(), 0);
        if (c.wellFormed)
        {
            // A "PRESET" naming no program and no known parameter: program 0, no name, every default.
            EXPECT_EQ(p->getCurrentProgram(), 0);
            EXPECT_EQ(p->getEditBufferName(), "");
            for (int i = 0; i < numParameters; ++i)
                ASSERT_EQ(valueOf(*p, i), parameterTable[i].defaultValue) << i;
            // Goes through program 1 back to program 2, leaving the processor on program 2's
            // values for the next case.
            p->setCurrentProgram(1);
            p->lastStateLoadMs = 0;
            p->setCurrentProgram(2);
            continue;
        }
        // A refused state changes nothing: the same program, the same name and every value as
        // before.
        EXPECT_EQ(p->getCurrentProgram(), 2);
        EXPECT_EQ(p->getEditBufferName(), name);
        for (int i = 0; i < numParameters; ++i)
            ASSERT_EQ(valueOf(*p, i), before[(size_t) i]) << i;
    }
}

TEST_F(HostileXml, AHostileSettingsFileGivesTheDefaults)
{
    // A far deeper nesting than in the state test, since a settings file is read at creation from
    // disk.
    for (const auto& c : hostileDocuments("ALLSETTINGS", "SETTING", 200000))
    {
        SCOPED_TRACE(c.what);
        // Clearing per case makes the hostile file the only settings file the new processor can
        // read.
        clearDataFolder();
        writeBytes(settingsFile(), c.bytes);
        auto p = openProcessor();
        // The expected vector is the default of each of the five settings in index order. A
        // refused file and a well-formed one with no known setting must both produce it.
        EXPECT_EQ(settingsOf(*p), (std::vector<int> { 1, 2, 1, 0, 0 }));
    }
}

TEST_F(HostileXml, AHostileMapFileIsRefusedOrReadAsWrittenAndTheMapStays)
{
    // One processor serves every case, so a case that changed the map would also fail all later
    // checks.
    auto p = makeProcessor();
    const auto path = userFolder().getChildFile("hostile.xml");
    for (const auto& c : hostileDocuments("MIDIMAP", "PARAM", 200000))
    {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        EXPECT_EQ(p->loadMidiMap(path.getFullPathName()), c.wellFormed); // no known id: nothing changes
        for (int i = 0; i < numParameters; ++i)
            ASSERT_TRUE(p->midiMap.get(i) == MidiMap::defaultFor(i)) << i;
    }
}
