// The string ensemble's lane form and its shortcut for silence against the
// plain per-tap arithmetic, bit for bit: outputs and every piece of state,
// through sound, clipping, silence long enough to settle, parameter changes,
// and state written from outside while it rests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StringEnsemble.h"

namespace
{
/** One sample the plain way: each tap read, shaped and modulated on its own. */
float plainSample(StringEnsemble& e, float x)
{
    if (e.bypass)
        return 0.0f;
    const float s = e.slowLfo.processSmoothedSquare() * e.slowAmount;
    const float f = e.fastLfo.processSmoothedSquare() * e.fastAmount;
    const float sd = e.slowDelay.process(s, e.slowPhaseDelay);
    const float fd = e.fastDelay.process(f, e.fastPhaseDelay);
    const float minDelay = e.delayScale * 0.8f * 0.001f * e.sampleRate;
    const float range = e.delayScale * 5.12f * 0.001f * e.sampleRate - minDelay;
    const float m[3] = { f + s, fd + sd, -(fd + s) };
    float tap[3];
    for (int k = 0; k < 3; ++k)
    {
        const float d = std::max(1.0f, (m[k] + 1.0f) * 0.5f * range + minDelay);
        tap[k] = e.stages[k].process(e.lines[k].readCubic(d)) * (1.0f - m[k] * e.modAmount);
    }
    float in = e.inputFilter.processSample(x);
    const float noise = (2.0f * static_cast<float>(e.nextRandom()) * (1.0f / 32768.0f) - 1.0f) * e.noiseLevel;
    const float nb = e.noiseBandpass.process(noise);
    e.envelope += (std::fabs(in) - e.envelope) * e.envelopeCoef;
    in += e.envelope * nb;
    for (int k = 0; k < 3; ++k)
        e.lines[k].write(tap[k] * e.feedback + in * 0.5f);
    const float sum = tap[1] + tap[0] + tap[2];
    return e.dcBlocker.process(sum) * (e.wet * 1.1f) + (1.0f - e.wet) * in;
}

template <typename T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/** Every piece of state the ensemble carries from one sample to the next. */
void expectSameState(const StringEnsemble& a, const StringEnsemble& b, const char* when)
{
    SCOPED_TRACE(when);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(a.lines[k].writeIndex, b.lines[k].writeIndex) << "line " << k;
        EXPECT_TRUE(sameBits(a.lines[k].buffer, b.lines[k].buffer)) << "line " << k;
        EXPECT_TRUE(sameBits(a.stages[k], b.stages[k])) << "stage " << k;
    }
    EXPECT_TRUE(sameBits(a.dcBlocker, b.dcBlocker));
    EXPECT_TRUE(sameBits(a.inputFilter, b.inputFilter));
    EXPECT_TRUE(sameBits(a.noiseBandpass, b.noiseBandpass));
    EXPECT_TRUE(sameBits(a.envelope, b.envelope));
    EXPECT_EQ(a.randomState, b.randomState);
    for (const auto* pair : { &a.fastLfo, &a.slowLfo })
    {
        const auto& other = pair == &a.fastLfo ? b.fastLfo : b.slowLfo;
        EXPECT_TRUE(sameBits(pair->squareValue, other.squareValue));
        EXPECT_TRUE(sameBits(pair->rate, other.rate));
        EXPECT_TRUE(sameBits(pair->smoothed, other.smoothed));
        EXPECT_EQ(pair->counter, other.counter);
    }
    for (const auto* copy : { &a.fastDelay, &a.slowDelay })
    {
        const auto& other = copy == &a.fastDelay ? b.fastDelay : b.slowDelay;
        EXPECT_EQ(copy->readIndex, other.readIndex);
        EXPECT_EQ(copy->writeIndex, other.writeIndex);
        EXPECT_TRUE(sameBits(copy->buffer, other.buffer));
    }
}

/** True when the lines hold only zeros and every stage has settled: the
    state in which the ensemble skips reading and shaping its taps. */
bool atRest(const StringEnsemble& e)
{
    for (int k = 0; k < 3; ++k)
    {
        if (e.stages[k].y1 != 0.0f || e.stages[k].x1 != BbdStage::shape(0.0f))
            return false;
        for (float v : e.lines[k].buffer)
            if (v != 0.0f)
                return false;
    }
    return true;
}

std::unique_ptr<StringEnsemble> makePrimed(float rate)
{
    auto e = std::make_unique<StringEnsemble>();
    e->reset();
    e->setSampleRate(rate);
    e->slowAmount = 0.34f;
    e->fastAmount = 0.12f;
    e->delayScale = 1.21f;
    e->wet = 1.0f;
    for (int i = 0; i < 4096; ++i)
        e->processSample(0.0f);
    return e;
}

/** One stretch of the run: its length, its input, what is set or written into
    both ensembles before it, and whether they must have settled by then. */
