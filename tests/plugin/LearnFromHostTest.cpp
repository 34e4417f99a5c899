// MIDI learn through the built plug-in: zv_testhost opens the editor in a
// desktop window, right-clicks the master volume fader, chooses "Start MIDI
// Learn" in the menu, sends controller 20 into processBlock, clicks "Done",
// then sends controller 20 from the host and reads the parameter back through
// the host's parameter object. Runs on a private display with a window manager
// (with-display.sh), or on the current one when ZV_USE_CURRENT_DISPLAY=1.
#include "HostRunner.h"

using namespace zvhost;

namespace
{
bool haveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

RunResult runLearn(const std::string& home, const char* plugin)
{
    const char* current = std::getenv("ZV_USE_CURRENT_DISPLAY");
    const bool useCurrent = current != nullptr && std::string(current) == "1" && std::getenv("DISPLAY") != nullptr;
    const std::string wrapper = useCurrent ? std::string() : "'" ZV_WITH_DISPLAY "' ";
    const std::string command = "HOME='" + home + "' " + wrapper + "'" ZV_TESTHOST "' learn '" + plugin + "' 2>&1";
    RunResult result;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            result.lines.push_back(line);
        }
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

float valueOf(const RunResult& r, const std::string& key)
{
    const auto found = r.withPrefix(key + " ");
    return found.empty() ? -1.0f : std::stof(found.front());
}
} // namespace

class LearnFromHost : public testing::TestWithParam<Format>
{
};

TEST_P(LearnFromHost, AControllerLearnedInTheEditorDrivesTheParameterTheHostReads)
{
    const char* current = std::getenv("ZV_USE_CURRENT_DISPLAY");
    if (!(current != nullptr && std::string(current) == "1") && !(haveProgram("xvfb-run") && haveProgram("openbox")))
        GTEST_SKIP() << "needs xvfb-run and openbox";

    TempDir home;
    const auto r = runLearn(home.path, GetParam().path);
    std::string output;
    for (const auto& line : r.lines)
        output += line + "\n";
    if (output.find("built without the XTest extension") != std::string::npos)
        GTEST_SKIP() << "zv_testhost was built without XTest (libxtst-dev)";
    ASSERT_EQ(r.exitCode, 0) << output;
    ASSERT_FALSE(r.withPrefix("menu-item-found").empty()) << output;
    ASSERT_FALSE(r.withPrefix("learn-window").empty()) << output;

    const float learned = 33.0f / 127.0f;
    EXPECT_GT(std::abs(valueOf(r, "value-before-learn") - learned), 0.01f) << "controller 20 meant nothing before\n" << output;
    EXPECT_NEAR(valueOf(r, "value-after-learn"), learned, 1.0e-3f) << output;
    EXPECT_NEAR(valueOf(r, "value-other-cc"), learned, 1.0e-3f) << "the learn ended with Done\n" << output;
}

INSTANTIATE_TEST_SUITE_P(BothFormats, LearnFromHost, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& paramInfo) { return std::string(paramInfo.param.label); });
