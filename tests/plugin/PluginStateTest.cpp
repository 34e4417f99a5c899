// Programs and host state through the built deliverables: a state saved by one
// host process brings back the program number, its name and every value in another.
#include "HostRunner.h"

#include <fstream>
#include <iterator>

using namespace zvhost;

namespace
{
std::vector<std::pair<int, float>> values(const RunResult& r)
{
    std::vector<std::pair<int, float>> out;
    for (const auto& line : r.withPrefix("value "))
    {
        int index = -1;
        float v = 0;
        if (std::sscanf(line.c_str(), "%d %f", &index, &v) == 2)
            out.emplace_back(index, v);
    }
    return out;
}

class PluginState : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P(PluginState, SavedStateRestoresProgramNameAndEveryValueInANewInstance)
{
    TempDir home;
    const std::string plugin = GetParam().path;
    const std::string state = home.path + "/state.bin", wav = home.path + "/out.wav";

    // Program 7, then three edits on top of it.
    const auto saved = runHost(home.path, "render '" + plugin + "' '" + wav + "' --seconds 0.1 --program 7"
                                              " --set 19=0.25196850 --set 3=1 --set 64=0 --state-out '" + state + "'");
    ASSERT_EQ(saved.exitCode, 0);
    ASSERT_EQ(saved.withPrefix("current-program ").size(), 1u);
    EXPECT_EQ(saved.withPrefix("current-program ")[0], "7 Paow Lead");

    std::ifstream in(state, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // The plug-in's own block starts "VC2!" and holds the "PRESET" document; a VST2
    // host keeps it as is, inside an FXB chunk (a VST3 host encodes it in its own state).
    if (std::string(GetParam().label) == "VST2")
    {
        const auto block = bytes.find("VC2!");
        ASSERT_NE(block, std::string::npos);
        EXPECT_NE(bytes.find("<PRESET><PROGRAM NAME=\"Paow Lead\" NUMBER=\"7\"/>", block), std::string::npos);
    }

    // A new process and a fresh data folder: only the state carries the edits.
    TempDir otherHome;
    const auto restored = runHost(otherHome.path, "render '" + plugin + "' '" + otherHome.path + "/out.wav' --seconds 0.1"
                                                      " --state-in '" + state + "'");
    ASSERT_EQ(restored.exitCode, 0);
    EXPECT_EQ(restored.withPrefix("current-program "), saved.withPrefix("current-program "));

    const auto before = values(saved), after = values(restored);
    ASSERT_GE(before.size(), 68u);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < 68; ++i)
        EXPECT_NEAR(after[i].second, before[i].second, 1e-6) << "parameter " << i;
    EXPECT_NEAR(after[19].second, 32.0f / 127.0f, 1e-6);
    EXPECT_NEAR(after[3].second, 1.0f, 1e-6);
}

TEST_P(PluginState, HostProgramSelectionAppliesTheBanksProgram)
{
    TempDir home;
    const std::string plugin = GetParam().path;
    const auto first = runHost(home.path, "render '" + plugin + "' '" + home.path + "/a.wav' --seconds 0.05 --program 1");
    const auto second = runHost(home.path, "render '" + plugin + "' '" + home.path + "/b.wav' --seconds 0.05 --program 41");
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.withPrefix("current-program ")[0], "1 Veltrane Piano");
    EXPECT_EQ(second.withPrefix("current-program ")[0], "41 Big Horns");
    const auto a = values(first), b = values(second);
    ASSERT_GE(a.size(), 68u);
    // "Veltrane Piano": brass on, strings 8' off, master volume 90.
    EXPECT_NEAR(a[4].second, 1.0f, 1e-6);
    EXPECT_NEAR(a[10].second, 0.0f, 1e-6);
    EXPECT_NEAR(a[19].second, 90.0f / 127.0f, 1e-6);
    int differing = 0;
    for (size_t i = 0; i < 68; ++i)
        differing += std::abs(a[i].second - b[i].second) > 1e-6 ? 1 : 0;
    EXPECT_GT(differing, 10);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PluginState, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.label); });
