// Test runner for processor-level tests: every run gets its own HOME, so the
// plug-in's data folder (~/.config/Zorvan/ZorvanVeltrane on Linux) is a fresh
// temporary folder and a developer's real files are never touched. Started by
// a test as another process ("--zv-child"), it keeps the parent's HOME and
// runs that child mode instead (ChildProcesses.h).
#include "ChildProcesses.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const int child = zvtest::runChildMode(argc, argv); child >= 0)
        return child;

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
