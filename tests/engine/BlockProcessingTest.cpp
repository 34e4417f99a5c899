// The block forms of the strings filter chain, the graphic equaliser, the
// reverb and the engine give, bit for bit, what their one-sample forms give:
// outputs and every state afterwards, through sound, silence, rest and back,
// whatever the block lengths.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Biquad.h"
#include "Chorus.h"
#include "CpuFeatures.h"
#include "Delay.h"
#include "Phaser.h"
#include "GraphicEq.h"
#include "Reverb.h"
#include "ScopedFlushDenormals.h"
#include "SynthEngine.h"

namespace
{
using enginetest::ScopedFlushDenormals;

// Block lengths around every edge of the forms: shorter than a cascade's
// front, equal to it, one past, odd, a whole chunk, more than a chunk.
const int blockLengths[] = { 1, 7, 10, 11, 12, 37, 100, 256, 300, 1000, 3 };

// Compares the stored bits rather than the values, so +0 and -0 count as different and two NaNs
// with the same bits count as equal, which `==` would get the other way round.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/** Runs `test` with the AVX copies of the block loops (where the processor has
    AVX) and with the baseline copies. */
template <typename Test>
void onEveryCpuPath(Test&& test)
{
#ifdef ZV_HAS_AVX_DISPATCH
    const bool saved = cpuHasAvx;
    for (const bool avx : { saved, false })
    {
        SCOPED_TRACE(avx ? "AVX copies" : "baseline copies");
        cpuHasAvx = avx;
        test();
    }
    cpuHasAvx = saved;
#else
    test();
#endif
}

/** Tone, exact silence, a different tone, silence again: the input of a test. */
float testSignal(int n)
{
    // Samples 0 to 2999 carry two summed sines, with a peak of at most 0.6. Samples 60000 to 63999
    // carry a single slower sine. Everything else is exactly 0.0f, so the filters under test see
    // true silence and not merely quiet.
    if (n < 3000)
        return 0.4f * (float) std::sin(n * 0.05) + 0.2f * (float) std::sin(n * 0.91);
    if (n >= 60000 && n < 64000)
        return 0.3f * (float) std::sin(n * 0.013);
    return 0.0f;
}

/** Runs `block` over consecutive blocks of the listed lengths until `total` samples. */
template <typename Block>
void forEachBlock(int total, Block&& block)
{
    for (int start = 0, b = 0; start < total; ++b)
    {
        // Lengths cycle through `blockLengths`, whose sum is 1737. Block starts therefore land at
        // ever-shifting offsets within the tones. The last block is cut to `total - start`. No
        // block exceeds 1000, so the 2000-sample buffers in the tests always suffice.
        const int n = std::min(blockLengths[b % (int) std::size(blockLengths)], total - start);
        block(start, n);
        start += n;
    }
}
} // namespace

TEST(BlockProcessing, BiquadCascadeEqualsItsSectionsInTurnForEveryLengthAndCount)
{
    onEveryCpuPath([] {
        for (int count = 1; count <= 12; ++count)
        {
            std::vector<Biquad> fast((size_t) count), reference((size_t) count);
            for (int k = 0; k < count; ++k)
            {
                // Every third section is a highpass and the rest are peaking. Frequencies step by
                // 80 Hz up to 960 Hz at k = 11. The gain argument cycles through -5, -2.5, 0, 2.5
                // and 5.
                computeBiquadCoefficients(fast[(size_t) k], k % 3 == 0 ? BiquadType::highpass : BiquadType::peaking,
                                          80.0 * (k + 1), 44100.0, 1.2, (k % 5) * 2.5 - 5.0, true);
                reference[(size_t) k] = fast[(size_t) k];
            }
            // `processBiquadCascade` takes an array of section pointers, so this builds one over
            // `fast` in order.
            std::vector<Biquad*> sections;
            for (auto& s : fast)
                sections.push_back(&s);

            std::vector<float> samples(2000);
            // 70000 samples cover the first tone, a long silence, the second tone at 60000 to
            // 63999 and silence again.
            forEachBlock(70000, [&](int start, int n) {
                for (int i = 0; i < n; ++i)
                    samples[(size_t) i] = testSignal(start + i);
                processBiquadCascade(sections.data(), count, samples.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    // The reference passes each sample through every section in turn. This is the
                    // order the cascade must reproduce bit for bit.
                    float y = testSignal(start + i);
                    for (auto& s : reference)
                        y = s.process(y);
                    ASSERT_TRUE(sameBits(samples[(size_t) i], y))
                        << count << " sections, sample " << start + i << ": " << samples[(size_t) i] << " vs " << y;
                }
            });
            // Comparing the whole `Biquad` objects checks that the states left behind, and not
            // only the outputs, match after all the block splits.
            ASSERT_EQ(std::memcmp(fast.data(), reference.data(), sizeof(Biquad) * (size_t) count), 0) << count;
        }
    });
}

