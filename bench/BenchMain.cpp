// Entry point of the bench binaries: `--frames CASE N` renders one named case for
// callgrind (see FrameCases.h), anything else runs the Google Benchmark cases.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "FrameCases.h"

#ifdef ZV_BENCH_PROCESSOR
#include <juce_events/juce_events.h>
#include <unistd.h>
#endif

std::vector<zvbench::FrameCase>& zvbench::frameCases()
{
    static std::vector<FrameCase> cases;
    return cases;
}

__attribute__((noinline)) void zvMeasuredFrames(const std::function<void(int)>& render, int frames)
{
    render(frames);
}

int main(int argc, char** argv)
{
#ifdef ZV_BENCH_PROCESSOR
    // The processor reads and writes its data folder under HOME: give it a fresh
    // temporary one, so a developer's files are never touched.
    std::string home = "/tmp/zv-bench-XXXXXX";
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);
    juce::ScopedJuceInitialiser_GUI juce;
    struct RemoveHome
    {
        std::string path;
        ~RemoveHome() { juce::File(path).deleteRecursively(); }
    } removeHome { home };
#endif
    if (argc >= 3 && std::strcmp(argv[1], "--frames") == 0)
    {
        const std::string name = argv[2];
        for (const auto& c : zvbench::frameCases())
        {
            if (name == "list")
            {
                std::printf("%s\n", c.name);
                continue;
            }
            if (name != c.name)
                continue;
            const int frames = argc >= 4 ? std::atoi(argv[3]) : 44100;
            const auto render = c.prepare();
            zvMeasuredFrames(render, frames);
            return 0;
        }
        if (name == "list")
            return 0;
        std::fprintf(stderr, "unknown case %s\n", name.c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
