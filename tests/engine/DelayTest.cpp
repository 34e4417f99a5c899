#include "Delay.h"
#include "DelayLine.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <complex>

using namespace fxtest;

namespace
{
struct DelaySettings
{
    float time = 0.5f;
    float feedback = 0.0f;
    float level = 1.0f;
    float modRate = 0.0f;
    float modDepth = 0.0f;
};

// Builds a delay and runs it on silence long enough for the 1 Hz time glide
// (time constant 0.16 s) and the level smoothing to settle.
Delay makeSettled (float sampleRate, const DelaySettings& s)
{
    Delay delay (sampleRate);
    delay.setTime (s.time);
    delay.setFeedback (s.feedback);
    delay.setLevel (s.level);
    delay.setModRate (s.modRate);
    delay.setModDepth (s.modDepth);
    for (int n = 0; n < static_cast<int> (2.0f * sampleRate); ++n)
        delay.processSample (0.0f);
    return delay;
}

std::vector<float> render (Delay& delay, const std::vector<float>& input)
{
    return renderMono ([&delay] (float x) { return delay.processSample (x); }, input);
}

std::vector<float> impulse (int length, float amplitude = 0.1f)
{
    std::vector<float> x (static_cast<size_t> (length), 0.0f);
    x[0] = amplitude;
    return x;
}

size_t loudestAfter (const std::vector<float>& y, size_t from)
{
    size_t best = from;
    for (size_t n = from; n < y.size(); ++n)
        if (std::abs (y[n]) > std::abs (y[best]))
            best = n;
    return best;
}
} // namespace

// The echo of an impulse arrives time x 500 ms later: "dly_tim" below 0.1 gives
// 50 ms, 1 is read as 0.99 (495 ms). With the LFO held at phase 0, the
// modulation depth adds half its range (0.25 x 0.5 of the line, 62.5 ms).
TEST (Delay, EchoArrivesAfterTheSetTime)
{
    struct Case { float time; float modDepth; double expectedMs; };
    const Case cases[] = { { 0.0f, 0.0f, 50.0 },   { 0.1f, 0.0f, 50.0 },  { 0.25f, 0.0f, 125.0 },
                           { 0.5f, 0.0f, 250.0 },  { 0.75f, 0.0f, 375.0 }, { 1.0f, 0.0f, 495.0 },
                           { 0.5f, 1.0f, 312.0 } };  // LFO phase 0.002 after the settling: 250 + 0.496 x 125

    for (const float rate : engineRates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, time b " << c.time << ", mod depth b " << c.modDepth);
            DelaySettings settings;
            settings.time = c.time;
            settings.modDepth = c.modDepth;
            Delay delay = makeSettled (rate, settings);

            const auto out = render (delay, impulse (static_cast<int> (0.6f * rate)));
            EXPECT_FLOAT_EQ (out[0], 0.1f) << "the dry signal passes unchanged";
            const double echoMs = 1000.0 * static_cast<double> (loudestAfter (out, 1)) / rate;
            EXPECT_NEAR (echoMs, c.expectedMs, 0.3);
        }
}

// Small repeats lose feedback x 0.963 (the tone filter's gain at low
// frequencies) / 0.99 (the slope of the saturation near 0) per echo.
TEST (Delay, RepeatsFallByTheFeedbackEveryEcho)
{
    constexpr float rate = 44100.0f;
    const int echo = static_cast<int> (0.1f * rate);  // time b 0.2: 100 ms

    for (const float feedbackB : { 0.25f, 0.5f, 0.75f })
    {
        SCOPED_TRACE (testing::Message() << "feedback b " << feedbackB);
        DelaySettings settings;
        settings.time = 0.2f;
        settings.feedback = feedbackB;
        Delay delay = makeSettled (rate, settings);

        // A 20 ms burst at 150 Hz, small enough for the saturation to stay linear.
        auto input = sine (150.0, rate, 6 * echo, 0.001f);
        for (size_t n = static_cast<size_t> (0.02f * rate); n < input.size(); ++n)
            input[n] = 0.0f;
        const auto out = render (delay, input);

        const double expectedRatio = feedbackB * 1.1 * std::sqrt (0.92733562) / 0.99;
        for (int k = 1; k < 4; ++k)
        {
            const double now = peak (out, static_cast<size_t> (k * echo), static_cast<size_t> (k * echo + echo / 2));
            const double next = peak (out, static_cast<size_t> ((k + 1) * echo), static_cast<size_t> ((k + 1) * echo + echo / 2));
            EXPECT_NEAR (next / now, expectedRatio, 0.02 * expectedRatio) << "echo " << k;
        }
    }
}

// "dly_fbk" at 1 is 1.1: small repeats grow, but the saturation v / (|v| + 0.99)
// keeps every repeat below 1, and the loop keeps ringing.
TEST (Delay, FeedbackAboveOneStaysBoundedByTheSaturation)
{
    constexpr float rate = 44100.0f;
    DelaySettings settings;
    settings.time = 0.3f;
    settings.feedback = 1.0f;
    Delay delay = makeSettled (rate, settings);

    auto input = noise (static_cast<int> (10 * rate), 1.0f);
    std::fill (input.begin() + static_cast<long> (0.5f * rate), input.end(), 0.0f);
    const auto out = render (delay, input);

    const size_t silentFrom = static_cast<size_t> (0.5f * rate);
    EXPECT_LT (peak (out, silentFrom, out.size()), 1.0);
    EXPECT_GT (rms (out, out.size() - static_cast<size_t> (rate), out.size()), 0.05) << "the repeats die away";
}

