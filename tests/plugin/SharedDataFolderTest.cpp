// The built plug-in in several hosts at once, each in a process of its own on
// one data folder: hosts whose users renamed programs close their projects at
// the same moment, and every renamed program is in the bank file afterwards.
#include "HostRunner.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace zvhost;

namespace
{
/** A host running in the background: its output is read line by line. */
struct RunningHost
{
    RunningHost(const std::string& home, const std::string& arguments)
        : pipe(popen(("HOME='" + home + "' '" ZV_TESTHOST "' " + arguments + " 2>/dev/null").c_str(), "r"))
    {
    }
    ~RunningHost() { finish(); }

    std::string readLine()
    {
        char buffer[512];
        if (pipe == nullptr || fgets(buffer, sizeof buffer, pipe) == nullptr)
            return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    int finish()
    {
        if (pipe == nullptr)
            return exitCode;
        const int status = pclose(pipe);
        pipe = nullptr;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode;
    }

    FILE* pipe;
    int exitCode = -1;
};

/** The name of program `slot` in a bank file: bytes 8.. of its 6696-byte record. */
std::string programNameInBank(const std::string& bankPath, int slot)
{
    std::ifstream in(bankPath, std::ios::binary);
    in.seekg((std::streamoff) slot * 6696 + 8);
    char name[128] {};
    in.read(name, sizeof name - 1);
    return in ? std::string(name) : std::string("(no bank)");
}
} // namespace

TEST(SharedDataFolder, HostsClosingTogetherKeepEveryProgramTheirUsersRenamed)
{
    TempDir home;
    const std::string bank = home.path + "/.config/Zorvan/ZorvanVeltrane/Veltrane_DefaultBank.ZorvanBank";
    ASSERT_EQ(runHost(home.path, std::string("info '") + formats[1].path + "'").exitCode, 0); // the files exist
    constexpr int hosts = 3;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string go = home.path + "/go-" + std::to_string(round);
        std::vector<std::unique_ptr<RunningHost>> running;
        for (int h = 0; h < hosts; ++h)
            running.push_back(std::make_unique<RunningHost>(
                home.path, std::string("rename-and-close '") + formats[1].path + "' --program " + std::to_string(10 + h)
                               + " --name 'Host " + std::to_string(h) + " round " + std::to_string(round) + "'"
                               + " --go '" + go + "'"));
        for (auto& host : running)
            ASSERT_EQ(host->readLine(), "ready");
        std::ofstream(go).put('g'); // every host closes now
        for (auto& host : running)
        {
            EXPECT_EQ(host->readLine(), "closed");
            EXPECT_EQ(host->finish(), 0);
        }
        for (int h = 0; h < hosts; ++h)
            EXPECT_EQ(programNameInBank(bank, 10 + h), "Host " + std::to_string(h) + " round " + std::to_string(round));
    }
}
