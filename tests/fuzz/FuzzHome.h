#pragma once
// The fuzz targets' data folder: HOME points at a fresh temporary folder, never
// the user's, removed when the process ends.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zvfuzz
{
inline void useTemporaryHome()
{
    static std::string home = "/tmp/zv-fuzz-XXXXXX"; // made before the exit handler, so it outlives it
    if (mkdtemp(home.data()) == nullptr)
        std::abort();
    setenv("HOME", home.c_str(), 1);
    std::atexit([] { juce::File(home).deleteRecursively(); });
}
} // namespace zvfuzz
