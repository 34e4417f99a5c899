// Sound from the built deliverables, rendered by zv_testhost and measured.
#include "HostRunner.h"

#include <cmath>

using namespace zvhost;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Magnitude of x at frequency f (Hann-windowed single-bin DFT). */
double magnitudeAt(const std::vector<float>& x, size_t from, size_t length, double f, double rate)
{
    // Correlates the Hann-windowed stretch x[from, from+length) with a complex exponential at f. f
    // can fall between DFT bins, so the caller can scan continuously. length must be at least 2
    // because of the window's divisor.
    double re = 0, im = 0;
    for (size_t n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2 * pi * (double) n / (double) (length - 1));
        const double phase = 2 * pi * f * (double) n / rate;
        re += w * x[from + n] * std::cos(phase);
        im -= w * x[from + n] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im);
}

/** The strongest frequency within +-60 cents of `around`, found by a fine scan. */
double peakFrequency(const std::vector<float>& x, size_t from, size_t length, double around, double rate)
{
    // Tries 481 frequencies a quarter cent apart from -60 to +60 cents. The first maximum wins, so
    // the result can be off by at most about 0.125 cent, well inside the tests' 1-cent tolerance.
    double best = around, bestMag = -1;
    for (double cents = -60; cents <= 60; cents += 0.25)
    {
        const double f = around * std::pow(2.0, cents / 1200.0);
        const double m = magnitudeAt(x, from, length, f, rate);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

// Positive when f is above the reference; twice the reference gives 1200.
double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

/** The instrument's tuning: A at 27.49 Hz in the lowest octave, the global
    tuning spanning -2.02..+1.98 semitones with the table's semitone ratio. */
double expectedFrequency(int octaveMultiplier, double baseFrequency, double tune)
{
    // tune 0..1 maps to -2.02..+1.98 semitones. For example, tune 63/127 ≈ 0.49606 gives -0.0357
    // semitones, so 27.49 × 16 = 439.84 Hz becomes about 438.93 Hz.
    return baseFrequency * octaveMultiplier * std::pow(1.0594630943593, tune * 4.0 - 2.02);
}

// Strings 8' alone and dry: brass, 16', chorus, delay, reverb level, vibrato and the
// string ensemble (whose moving delays smear a short pitch measurement) off.
const char* plainStrings = "--set 4=0 --set 9=0 --set 10=1 --set 38=0 --set 44=0 --set 64=0 --set 16=0 --set 63=1";

struct RenderCase
{
    const char* label;
    const char* plugin;
    double rate;
};
// Four cases: VST3 at three rates and VST2 only at 44100.
const RenderCase renderCases[] = {
    { "VST3_44100", ZV_VST3_PATH, 44100 }, { "VST2_44100", ZV_VST2_PATH, 44100 },
    { "VST3_48000", ZV_VST3_PATH, 48000 }, { "VST3_96000", ZV_VST3_PATH, 96000 },
};

class PluginRender : public testing::TestWithParam<RenderCase>
{
};
} // namespace

TEST_P(PluginRender, NoteSixtyNineSoundsAtTheInstrumentsPitchInBothChannels)
{
    const auto& c = GetParam();
    TempDir home;
    const std::string wav = home.path + "/a.wav";
    // Plays note 69 (0x45) on at time 0 with velocity 0x64 and renders 3 seconds.
    const auto r = runHost(home.path, std::string("render '") + c.plugin + "' '" + wav + "' --rate " + std::to_string((int) c.rate)
                                          + " --seconds 3 " + plainStrings + " --set 45=0.5 --events 0:904564");
    ASSERT_EQ(r.exitCode, 0);
    StereoAudio audio;
    ASSERT_TRUE(readWav(wav, audio));
    // The file must hold exactly 3 seconds of frames at the requested rate.
    ASSERT_EQ(audio.left.size(), (size_t) (3 * c.rate));
    EXPECT_TRUE(allFinite(audio.left) && allFinite(audio.right));
    EXPECT_LE(peak(audio.left), 1.0f);
    // The note must still be audible from the first second onward.
    EXPECT_GT(peak(audio.left, (size_t) c.rate), 0.01f);

    // "Global Tuning" 0.5 is parameter 45 at int(127 * 0.5) = 63.
    const double expected = expectedFrequency(16, 27.48999999999, 63.0 / 127.0);
    // Measures from 1.0 to 2.5 seconds, which skips the attack and stays inside the render. Both
    // channels must land within 1 cent.
    const size_t from = (size_t) (1.0 * c.rate), length = (size_t) (1.5 * c.rate);
    for (const auto* channel : { &audio.left, &audio.right })
        EXPECT_NEAR(cents(peakFrequency(*channel, from, length, expected, c.rate), expected), 0.0, 1.0);

    // Pairs are checked as (0,1), (2,3) and so on, and the test stops at the first unequal pair.
    if (c.rate == 96000)
    {
        // Each engine frame is held for two host samples.
        for (size_t i = 0; i + 1 < audio.left.size(); i += 2)
            ASSERT_EQ(audio.left[i], audio.left[i + 1]) << i;
    }
}

TEST_P(PluginRender, ChordWithTheDefaultProgramStaysBoundedAndTheChorusMakesStereo)
{
    const auto& c = GetParam();
    TempDir home;
    const std::string dry = home.path + "/dry.wav", wet = home.path + "/wet.wav";
    const std::string chord = " --seconds 2 --rate " + std::to_string((int) c.rate)
                              + " --events 0:903c64,0:904064,0:904364,0:904864,1.5:803c00,1.5:804000,1.5:804300,1.5:804800";
    // The dry and wet renders differ only in parameter 38, which the final message names as the
    // chorus.
    ASSERT_EQ(runHost(home.path, std::string("render '") + c.plugin + "' '" + dry + "'" + chord + " --set 38=0").exitCode, 0);
    ASSERT_EQ(runHost(home.path, std::string("render '") + c.plugin + "' '" + wet + "'" + chord + " --set 38=1").exitCode, 0);

    StereoAudio a, b;
    ASSERT_TRUE(readWav(dry, a));
    ASSERT_TRUE(readWav(wet, b));
    // Both renders must be finite, stay within ±1 on each channel, and be audible on the left.
    for (const auto* audio : { &a, &b })
    {
        EXPECT_TRUE(allFinite(audio->left) && allFinite(audio->right));
        EXPECT_LE(peak(audio->left), 1.0f);
        EXPECT_LE(peak(audio->right), 1.0f);
        EXPECT_GT(peak(audio->left), 0.01f);
    }

    // Over the wet render, the summed |L−R| must be more than 5% of the summed |L|; a mono result
    // would give a difference of 0.
    double difference = 0, level = 0;
    for (size_t i = 0; i < b.left.size(); ++i)
    {
        difference += std::abs(b.left[i] - b.right[i]);
        level += std::abs(b.left[i]);
    }
    EXPECT_GT(difference, 0.05 * level) << "the chorus should make the channels differ";
}

// Test names take the case label, such as VST3_48000.
INSTANTIATE_TEST_SUITE_P(FormatsAndRates, PluginRender, testing::ValuesIn(renderCases),
                         [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.label); });