TEST(BlockProcessing, GraphicEqBlocksEqualSamplesThroughSoundSilenceAndGainChanges)
{
    onEveryCpuPath([] {
        // Both equalisers run inside this one scope, so whatever floating-point mode it sets
        // applies to `fast` and `reference` alike.
        ScopedFlushDenormals flush;
        GraphicEq fast(44100.0f), reference(44100.0f);
        const float gains[8] = { 0.9f, 0.2f, 0.5f, 0.7f, 0.35f, 0.6f, 0.8f, 0.55f };
        for (int b = 0; b < 8; ++b)
        {
            fast.setBand(b, gains[b]);
            reference.setBand(b, gains[b]);
        }
        std::vector<float> samples(2000);
        int blocks = 0;
        forEachBlock(100000, [&](int start, int n) {
            // Every 40th block changes band `blocks % 8` to a gain between 0.30 and 0.79. For
            // example, block 40 sets band 0 to 0.3 + 0.01 × 40 = 0.7. Both equalisers change
            // before the block runs.
            if (++blocks % 40 == 0)
            {
                // A gain change between blocks ends any rest.
                const float g = 0.3f + 0.01f * (float) (blocks % 50);
                fast.setBand(blocks % 8, g);
                reference.setBand(blocks % 8, g);
            }
            for (int i = 0; i < n; ++i)
                samples[(size_t) i] = testSignal(start + i);
            fast.processBlock(samples.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float y = reference.process(testSignal(start + i));
                ASSERT_TRUE(sameBits(samples[(size_t) i], y)) << "sample " << start + i << ": " << samples[(size_t) i]
                                                              << " vs " << y;
            }
    });
    // Same states: the same response to a final impulse.
    for (int i = 0; i < 3000; ++i)
    {
        // A unit impulse followed by 2999 zeros is fed one sample at a time through
        // `processBlock(&x, 1)`. Identical responses over that length show the internal states
        // ended the main run identical.
        float x = i == 0 ? 1.0f : 0.0f;
        const float y = reference.process(x);
        fast.processBlock(&x, 1);
        ASSERT_TRUE(sameBits(x, y)) << "impulse sample " << i;
    }
    });
}

TEST(BlockProcessing, ReverbBlocksEqualFramesAndItsSkippedRestLeavesTheSameState)
{
    onEveryCpuPath([] {
        ScopedFlushDenormals flush;
        // Two rates times three room sizes give six configurations, each with fresh instances.
        for (const float rate : { 44100.0f, 48000.0f })
            for (const float room : { 0.0f, 0.5f, 1.0f })
            {
                Reverb fast(rate), reference(rate);
                for (Reverb* r : { &fast, &reference })
                {
                    r->setRoomSize(room);
                    r->setDecay(0.6f);
                    r->setDamp(0.3f);
                    r->setLevel(0.8f);
                }
                std::vector<float> left(2000), right(2000);
                // `input(t, scale)` supplies the signal. Left takes scale 1 and right takes scale
                // -0.5, so the channels differ and a swapped or shared channel would show. `fast`
                // gets the whole block in place, and `reference` gets one `processStereo` call per
                // frame.
                auto compareBlock = [&](int start, int n, auto&& input) {
                    for (int i = 0; i < n; ++i)
                    {
                        left[(size_t) i] = input(start + i, 1.0f);
                        right[(size_t) i] = input(start + i, -0.5f);
                    }
                    fast.processBlock(left.data(), right.data(), n);
                    for (int i = 0; i < n; ++i)
                    {
                        float l = input(start + i, 1.0f), r = input(start + i, -0.5f);
                        reference.processStereo(l, r);
                        ASSERT_TRUE(sameBits(left[(size_t) i], l) && sameBits(right[(size_t) i], r))
                            << "rate " << rate << " room " << room << " frame " << start + i;
                    }
                };
                // This is nonzero only for t < 3000. The second sound pass starts again at t = 0,
                // so it replays the same tone.
                auto tone = [](int t, float scale) { return t < 3000 ? scale * testSignal(t) : 0.0f; };

                // Sound, then silence until every line has emptied exactly and a
                // second of silence has run through the skipped form.
                forEachBlock(3000, [&](int start, int n) { compareBlock(start, n, tone); });
                int restingFrames = 0, silentFrames = 0;
                while (restingFrames < (int) rate && silentFrames < (int) rate * 200)
                {
                    // The index changes only every 7 frames of progress, so the silent blocks take
                    // uneven lengths from the list.
                    const int n = blockLengths[(silentFrames / 7) % (int) std::size(blockLengths)];
                    if (fast.isAtRest())
                        restingFrames += n;
                    // The start argument is 0 here because the silent input ignores time.
                    compareBlock(0, n, [](int, float) { return 0.0f; });
                    silentFrames += n;
                }
                ASSERT_GE(restingFrames, (int) rate) << "never at rest: rate " << rate << ", room " << room;

                // Sound again (starting mid-block), then the same tail after an impulse:
                // the same lines, indices and damping states.
                forEachBlock(3000, [&](int start, int n) { compareBlock(start, n, tone); });
                // The impulse lambda ignores `scale`, so both channels receive 0.7 at frame 0. One
                // and a half seconds of tail are then compared frame by frame.
                forEachBlock((int) (rate * 1.5f), [&](int start, int n) {
                    compareBlock(start, n, [](int t, float) { return t == 0 ? 0.7f : 0.0f; });
                });
            }
    });
}

