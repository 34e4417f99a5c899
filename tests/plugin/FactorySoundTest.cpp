// The factory programs as a player hears them: zv_testhost plays its audition
// phrase (a six-note chord over two octaves, a melody line and a low note, all
// released) through every program 0..85 of the built VST3, once, and the
// figures it prints are checked.
#include "HostRunner.h"

#include <algorithm>

using namespace zvhost;

namespace
{
constexpr int factorySoundCount = 86;

// Programs 2..85 are levelled by their master volume: on the audition phrase
// the loudest and the quietest lie within 6 dB.
constexpr double levelledSpreadDb = 6.0;

struct ProgramFigures
{
    int number = -1;
    float peak = 0;
    double rmsDb = -200;
    std::string name;
};

/** Parses "program <n> peak <p> rms <dB> centroid <Hz> name <name>". */
std::vector<ProgramFigures> parseFigures(const RunResult& r)
{
    std::vector<ProgramFigures> figures;
    for (const auto& line : r.withPrefix("program "))
    {
        std::istringstream in(line);
        ProgramFigures f;
        std::string peakKey, rmsKey, centroidKey, nameKey;
        double centroid = 0;
        if (!(in >> f.number >> peakKey >> f.peak >> rmsKey >> f.rmsDb >> centroidKey >> centroid >> nameKey))
            continue;
        std::getline(in >> std::ws, f.name);
        figures.push_back(f);
    }
    return figures;
}

double medianLevel(const std::vector<ProgramFigures>& figures, int from)
{
    std::vector<double> levels;
    for (const auto& f : figures)
        if (f.number >= from)
            levels.push_back(f.rmsDb);
    std::sort(levels.begin(), levels.end());
    return levels.empty() ? 0.0 : levels[levels.size() / 2];
}
} // namespace

// One rendering serves all the checks: it is the slow part (about 15 s).
TEST(FactorySound, EveryProgramSoundsWithoutClippingOnAFullChordAndTheLevelsAreBalanced)
{
    TempDir home;
    const auto r = runHost(home.path, std::string("audition '") + ZV_VST3_PATH + "' '" + home.path + "/out' --stats-only");
    ASSERT_EQ(r.exitCode, 0);
    // The phrase opens with the chord a string machine is played with: six notes at once.
    const auto chord = r.withPrefix("chord ");
    ASSERT_EQ(chord.size(), 1u);
    EXPECT_EQ(chord[0], "48 55 60 64 67 72 velocity 100 held 2 s");

    const auto figures = parseFigures(r);
    ASSERT_EQ(figures.size(), (size_t) factorySoundCount);

    const double median = medianLevel(figures, 2);
    double lowest = 0, highest = -200;
    for (int n = 0; n < factorySoundCount; ++n)
    {
        const auto& f = figures[(size_t) n];
        ASSERT_EQ(f.number, n);
        SCOPED_TRACE(std::to_string(n) + " " + f.name);
        EXPECT_GT(f.rmsDb, -45.0) << "silent on the phrase";
        EXPECT_LT(f.peak, 0.99f) << "clips on the phrase";
        if (n >= 2)
        {
            EXPECT_NEAR(f.rmsDb, median, 10.0) << "out of balance with the other programs";
            lowest = std::min(lowest, f.rmsDb);
            highest = std::max(highest, f.rmsDb);
        }
    }
    EXPECT_LE(highest - lowest, levelledSpreadDb) << "loudest " << highest << " dB, quietest " << lowest << " dB";
}