struct Stretch
{
    const char* what;
    int length;
    std::function<float(int)> input;
    std::function<void(StringEnsemble&)> before;
    bool startsAtRest;
};

float tones(int i, float amplitude)
{
    return amplitude * (float) (std::sin(0.0371 * i) + 0.6 * std::sin(0.0123 * i) + 0.3 * std::sin(0.291 * i));
}

// Sound never lets the ensemble settle exactly again (the saturator's output
// near its constant term is quantised, which keeps a residue circulating), so
// the settled state is visited from the priming on, before the first sound,
// and one disturbance (written into a line, or into a stage) ends it.
std::vector<Stretch> stretches(bool disturbLine)
{
    auto none = [](StringEnsemble&) {};
    auto silence = [](int) { return 0.0f; };
    return {
        { "silence until the lines settle, noise on, the sweep copies about to wrap", 20000, silence,
          [](StringEnsemble& e) {
              e.noiseLevel = 0.55f;
              e.fastDelay.writeIndex = DelayB::size - 100;
              e.slowDelay.writeIndex = DelayB::size - 300;
          },
          false },
        { "minus zero in", 3000, [](int i) { return i % 3 == 0 ? -0.0f : 0.0f; }, none, true },
        disturbLine ? Stretch { "an impulse placed in a resting line", 3000, silence,
                                [](StringEnsemble& e) {
                                    auto& line = e.lines[1];
                                    line.buffer[(line.writeIndex - 1) & BbdLine::mask] = 1.0f;
                                },
                                true }
                    : Stretch { "a stage disturbed while resting", 3000, silence,
                                [](StringEnsemble& e) { e.stages[2].x1 = 0.25f; }, true },
        { "a quiet chord", 6000, [](int i) { return tones(i, 0.2f); }, none, false },
        { "loud enough to clip the saturators both ways", 6000, [](int i) { return tones(i, 6.0f); }, none, false },
        { "wider, brighter, noisier", 8000, [](int i) { return tones(i, 0.5f); },
          [](StringEnsemble& e) {
              e.delayScale = 2.0f;
              e.filterCutoff = 8600.0f;
              e.inputFilter.setCutoff(8600.0f, 0.1f);
          },
          false },
        { "the tail", 30000, silence, none, false },
    };
}
} // namespace

struct ExactCase
{
    float rate;
    bool blocks;      // processBlock in uneven blocks, else processSample
    bool disturbLine; // the settled state is ended by an impulse in a line, else by a stage
};

class StringEnsembleExact : public ::testing::TestWithParam<ExactCase>
{
};

TEST_P(StringEnsembleExact, OutputAndStateMatchThePlainPerTapArithmeticBitForBit)
{
    const auto c = GetParam();
    auto subject = makePrimed(c.rate);
    auto plain = makePrimed(c.rate);
    expectSameState(*subject, *plain, "primed");

    const int blockSizes[] = { 1, 37, 256, 100, 1000, 3 };
    size_t nextBlock = 0;
    for (const auto& stretch : stretches(c.disturbLine))
    {
        SCOPED_TRACE(stretch.what);
        if (stretch.startsAtRest)
            EXPECT_TRUE(atRest(*plain)) << "the run must reach the settled state here";
        stretch.before(*subject);
        stretch.before(*plain);

        std::vector<float> in((size_t) stretch.length), out((size_t) stretch.length);
        for (int i = 0; i < stretch.length; ++i)
            in[(size_t) i] = stretch.input(i);
        if (c.blocks)
        {
            std::vector<float> buffer = in;
            for (int done = 0; done < stretch.length;)
            {
                const int n = std::min(blockSizes[nextBlock++ % 6], stretch.length - done);
                subject->processBlock(buffer.data() + done, n);
                done += n;
            }
            out = buffer;
        }
        else
            for (int i = 0; i < stretch.length; ++i)
                out[(size_t) i] = subject->processSample(in[(size_t) i]);

        int mismatches = 0, first = -1;
        for (int i = 0; i < stretch.length; ++i)
        {
            const float expected = plainSample(*plain, in[(size_t) i]);
            if (!sameBits(expected, out[(size_t) i]))
            {
                if (first < 0)
                    first = i;
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at sample " << first;
        expectSameState(*subject, *plain, stretch.what);
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndCalls, StringEnsembleExact,
                         ::testing::Values(ExactCase { 44100.0f, false, true }, ExactCase { 44100.0f, true, false },
                                           ExactCase { 48000.0f, false, false }, ExactCase { 48000.0f, true, true }));

TEST(StringEnsembleBlock, BypassedBlocksGiveZerosAndChangeNothing)
{
    auto subject = makePrimed(44100.0f);
    auto plain = makePrimed(44100.0f);
    subject->bypass = true;
    std::vector<float> buffer(300, 0.5f);
    subject->processBlock(buffer.data(), 300);
    for (float v : buffer)
        ASSERT_EQ(v, 0.0f);
    expectSameState(*subject, *plain, "bypassed");
}
