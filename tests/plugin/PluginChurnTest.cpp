// Instances made, programmed and destroyed one after another in one host
// process, as a validator's repeated runs do, with a program change just before
// each is destroyed: the host never crashes, and a restored state holds its
// program and values while blocks run and the host's messages come and go.
#include "HostRunner.h"

using namespace zvhost;

namespace
{
class PluginChurn : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P(PluginChurn, ManyInstancesInARowNeverCrashTheHostAndRestoredStatesHold)
{
    TempDir home;
    const auto r = runHost(home.path, "churn '" + std::string(GetParam().path) + "' --times 20");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.withPrefix("instances "), std::vector<std::string> { "20" });
    EXPECT_EQ(r.withPrefix("restore-mismatch "), std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PluginChurn, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.label); });