TEST(BlockProcessing, ReverbRestEndsWithAnyRoomChangeOrSoundAndNotBefore)
{
    ScopedFlushDenormals flush;
    Reverb reverb(44100.0f);
    std::vector<float> left(256, 0.0f), right(256, 0.0f);
    // A single 0.5 sample on the left channel only starts a tail.
    left[0] = 0.5f;
    reverb.processBlock(left.data(), right.data(), 256);
    EXPECT_FALSE(reverb.isAtRest());
    // Silence: at rest only once every line has emptied exactly, then it stays.
    int blocks = 0;
    // The cap is 44100 × 60 / 256 = 10335 blocks, about a minute of silence.
    while (! reverb.isAtRest() && blocks < 44100 * 60 / 256)
    {
        // `processBlock` works in place, so the buffers hold the last block's output and must be
        // zeroed before reuse.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        reverb.processBlock(left.data(), right.data(), 256);
        ++blocks;
    }
    ASSERT_TRUE(reverb.isAtRest());
    // 44100 / 256 = 172 blocks, so reaching rest in fewer than 173 blocks fails.
    EXPECT_GT(blocks, 44100 / 256); // the tail lasts longer than a second
    // A frame of sound, however quiet, ends the rest.
    left[0] = 1e-20f;
    reverb.processBlock(left.data(), right.data(), 256);
    EXPECT_FALSE(reverb.isAtRest());
}

TEST(BlockProcessing, PhaserChorusAndDelayBlocksEqualTheirSampleForms)
{
    ScopedFlushDenormals flush;
    // Two rates times four settings give eight configurations. Each setting value drives every
    // control of all three effects at once.
    for (const float rate : { 44100.0f, 48000.0f })
        for (const float setting : { 0.0f, 0.3f, 0.8f, 1.0f })
        {
            SCOPED_TRACE(testing::Message() << "rate " << rate << ", setting " << setting);
            Phaser phaser(rate), phaserReference(rate);
            Chorus chorus(rate), chorusReference(rate);
            Delay delay(rate), delayReference(rate);
            for (Phaser* p : { &phaser, &phaserReference })
            {
                p->setRate(setting * 0.7f + 0.2f);
                p->setDepth(setting);
                p->setManual(1.0f - setting);
                p->setFeedback(setting);
                // Settings 0.8 and 1.0 select type 1, while 0.0 and 0.3 select type 0.
                p->setType(setting > 0.5f ? 1.0f : 0.0f);
            }
            for (Chorus* c : { &chorus, &chorusReference })
            {
                c->setRate(setting * 0.5f + 0.3f);
                c->setDepth(setting);
                c->setFeedback(setting * 0.9f);
            }
            for (Delay* d : { &delay, &delayReference })
            {
                d->setTime(setting * 0.3f);
                d->setFeedback(setting);
                d->setLevel(0.7f);
                d->setModRate(0.6f);
                d->setModDepth(setting);
            }
            std::vector<float> mono(2000), left(2000), right(2000);
            forEachBlock((int) rate * 2, [&](int start, int n) {
                for (int i = 0; i < n; ++i)
                    mono[(size_t) i] = testSignal(start + i) + testSignal(start + i + 60000);
                phaser.processBlock(mono.data(), n);
                delay.processBlock(mono.data(), n);
                for (int i = 0; i < n; ++i)
                    left[(size_t) i] = right[(size_t) i] = mono[(size_t) i];
                chorus.processBlock(left.data(), right.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const float x = testSignal(start + i) + testSignal(start + i + 60000);
                    float l = delayReference.processSample(phaserReference.process(x)), r = l;
                    ASSERT_TRUE(sameBits(mono[(size_t) i], l)) << "phaser and delay, sample " << start + i;
                    chorusReference.processStereo(l, r);
                    ASSERT_TRUE(sameBits(left[(size_t) i], l) && sameBits(right[(size_t) i], r))
                        << "chorus, sample " << start + i;
                }
            });
        }
}

