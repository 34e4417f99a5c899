#include "Chorus.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

Stereo renderMonoIn (Chorus& chorus, const std::vector<float>& input)
{
    Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    for (size_t n = 0; n < input.size(); ++n)
    {
        float l = input[n], r = input[n];
        chorus.processStereo (l, r);
        out.left[n] = l;
        out.right[n] = r;
    }
    return out;
}

// Amplitude-weighted centre of y[from..to): the delay of an interpolated impulse.
double centreOf (const std::vector<float>& y, size_t from, size_t to)
{
    double sum = 0.0, weighted = 0.0;
    for (size_t n = from; n < to; ++n)
    {
        sum += std::abs (y[n]);
        weighted += std::abs (y[n]) * static_cast<double> (n);
    }
    return weighted / sum;
}
} // namespace

TEST (Chorus, TurnsMonoIntoDecorrelatedStereo)
{
    for (const float rate : engineRates)
    {
        SCOPED_TRACE (rate);
        Chorus chorus (rate);
        chorus.setRate (0.5f);
        chorus.setDepth (1.0f);
        chorus.setFeedback (0.5f);

        const auto out = renderMonoIn (chorus, noise (static_cast<int> (rate)));
        const size_t from = 2048;
        EXPECT_LT (correlation (out.left, out.right, from, out.left.size()), 0.5);
        EXPECT_GT (rms (out.left, from, out.left.size()), 0.1);
        EXPECT_GT (rms (out.right, from, out.right.size()), 0.1);
    }
}

// "cho_dep" at 0: the depth decays to about 1e-4, so both sides carry the dry
// input with a wet part of about 2e-4; the channels stay practically identical.
TEST (Chorus, DepthZeroPassesTheDryInputWithATinyWetPart)
{
    Chorus chorus (44100.0f);
    chorus.setRate (1.0f);
    chorus.setDepth (0.0f);
    chorus.setFeedback (1.0f);

    const auto input = noise (44100);
    const auto out = renderMonoIn (chorus, input);
    std::vector<float> wetLeft (input.size()), wetRight (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        wetLeft[n] = out.left[n] - input[n];
        wetRight[n] = out.right[n] - input[n];
    }
    const double dry = rms (input, 0, input.size());
    EXPECT_GT (rms (wetLeft, 0, input.size()), 0.0) << "the lines keep running";
    EXPECT_LT (rms (wetLeft, 0, input.size()) / dry, 2e-3);
    EXPECT_LT (rms (wetRight, 0, input.size()) / dry, 2e-3);
    EXPECT_GT (correlation (out.left, out.right, 0, input.size()), 0.99999);
}

// At full depth with the LFO at phase 0 (its rate never set) m = 0.95: left
// hears the 2 ms line at (1 - m) of its length plus one sample, right hears
// that signal again through the 3 ms line at (1 - 0.75 m) of its length plus
// one; the dry part drops to 0.3.
TEST (Chorus, EachSideHearsItsOwnShortDelay)
{
    struct Case { float rate; int line1; int line2; };
    const Case cases[] = { { 44100.0f, 88, 132 }, { 48000.0f, 96, 144 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        Chorus chorus (c.rate);
        chorus.setDepth (1.0f);
        renderMonoIn (chorus, std::vector<float> (4096, 0.0f));  // depth settles at 0.85 + 1e-4

        std::vector<float> input (400, 0.0f);
        input[0] = 1.0f;
        const auto out = renderMonoIn (chorus, input);

        const double m = 0.850099 + 0.1;
        const double leftDelay = (1.0 - m) * c.line1 + 1.0;
        const double rightDelay = leftDelay + (1.0 - 0.75 * m) * c.line2 + 1.0;
        EXPECT_NEAR (out.left[0], 0.3, 1e-3) << "dry part";
        EXPECT_NEAR (centreOf (out.left, 1, 30), leftDelay, 0.05);
        EXPECT_NEAR (centreOf (out.right, 20, 100), rightDelay, 0.05);
    }
}

TEST (Chorus, ClearRemovesEverythingPlayedBefore)
{
    Chorus chorus (44100.0f);
    chorus.setRate (0.7f);
    chorus.setDepth (1.0f);
    chorus.setFeedback (1.0f);
    renderMonoIn (chorus, noise (44100, 0.9f));

    chorus.clear();

    const auto out = renderMonoIn (chorus, std::vector<float> (4410, 0.0f));
    EXPECT_EQ (peak (out.left, 0, out.left.size()), 0.0);
    EXPECT_EQ (peak (out.right, 0, out.right.size()), 0.0);
}
