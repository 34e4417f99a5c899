// The built deliverables, loaded from their files by JUCE's hosting code.
#include "HostRunner.h"

#include "ParameterTable.h"

#include <cstring>
#include <set>

using namespace zvhost;

namespace
{
struct HostedParameter
{
    int index;
    bool automatable;
    float defaultValue;
    std::string name;
};

std::vector<HostedParameter> parseParameters(const RunResult& r)
{
    std::vector<HostedParameter> out;
    for (const auto& line : r.withPrefix("parameter "))
    {
        HostedParameter p {};
        int automatable = 0;
        char name[1024] = {};
        if (std::sscanf(line.c_str(), "%d automatable=%d default=%f name=%1023[^\n]", &p.index, &automatable,
                        &p.defaultValue, name) >= 3)
        {
            p.automatable = automatable != 0;
            p.name = name;
            out.push_back(p);
        }
    }
    return out;
}

/** What a host offers its user: automatable parameters, without the VST3
    interface's own bypass and program-change parameters, which the VST3 client
    always exports and hosts show as the plug-in's bypass and program list. */
std::vector<HostedParameter> userParameters(const std::vector<HostedParameter>& all, bool vst3)
{
    std::vector<HostedParameter> out;
    for (const auto& p : all)
        if (p.automatable && !(vst3 && (p.name == "Bypass" || p.name == "Program")))
            out.push_back(p);
    return out;
}

class PluginLoad : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P(PluginLoad, ReportsNameMidiProgramsAndTheSixtyEightParameters)
{
    TempDir home;
    const auto r = runHost(home.path, std::string("info '") + GetParam().path + "'");
    ASSERT_EQ(r.exitCode, 0);

    EXPECT_EQ(r.withPrefix("name "), std::vector<std::string> { "ZorvanVeltrane" });
    EXPECT_EQ(r.withPrefix("accepts-midi "), std::vector<std::string> { "1" });
    EXPECT_EQ(r.withPrefix("produces-midi "), std::vector<std::string> { "1" });
    EXPECT_EQ(r.withPrefix("outputs "), std::vector<std::string> { "2" });
    EXPECT_EQ(r.withPrefix("programs "), std::vector<std::string> { "128" });
    EXPECT_EQ(r.withPrefix("program ").size(), 128u);

    const bool vst3 = std::strcmp(GetParam().label, "VST3") == 0;
    const auto visible = userParameters(parseParameters(r), vst3);
    ASSERT_EQ(visible.size(), (size_t) numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(parameterTable[i].id);
        EXPECT_EQ(visible[(size_t) i].name, parameterTable[i].name);
        if (vst3) // the VST2 interface has no way to report a default value
            EXPECT_NEAR(visible[(size_t) i].defaultValue,
                    (float) parameterTable[i].defaultValue / (float) parameterTable[i].maxValue, 1e-5);
    }
}

TEST_P(PluginLoad, FirstBlockEchoesTheMappedParametersAtSampleOne)
{
    TempDir home;
    const auto r = runHost(home.path, std::string("info '") + GetParam().path + "'");
    ASSERT_EQ(r.exitCode, 0);

    std::set<int> controllers;
    for (const auto& e : r.withPrefix("midi-out "))
    {
        int position = -1;
        unsigned status = 0, controller = 0, value = 0;
        ASSERT_EQ(std::sscanf(e.c_str(), "%d %2x%2x%2x", &position, &status, &controller, &value), 4) << e;
        EXPECT_EQ(position, 1) << e;
        EXPECT_EQ(status, 0xB0u) << e;
        controllers.insert((int) controller);
    }
    // "mod_dep" on 1, "com_mst" on 7, "rev_lev" on 91: the default map.
    EXPECT_EQ(controllers, (std::set<int> { 1, 7, 91 }));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PluginLoad, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.label); });
