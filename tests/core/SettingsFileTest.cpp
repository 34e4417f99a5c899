// The five global settings and "Settings.xml".
#include "ProgramTestSupport.h"

#include <cstdlib>
#include <limits>

using namespace zvtest;

namespace
{
// Each test starts and ends with an emptied data folder, so no settings file or kept copy from one
// test is seen by the next.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

// Writes the text's raw UTF-8 bytes with no terminating zero, so a test sets the file's exact
// bytes, invalid UTF-8 included.
void writeSettings(const juce::String& text) { writeBytes(settingsFile(), juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8())); }

// Reads the settings in index order, so one comparison checks all five at once.
std::vector<int> settingsOf(Processor& p)
{
    std::vector<int> v;
    for (int i = 0; i < numGlobalSettings; ++i)
        v.push_back(p.globalSettings[i].load());
    return v;
}

// In index order: tooltips 1, window size 2, OpenGL 1, MIDI channel 0, receive program 0, the same
// order and values as the expected file below.
const std::vector<int> defaults { 1, 2, 1, 0, 0 };
} // namespace

TEST_F(SettingsFile, WithoutAFileTheDefaultsHoldAndTheFileIsWrittenAtTheEnd)
{
    auto p = makeProcessor();
    EXPECT_EQ(settingsOf(*p), defaults);
    // Destroying the processor is what writes the file checked next.
    p.reset();

    // Exact bytes: CRLF line ends, a blank line after the declaration, and each element's display
    // name as its text.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<ALLSETTINGS>\r\n"
        "  <SETTING ID=\"glb_stt\" Value=\"1\">Show Tool Tips</SETTING>\r\n"
        "  <SETTING ID=\"glb_wsz\" Value=\"2\">Window Size</SETTING>\r\n"
        "  <SETTING ID=\"glb_ogl\" Value=\"1\">Use OpenGL</SETTING>\r\n"
        "  <SETTING ID=\"glb_mch\" Value=\"0\">MIDI Channel</SETTING>\r\n"
        "  <SETTING ID=\"glb_rpc\" Value=\"0\">Receive MIDI Program</SETTING>\r\n"
        "</ALLSETTINGS>\r\n";
    EXPECT_EQ(settingsFile().loadFileAsString(), expected);
}

TEST_F(SettingsFile, ValuesSurviveTheNextInstance)
{
    auto p = makeProcessor();
    p->globalSettings[settingWindowSize] = 4;
    p->globalSettings[settingMidiChannel] = 16;
    p->globalSettings[settingShowTooltips] = 0;
    p.reset();

    auto q = openProcessor();
    EXPECT_EQ(settingsOf(*q), (std::vector<int> { 0, 4, 1, 16, 0 }));
}

TEST_F(SettingsFile, ValuesAreReadAsDecimalIntegersAndStoredAsRead)
{
    struct Case { const char* attribute; int expected; };
    // Leading digits are read and the rest dropped ("12x" gives 12), text without digits or a
    // missing attribute gives 0, leading spaces and a sign are accepted, and a value past 32 bits
    // is clamped to the int32 limit.
    const Case cases[] = {
        { "Value=\"5\"", 5 },
        { "Value=\"12x\"", 12 },
        { "Value=\"abc\"", 0 },
        { "", 0 },
        { "Value=\"  -3\"", -3 },
        { "Value=\"+7\"", 7 },
        { "Value=\"99\"", 99 },
        { "Value=\"99999999999\"", std::numeric_limits<int32_t>::max() },
        { "Value=\"-99999999999\"", std::numeric_limits<int32_t>::min() },
        { "value=\"5\"", 0 }, // attribute names are exact
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        clearDataFolder();
        writeSettings(juce::String("<ALLSETTINGS><SETTING ID=\"glb_mch\" ") + c.attribute + "/></ALLSETTINGS>");
        auto p = openProcessor();
        EXPECT_EQ(p->globalSettings[settingMidiChannel].load(), c.expected);
        // Only the MIDI channel may differ from the defaults; one element touches only the setting
        // with its ID.
        auto expectedAll = defaults;
        expectedAll[settingMidiChannel] = c.expected;
        EXPECT_EQ(settingsOf(*p), expectedAll);
    }
}

