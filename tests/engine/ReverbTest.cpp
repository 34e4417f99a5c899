#include "Reverb.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fxtest;

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

Stereo renderStereo (Reverb& reverb, const std::vector<float>& left, const std::vector<float>& right)
{
    Stereo out { left, right };
    for (size_t n = 0; n < left.size(); ++n)
        reverb.processStereo (out.left[n], out.right[n]);
    return out;
}

Stereo renderMonoIn (Reverb& reverb, const std::vector<float>& input) { return renderStereo (reverb, input, input); }

std::vector<float> impulse (size_t length, float amplitude = 0.5f)
{
    std::vector<float> x (length, 0.0f);
    x[0] = amplitude;
    return x;
}

// Tank lines (both branches' all-passes and delays) at a room size, in samples;
// an all-pass delays on average by its length.
double roundTripSamples (float sampleRate, float size)
{
    const float scale = sampleRate / 32768.0f;
    double total = 0.0;
    for (const int base : { 1975, 2274, 2156, 1856, 3123, 2945 })
        total += static_cast<int> (scale * static_cast<float> (base) * (size + 0.5f));
    return total;
}

// Decay of the tail in dB per second: a straight line fitted to the energy of
// 20 ms blocks from `from` seconds until 60 dB below that or the end.
double tailSlopeDbPerSecond (const Stereo& out, float sampleRate, double from)
{
    const size_t block = static_cast<size_t> (0.02f * sampleRate);
    std::vector<double> t, level;
    for (size_t i = static_cast<size_t> (from * sampleRate); i + block <= out.left.size(); i += block)
    {
        const double e = rms (out.left, i, i + block) + rms (out.right, i, i + block);
        const double db = toDb (e);
        if (! level.empty() && db < level.front() - 60.0)
            break;
        t.push_back (static_cast<double> (i) / sampleRate);
        level.push_back (db);
    }

    double mt = 0.0, ml = 0.0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        mt += t[i] / static_cast<double> (t.size());
        ml += level[i] / static_cast<double> (t.size());
    }
    double stl = 0.0, stt = 0.0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        stl += (t[i] - mt) * (level[i] - ml);
        stt += (t[i] - mt) * (t[i] - mt);
    }
    return stl / stt;
}

// The wet part: output minus the dry input, which the reverb passes unchanged.
Stereo wetOf (const Stereo& out, const std::vector<float>& input)
{
    Stereo wet = out;
    for (size_t n = 0; n < input.size(); ++n)
    {
        wet.left[n] -= input[n];
        wet.right[n] -= input[n];
    }
    return wet;
}
} // namespace

// Without damping only "rev_dcy" (0..0.85) takes energy out of the tank: twice
// per round trip through both branches, 40 log10(decay) dB per average trip.
// The late tail is carried by the frequencies the all-passes delay most (up to
// three times their length), so it falls somewhat slower than the average trip
// predicts: between 60 % and 95 % of that rate. A larger decay or room always
// gives a longer tail.
TEST (Reverb, TailDecaysByTheDecayGainPerRoundTrip)
{
    struct Case { float rate; float decayB; float size; bool longerThanPrevious; };
    const Case cases[] = { { 44100.0f, 0.25f, 0.5f, false }, { 44100.0f, 0.5f, 0.5f, true },
                           { 44100.0f, 0.75f, 0.5f, true },  { 44100.0f, 1.0f, 0.5f, true },
                           { 48000.0f, 0.75f, 0.0f, false }, { 48000.0f, 0.75f, 0.5f, true },
                           { 48000.0f, 0.75f, 1.0f, true } };

    double previousSlope = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, decay b " << c.decayB << ", size " << c.size);
        Reverb reverb (c.rate);
        reverb.setLevel (1.0f);
        reverb.setDamp (0.0f);
        reverb.setDecay (c.decayB);
        reverb.setRoomSize (c.size);

        const auto input = impulse (static_cast<size_t> (8.0f * c.rate));
        const auto wet = wetOf (renderMonoIn (reverb, input), input);

        const double decay = c.decayB * 0.85;
        const double averageTrip = 40.0 * std::log10 (decay) * c.rate / roundTripSamples (c.rate, c.size);
        const double slope = tailSlopeDbPerSecond (wet, c.rate, 0.3);
        EXPECT_GT (slope / averageTrip, 0.6) << slope << " dB/s";
        EXPECT_LT (slope / averageTrip, 0.95) << slope << " dB/s";

        if (c.longerThanPrevious)
            EXPECT_GT (slope, previousSlope) << "the tail must grow longer";
        previousSlope = slope;
    }
}

