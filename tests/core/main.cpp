// Test runner for processor-level tests: every run gets its own HOME, so the
// plug-in's data folder (~/.config/Zorvan/ZorvanVeltrane on Linux) is a fresh
// temporary folder and a developer's real files are never touched.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string home = "/tmp/zv-core-tests-XXXXXX";
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::File(home).deleteRecursively();
    return result;
}
