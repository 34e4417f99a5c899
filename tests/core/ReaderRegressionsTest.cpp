// Every input kept in tests/fuzz/regressions/<reader> (what a fuzz run once
// found, and the hostile inputs that hung or crashed the readers) goes through
// its reader with the fuzz targets' own checks, on every run of the suite.
#include "ProgramTestSupport.h"

#include "ReaderHarness.h"

using namespace zvtest;

namespace
{
juce::File regressionsFolder() { return juce::File(ZV_SOURCE_DIR).getChildFile("tests/fuzz/regressions"); }

void complainToTest(const char* what) { ADD_FAILURE() << what; }
} // namespace

TEST(ReaderRegressions, EveryKeptInputAndEveryRealFileIsReadWithinTheRules)
{
    zvharness::setComplaint(complainToTest);
    auto p = makeProcessor();
    int inputs = 0;
    for (auto reader : { zvharness::Reader::bankFile, zvharness::Reader::programFile, zvharness::Reader::hostState,
                         zvharness::Reader::settingsFile, zvharness::Reader::mapFile })
    {
        SCOPED_TRACE(zvharness::nameOf(reader));
        for (const auto& seed : zvharness::seedsFor(reader, *p))
        {
            zvharness::read(reader, *p, static_cast<const uint8_t*>(seed.getData()), seed.getSize());
            ++inputs;
        }
        for (const auto& file : regressionsFolder().getChildFile(zvharness::nameOf(reader))
                                    .findChildFiles(juce::File::findFiles, false))
        {
            SCOPED_TRACE(file.getFileName());
            juce::MemoryBlock bytes;
            ASSERT_TRUE(file.loadFileAsData(bytes));
            zvharness::read(reader, *p, static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 10);
}