TEST_F(SettingsFile, ElementsAreMatchedByTheirExactIdAndTagsIgnoringCase)
{
    struct Case { const char* what; const char* text; std::vector<int> expected; };
    // IDs are compared case-sensitively but tag names are not; a later duplicate overwrites an
    // earlier one; and a wrong root, broken, empty or non-UTF-8 text leaves every default.
    const Case cases[] = {
        { "an id in capitals is ignored", "<ALLSETTINGS><SETTING ID=\"GLB_MCH\" Value=\"5\"/></ALLSETTINGS>", defaults },
        { "a lower-case root is accepted", "<allsettings><setting ID=\"glb_mch\" Value=\"5\"/></allsettings>", { 1, 2, 1, 5, 0 } },
        { "only the window size", "<ALLSETTINGS><SETTING ID=\"glb_wsz\" Value=\"0\"/></ALLSETTINGS>", { 1, 0, 1, 0, 0 } },
        { "a later element wins", "<ALLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\"/><SETTING ID=\"glb_rpc\" Value=\"0\"/><SETTING ID=\"glb_stt\" Value=\"0\"/></ALLSETTINGS>", { 0, 2, 1, 0, 0 } },
        { "other elements are skipped", "<ALLSETTINGS><OTHER ID=\"glb_mch\" Value=\"5\"/><SETTING Value=\"3\"/></ALLSETTINGS>", defaults },
        { "another root", "<MIDIMAP><SETTING ID=\"glb_mch\" Value=\"5\"/></MIDIMAP>", defaults },
        { "not XML", "glb_mch=5", defaults },
        { "cut off", "<ALLSETTINGS><SETTING ID=\"glb_mch\" Val", defaults },
        { "empty", "", defaults },
        { "not UTF-8", "<ALLSETTINGS><SETTING ID=\"glb_\xff\xfe\" Value=\"5\"/></ALLSETTINGS>", defaults },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearDataFolder();
        writeSettings(c.text);
        auto p = openProcessor();
        EXPECT_EQ(settingsOf(*p), c.expected);
    }
}

TEST_F(SettingsFile, AWindowSizeOutsideTheFiveSizesIsKeptButLimitedWhereUsed)
{
    // Pairs of stored text and the index getWindowSizeIndex returns: 9 gives 4 and -2 gives 0, so
    // the index is clamped to 0..4 while the raw value is kept.
    for (const auto& c : { std::make_pair("9", 4), std::make_pair("-2", 0), std::make_pair("3", 3) })
    {
        SCOPED_TRACE(c.first);
        clearDataFolder();
        writeSettings(juce::String("<ALLSETTINGS><SETTING ID=\"glb_wsz\" Value=\"") + c.first + "\"/></ALLSETTINGS>");
        auto p = openProcessor();
        EXPECT_EQ(p->globalSettings[settingWindowSize].load(), juce::String(c.first).getIntValue());
        EXPECT_EQ(p->getWindowSizeIndex(), c.second);
    }
}

TEST_F(SettingsFile, AReadOnlySettingsFileIsLeftWholeWhenTheValuesCannotBeWritten)
{
    const juce::String text = "<ALLSETTINGS><SETTING ID=\"glb_mch\" Value=\"3\"/></ALLSETTINGS>";
    writeSettings(text);
    // Asserted, since on a system where the flag cannot be set the check below would prove
    // nothing.
    ASSERT_TRUE(settingsFile().setReadOnly(true));
    auto p = openProcessor();
    p->globalSettings[settingMidiChannel] = 9;
    // The close tries to write channel 9; the file must stay byte for byte as written, not
    // truncated or replaced.
    p.reset();
    EXPECT_EQ(settingsFile().loadFileAsString(), text);
    // Made writable again before TearDown empties the folder.
    settingsFile().setReadOnly(false);
}

TEST_F(SettingsFile, ADataFolderWithNonAsciiCharactersIsReadAndWritten)
{
    // The data folder follows HOME, so it is swapped here and restored after the block.
    const juce::String oldHome = std::getenv("HOME");
    // The folder name is given as UTF-8 bytes (ö and €), so the path is non-ASCII whatever the
    // source file's encoding.
    const auto home = juce::File(oldHome).getChildFile(juce::String::fromUTF8("h\xc3\xb6me \xe2\x82\xac"));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        auto p = makeProcessor();
        EXPECT_TRUE(p->dataFolderPath.contains(juce::String::fromUTF8("\xc3\xb6")));
        p->globalSettings[settingWindowSize] = 3;
        p.reset();
        auto q = openProcessor();
        EXPECT_EQ(q->globalSettings[settingWindowSize].load(), 3);
        // dataFolderPath ends in a separator, since the file name is appended directly.
        EXPECT_TRUE(juce::File(q->dataFolderPath + "Settings.xml").existsAsFile());
    }
    // HOME is restored before the folder is deleted, so later tests use the usual data folder.
    setenv("HOME", oldHome.toRawUTF8(), 1);
    home.deleteRecursively();
}