// "dly_lev" at 0: the smoothed level settles near 1e-4 (its 1e-6 offset), so
// the echo is practically silent while the line keeps running.
TEST (Delay, LevelZeroLeavesOnlyATraceOfTheEcho)
{
    DelaySettings settings;
    settings.time = 0.2f;
    settings.level = 0.0f;
    Delay delay = makeSettled (44100.0f, settings);

    const auto out = render (delay, impulse (static_cast<int> (0.2f * 44100.0f), 1.0f));
    const double echo = peak (out, 1, out.size());
    EXPECT_GT (echo, 0.0);
    EXPECT_LT (echo, 2e-4);
}

// The echo is darker for longer times: the tone coefficient falls from
// 40000 / sr at "dly_tim" 0 to 12000 / sr at 1, and 0 is brighter than 0.1
// although both echo after 50 ms.
TEST (Delay, LongerTimesGiveDarkerEchoes)
{
    constexpr float rate = 44100.0f;
    double previous = 1e9;

    for (const float time : { 0.0f, 0.1f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "time b " << time);
        DelaySettings settings;
        settings.time = time;
        Delay delay = makeSettled (rate, settings);

        const auto out = render (delay, impulse (static_cast<int> (0.6f * rate)));
        const auto echo = loudestAfter (out, 1);
        const size_t from = echo - 64, to = echo + 448;
        const double brightness = toneAmplitude (out, from, to, 8000.0, rate) / toneAmplitude (out, from, to, 500.0, rate);
        EXPECT_LT (brightness, previous);
        previous = brightness;
    }
}

// A held level L comes back as its echo v = s / (|s| + 0.99), s = L x 0.963
// (the tone filter's gain at 0 Hz, sqrt (0.92733562)): the saturation bends
// large echoes down, 0.5 to 0.3272, 2 to 0.6605.
TEST (Delay, HeldLevelsEchoThroughTheSaturationCurve)
{
    constexpr float rate = 44100.0f;
    DelaySettings settings;
    settings.time = 0.2f;  // 100 ms
    const double toneGain = std::sqrt (0.92733562);

    for (const float held : { 0.05f, 0.5f, 2.0f, -1.0f })
    {
        SCOPED_TRACE (testing::Message() << "held level " << held);
        Delay delay = makeSettled (rate, settings);
        const auto out = render (delay, std::vector<float> (static_cast<size_t> (0.3f * rate), held));
        const double s = held * toneGain;
        const double expectedEcho = s / (std::abs (s) + 0.99);
        const double echo = out.back() - held;  // the dry part passes unchanged
        EXPECT_NEAR (echo, expectedEcho, 5e-4 * std::abs (expectedEcho));
    }
}

// The tone filter is the state-variable low-pass of the Part, with
// f = (10000 - 7000 b) x 4 / sr and damping q = 0.92733562:
//   low += f band; high = gain y - low - q band; band += f high.
// Solved for a sine, its low output relative to 0 Hz is
//   f^2 / |(1 - z^-1)^2 + q f z^-1 (1 - z^-1) + f^2 z^-1|, z = e^(j w),
// so the echo of a longer time is darker by exactly that much.
TEST (Delay, TheEchoFollowsTheTimesToneFilter)
{
    const double q = 0.92733562;
    for (const float rate : engineRates)
        for (const float time : { 0.5f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, time b " << time);
            const double f = (10000.0 - 7000.0 * time) * 4.0 / rate;
            auto expectedDb = [&] (double frequency)
            {
                const auto zInv = std::polar (1.0, -2.0 * 3.14159265358979323846 * frequency / rate);
                const auto d = 1.0 - zInv;
                return toDb (f * f / std::abs (d * d + q * f * zInv * d + f * f * zInv));
            };

            // The echo alone (output minus the dry input) of a small sine.
            auto echoAmplitude = [&] (double frequency)
            {
                DelaySettings settings;
                settings.time = time;
                Delay delay = makeSettled (rate, settings);
                const auto input = sine (frequency, rate, static_cast<int> (0.7f * rate), 0.001f);
                auto out = render (delay, input);
                for (size_t n = 0; n < out.size(); ++n)
                    out[n] -= input[n];
                const auto from = static_cast<size_t> (0.55f * rate);
                return toneAmplitude (out, from, out.size(), frequency, rate);
            };
            const double reference = echoAmplitude (100.0);
            for (const double frequency : { 1000.0, 2500.0 }) // below the line's interpolation loss
                EXPECT_NEAR (toDb (echoAmplitude (frequency) / reference), expectedDb (frequency) - expectedDb (100.0), 0.2)
                    << frequency << " Hz";
        }
}

TEST (Delay, ClearRemovesEverythingPlayedBefore)
{
    DelaySettings settings;
    settings.time = 0.3f;
    settings.feedback = 0.8f;
    Delay delay = makeSettled (48000.0f, settings);
    render (delay, noise (48000, 0.8f));

    delay.clear();

    const auto out = render (delay, std::vector<float> (96000, 0.0f));
    EXPECT_EQ (peak (out, 0, out.size()), 0.0);
}

// Position 0 reads the newest sample, 1 the oldest, p the sample written
// length - p steps before the newest, interpolating towards the newer one.
TEST (DelayLine, ReadsCountFromTheNewestSample)
{
    DelayLine line;
    line.setLength (8);
    for (int n = 1; n <= 20; ++n)
        line.write (static_cast<float> (n));  // newest 20, oldest 13

    struct Case { float position; float expected; };
    const Case cases[] = { { 0.0f, 20.0f }, { 1.0f, 13.0f }, { 2.0f, 14.0f }, { 7.0f, 19.0f },
                           { 2.25f, 14.25f }, { 6.5f, 18.5f }, { 7.5f, 19.5f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.read (c.position), c.expected) << "position " << c.position;
}