// The tank's crossing delays are the left branch's line 8 (base 3123) and the
// right branch's line 9 (base 2945), int (sr / 32768 x base x (size + 0.5)) long:
// 4203 and 3963 samples at 44100 Hz, 4574 and 4313 at 48000 Hz for size 0.5.
// What recirculates (the difference between decay 1 and decay 0) reaches the
// right channel first through line 8, read at its advanced index (after
// length - 1 samples), and the left channel through line 9, read before it is
// written (after length samples).
TEST (Reverb, RecirculationArrivesAfterTheTwoCrossingDelays)
{
    struct Case { float rate; int line8; int line9; };
    const Case cases[] = { { 44100.0f, 4203, 3963 }, { 48000.0f, 4574, 4313 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto makeTank = [&c] (float decayB)
        {
            auto reverb = std::make_unique<Reverb> (c.rate);
            reverb->setLevel (1.0f);
            reverb->setDamp (0.0f);
            reverb->setDecay (decayB);
            return reverb;
        };
        auto recirculating = makeTank (1.0f);
        auto open = makeTank (0.0f);
        const auto input = impulse (static_cast<size_t> (c.line8 * 2));
        const auto withDecay = renderMonoIn (*recirculating, input);
        const auto withoutDecay = renderMonoIn (*open, input);

        auto firstDifference = [] (const std::vector<float>& a, const std::vector<float>& b)
        {
            for (size_t n = 0; n < a.size(); ++n)
                if (a[n] != b[n])
                    return static_cast<int> (n);
            return -1;
        };
        EXPECT_EQ (firstDifference (withDecay.right, withoutDecay.right), c.line8 - 1);
        EXPECT_EQ (firstDifference (withDecay.left, withoutDecay.left), c.line9);
    }
}

// "rev_dcy" at 0: nothing recirculates, so only the six all-passes in series
// ring; one second after an impulse they are more than 60 dB down, while a
// tank with decay 0.25 still rings above -50 dB.
TEST (Reverb, DecayZeroStopsTheRecirculation)
{
    const auto input = impulse (static_cast<size_t> (1.5f * 44100.0f));
    auto tailLevel = [&input] (float decayB) {
        Reverb reverb (44100.0f);
        reverb.setLevel (1.0f);
        reverb.setDamp (0.0f);
        reverb.setDecay (decayB);
        const auto wet = wetOf (renderMonoIn (reverb, input), input);
        return toDb (rms (wet.left, 44100, input.size()) / rms (wet.left, 0, 8820));
    };

    const double without = tailLevel (0.0f);
    const double with = tailLevel (0.25f);
    EXPECT_LT (without, -60.0);
    EXPECT_GT (with, -50.0);
}

// The reverb adds level x its tank output, level = b^2; the dry signal passes unchanged.
TEST (Reverb, LevelScalesTheWetPartByItsSquare)
{
    auto input = noise (static_cast<int> (1.0f * 44100.0f));
    std::fill (input.begin() + 11025, input.end(), 0.0f);

    auto wetAt = [&input] (float levelB) {
        Reverb reverb (44100.0f);
        reverb.setLevel (levelB);
        return wetOf (renderMonoIn (reverb, input), input);
    };

    const auto full = wetAt (1.0f);
    const double fullLevel = rms (full.left, 0, input.size()) + rms (full.right, 0, input.size());
    ASSERT_GT (fullLevel, 0.01);

    for (const float b : { 0.25f, 0.5f, 0.8f })
    {
        SCOPED_TRACE (b);
        const auto wet = wetAt (b);
        const double level = rms (wet.left, 0, input.size()) + rms (wet.right, 0, input.size());
        EXPECT_NEAR (level / fullLevel, b * b, 1e-4);
    }
}

// Settings under which both channels leave the reverb exactly as they came:
// "rev_lev" 0 (the tank keeps running), and "rev_dmp" 1 on a new reverb, whose
// damping passes nothing and whose damping states hold 0.
TEST (Reverb, SomeSettingsLeaveTheSignalDry)
{
    struct Case { const char* name; float level; float damp; };
    const Case cases[] = { { "level 0", 0.0f, 0.5f }, { "damping 1", 1.0f, 1.0f } };

    const auto left = noise (22050, 0.5f, 1u);
    const auto right = noise (22050, 0.5f, 2u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reverb reverb (44100.0f);
        reverb.setLevel (c.level);
        reverb.setDamp (c.damp);
        const auto out = renderStereo (reverb, left, right);
        EXPECT_EQ (out.left, left);
        EXPECT_EQ (out.right, right);
    }
}

// The two branches differ (lengths, and the right one starts from the left
// one's delay), so a mono input leaves as stereo.
TEST (Reverb, EqualInputsLeaveAsDifferentChannels)
{
    Reverb reverb (48000.0f);
    reverb.setLevel (1.0f);
    const auto input = noise (48000);
    const auto wet = wetOf (renderMonoIn (reverb, input), input);
    EXPECT_LT (std::abs (correlation (wet.left, wet.right, 4800, input.size())), 0.3);
}

TEST (Reverb, ClearSilencesTheTailButKeepsTheDampingStates)
{
    for (const float damp : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (testing::Message() << "damping b " << damp);
        Reverb reverb (44100.0f);
        reverb.setLevel (1.0f);
        reverb.setDecay (1.0f);
        reverb.setDamp (damp);
        const auto before = renderMonoIn (reverb, noise (44100));

        reverb.clear();

        const auto after = renderMonoIn (reverb, std::vector<float> (44100, 0.0f));
        if (damp == 0.0f)
        {
            EXPECT_EQ (peak (after.left, 0, after.left.size()), 0.0);
            EXPECT_EQ (peak (after.right, 0, after.right.size()), 0.0);
        }
        else
        {
            // What the two damping states held still trickles out, and only that.
            EXPECT_NE (after.left[0], 0.0f);
            EXPECT_LT (rms (after.left, 0, 44100), 0.01 * rms (before.left, 22050, 44100));
        }
    }
}

// A room-size change empties every line at once, also for values slightly
// outside 0..1 (128/127, -1/127) that the host's parameter can deliver; the
// reverb keeps working at the new size.
TEST (Reverb, RoomSizeChangeCutsTheTailAndKeepsWorking)
{
    for (const float rate : engineRates)
    {
        Reverb reverb (rate);
        reverb.setLevel (1.0f);
        reverb.setDecay (1.0f);
        reverb.setDamp (0.0f);

        for (const float size : { 0.0f, 1.0f, 128.0f / 127.0f, -1.0f / 127.0f, 0.3f, 1.0f, 0.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, size " << size);
            renderMonoIn (reverb, noise (static_cast<int> (0.3f * rate)));

            reverb.setRoomSize (size);

            const auto cut = renderMonoIn (reverb, std::vector<float> (static_cast<size_t> (0.5f * rate), 0.0f));
            EXPECT_EQ (peak (cut.left, 0, cut.left.size()), 0.0);
            EXPECT_EQ (peak (cut.right, 0, cut.right.size()), 0.0);

            const auto input = impulse (static_cast<size_t> (rate));
            const auto wet = wetOf (renderMonoIn (reverb, input), input);
            const double late = rms (wet.left, input.size() / 2, input.size());
            EXPECT_GT (late, 1e-4);
            EXPECT_LT (late, 0.5);
        }
    }
}
