// One libFuzzer target: the reader named by ZV_FUZZ_READER (see CMakeLists.txt),
// fed one input at a time through one processor in a data folder of its own.
// With ZV_FUZZ_SEED_DIR set, the reader's real files are written there first
// as seeds (tools/run-fuzz.sh does this).
#include "FuzzHome.h"
#include "ReaderHarness.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
ZorvanVeltraneAudioProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zvfuzz::useTemporaryHome();

    // Both live until the process ends and are never destroyed: JUCE's
    // shutdown list is a static that may be gone before any static of ours.
    new juce::ScopedJuceInitialiser_GUI();
    processor = new ZorvanVeltraneAudioProcessor();
    processor->prepareToPlay(44100.0, 512);

    if (const char* dir = std::getenv("ZV_FUZZ_SEED_DIR"))
    {
        const juce::File folder(juce::String::fromUTF8(dir));
        folder.createDirectory();
        int n = 0;
        for (const auto& seed : zvharness::seedsFor(ZV_FUZZ_READER, *processor))
            folder.getChildFile("seed-" + juce::String(n++)).replaceWithData(seed.getData(), seed.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zvharness::read(ZV_FUZZ_READER, *processor, data, size);
    return 0;
}
