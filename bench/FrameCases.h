#pragma once
// Named render cases that bench/callgrind.sh counts instructions for. A bench
// binary started as `<binary> --frames CASE N` renders CASE: its set-up and
// warm-up first, then N output frames inside zvMeasuredFrames, the one function
// callgrind is told to count (--toggle-collect), so instructions / N is the
// cost of one frame with no set-up in it. `<binary> --frames list` lists the
// cases. Without --frames the binary runs its Google Benchmark cases.

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace zvbench
{
/** A case: builds its subject, warms it up and returns the frame renderer. */
struct FrameCase
{
    const char* name;
    std::function<std::function<void(int frames)>()> prepare;
};

std::vector<FrameCase>& frameCases();

inline bool registerFrameCase(const char* name, std::function<std::function<void(int)>()> prepare)
{
    frameCases().push_back({ name, std::move(prepare) });
    return true;
}
} // namespace zvbench

/** Renders `frames` frames through `render`; the only code callgrind counts. */
void zvMeasuredFrames(const std::function<void(int)>& render, int frames);