namespace
{
// An engine with its default sound plus the listed changes.
std::unique_ptr<SynthEngine> makeEngine(float rate, std::initializer_list<std::pair<int, int>> values)
{
    // The defaults are applied first and the scene's own pairs second, so a scene value for the
    // same parameter number overrides the default.
    auto engine = std::make_unique<SynthEngine>(rate);
    const int defaults[][2] = { { 6, 80 }, { 7, 40 }, { 8, 90 }, { 9, 1 }, { 10, 1 }, { 12, 72 }, { 13, 100 },
                                { 14, 40 }, { 15, 80 }, { 19, 127 }, { 45, 64 }, { 58, 32 }, { 61, 127 },
                                { 62, 100 } };
    for (const auto& d : defaults)
        engine->setParameter(d[0], d[1]);
    for (const auto& v : values)
        engine->setParameter(v.first, v.second);
    return engine;
}

// A scene is a label for failure messages, the sample rate and the parameter changes passed to
// `makeEngine`.
struct Scene
{
    const char* name;
    float rate;
    std::initializer_list<std::pair<int, int>> values;
};
} // namespace

TEST(BlockProcessing, EngineBlocksEqualSamplesWithNotesModulationAndRest)
{
    ScopedFlushDenormals flush;
    // Three scenes run at 44100 Hz and one at 48000 Hz. Each builds two engines with identical
    // settings.
    const Scene scenes[] = {
        { "no modulation", 44100.0f, {} },
        { "pitch modulation", 44100.0f, { { 16, 90 }, { 17, 1 } } },
        { "filter modulation, brass", 48000.0f, { { 16, 90 }, { 17, 0 }, { 4, 1 }, { 5, 100 } } },
        { "ensemble bypassed, onset at once", 44100.0f, { { 63, 1 }, { 14, 0 }, { 16, 40 } } },
    };
    onEveryCpuPath([&] {
        for (const auto& scene : scenes)
        {
            auto fast = makeEngine(scene.rate, scene.values);
            auto reference = makeEngine(scene.rate, scene.values);
            // Notes on and off between blocks, the tune moved once, a long
            // silence for the strings chain to come to rest, then notes again.
            const struct { int at, note; bool on; } events[] = {
                { 0, 60, true }, { 2000, 64, true }, { 9000, 60, false }, { 9000, 64, false },
                { 60000, 67, true }, { 70000, 67, false },
            };
            std::vector<float> block(2000);
            // `next` persists across blocks and indexes the first event not yet applied.
            size_t next = 0;
            forEachBlock(90000, [&](int start, int n) {
                // An event fires before the first block whose start is at or past its time. Both
                // engines receive it at the same point, for example the note at 2000 fires at the
                // first block starting at 2000 or later.
                for (; next < std::size(events) && events[next].at <= start; ++next)
                    for (SynthEngine* e : { fast.get(), reference.get() })
                        events[next].on ? e->noteOn(events[next].note) : e->noteOff(events[next].note);
                // Each block starting in 30000 to 30299 sets parameter 45 to 70 on both engines.
                // This can happen more than once, always with the same value.
                if (start >= 30000 && start < 30300)
                    for (SynthEngine* e : { fast.get(), reference.get() })
                        e->setParameter(45, 70);
                // `fast` renders whole blocks and `reference` renders one sample per call into the
                // comparison.
                fast->renderBlock(block.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const float y = reference->renderSample();
                    ASSERT_TRUE(sameBits(block[(size_t) i], y))
                        << scene.name << ", sample " << start + i << ": " << block[(size_t) i] << " vs " << y;
                }
            });
            // After the run, these compare the equaliser arrays, the highpass state, the LFO phase
            // and value, `onsetFade` and the voices' `tune`. Matching outputs alone could hide a
            // state that differs only after the end.
            EXPECT_EQ(std::memcmp(fast->voicingEq, reference->voicingEq, sizeof fast->voicingEq), 0) << scene.name;
            EXPECT_EQ(std::memcmp(fast->stringsEq, reference->stringsEq, sizeof fast->stringsEq), 0) << scene.name;
            EXPECT_EQ(std::memcmp(&fast->highpass, &reference->highpass, sizeof fast->highpass), 0) << scene.name;
            EXPECT_TRUE(sameBits(fast->modLfo.phase, reference->modLfo.phase)) << scene.name;
            EXPECT_TRUE(sameBits(fast->onsetFade, reference->onsetFade)) << scene.name;
            EXPECT_TRUE(sameBits(fast->getLfoValue(), reference->getLfoValue())) << scene.name;
            EXPECT_EQ(fast->voices.tune, reference->voices.tune) << scene.name;
        }    });
    }
