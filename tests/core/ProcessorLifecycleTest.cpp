// Sample rates, the frame hold, rebuilds, resets and the output channels.
#include "TestSupport.h"

#include "SynthEngine.h"

using namespace zvtest;

TEST(ProcessorRates, PickTheEngineRateAndHoldCount)
{
    const struct { double hostRate; float engineRate; int hold; } cases[] = {
        { 44100, 44100, 0 }, { 88200, 44100, 1 }, { 176400, 44100, 3 }, { 48000, 48000, 0 },
        { 96000, 48000, 1 }, { 192000, 48000, 3 }, { 384000, 48000, 7 }, { 50000, 44100, 0 },
        { 32000, 44100, -1 }, { 96000.5, 44100, 1 }, { 22050, 44100, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostRate);
        auto p = makeProcessor();
        p->prepareToPlay(c.hostRate, 512);
        EXPECT_EQ(p->getEngineSampleRate(), c.engineRate);
        EXPECT_EQ(p->getHoldCount(), c.hold);
        EXPECT_FALSE(p->isBusy());
    }
}

TEST(ProcessorRates, RebuildOnlyWhenTheEngineRateChangesAndReapplyEveryParameter)
{
    auto p = makeProcessor();
    auto* before = p->getEngineForTesting();
    p->prepareToPlay(88200, 512);
    EXPECT_EQ(p->getEngineForTesting(), before);

    p->parameters[19]->setValue(33.0f / 127.0f);
    p->parameters[0]->setValue(0.25f);
    renderBlock(*p, 8);
    p->prepareToPlay(48000, 512);
    ASSERT_NE(p->getEngineForTesting(), nullptr);
    renderBlock(*p, 8);
    auto* engine = p->getEngineForTesting();
    EXPECT_EQ(engine->sampleRate, 48000.0f);
    EXPECT_EQ(engine->lastValue[19], 33);
    EXPECT_EQ(engine->lastValue[0], 31);
    for (int i = 0; i < numParameters; ++i)
        if (i < 20 || (i >= 45 && i < 64)) // the engine's own parameters
            EXPECT_GE(engine->lastValue[i], 0) << "parameter " << i << " was not re-applied";

    p->prepareToPlay(96000, 512);
    EXPECT_EQ(p->getEngineForTesting(), engine);
    EXPECT_EQ(p->getHoldCount(), 1);
}

TEST(ProcessorRates, HeldFramesRepeatWithinABlockAndANewFrameStartsEachBlock)
{
    auto p = makeProcessor();
    p->prepareToPlay(96000, 5);
    juce::MidiBuffer notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    renderBlock(*p, 4096, notes);

    std::vector<float> out;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> audio(2, 5);
        audio.clear();
        renderBlock(*p, audio);
        for (int s = 0; s < 5; ++s)
            out.push_back(audio.getSample(0, s));
    }
    int newFramesAtBlockStart = 0;
    for (size_t block = 0; block + 1 < 40; ++block)
    {
        const size_t b = block * 5;
        EXPECT_EQ(out[b], out[b + 1]);
        EXPECT_EQ(out[b + 2], out[b + 3]);
        if (out[b + 5] != out[b + 4])
            ++newFramesAtBlockStart;
    }
    EXPECT_GT(newFramesAtBlockStart, 30);
}

TEST(ProcessorRates, FramesHeldAtFourTimesTheEngineRateAreTheEngineRateFrames)
{
    // 192 kHz with blocks of 2000 renders 500 frames a block, each held for
    // four samples; the same processor at 48 kHz with blocks of 500 renders the
    // same frames, every effect unit on.
    auto render = [](double rate, int blockSize) {
        auto p = makeProcessor();
        p->prepareToPlay(rate, blockSize);
        for (int index : { 28, 34, 38, 44 })
            p->parameters[index]->setValue(1.0f);
        std::vector<float> out;
        for (int block = 0; block < 12; ++block)
        {
            juce::MidiBuffer notes;
            if (block == 1 || block == 4)
                notes.addEvent(juce::MidiMessage::noteOn(1, block == 1 ? 60 : 67, (juce::uint8) 100), 0);
            if (block == 8)
                notes.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            juce::AudioBuffer<float> audio(2, blockSize);
            audio.clear();
            renderBlock(*p, audio, notes);
            for (int s = 0; s < blockSize; ++s)
                out.push_back(audio.getSample(1, s));
        }
        return out;
    };
    const auto held = render(192000.0, 2000);
    const auto frames = render(48000.0, 500);
    ASSERT_EQ(held.size(), frames.size() * 4);
    double peak = 0.0;
    for (size_t j = 0; j < frames.size(); ++j)
    {
        peak = std::max(peak, (double) std::abs(frames[j]));
        for (size_t r = 0; r < 4; ++r)
            ASSERT_EQ(std::memcmp(&held[4 * j + r], &frames[j], sizeof(float)), 0) << "frame " << j << ", copy " << r;
    }
    EXPECT_GT(peak, 0.01);
}

TEST(ProcessorLifecycle, ReleaseResourcesBeforePrepareKeepsTheUnitsAndSilencesTheTail)
{
    // A released note rings on in a long delay and the reverb; releasing the
    // resources clears both tails (and the ensemble's lines), whereas a
    // processor left alone keeps ringing.
    auto ringingTail = [](bool release) {
        clearDataFolder();
        auto p = std::make_unique<ZorvanVeltraneAudioProcessor>();
        if (release)
        {
            p->releaseResources(); // before any prepareToPlay: harmless, keeps the units
            EXPECT_FALSE(p->isBusy());
            EXPECT_NE(p->getEngineForTesting(), nullptr);
        }
        p->prepareToPlay(44100.0, 512);
        p->parameters[12]->setValue(0.0f); // shortest strings release
        p->parameters[39]->setValue(1.0f); // delay time: longest
        p->parameters[40]->setValue(0.8f); // feedback
        p->parameters[41]->setValue(1.0f); // level
        p->parameters[44]->setValue(1.0f); // delay on
        p->parameters[64]->setValue(1.0f); // reverb level
        p->parameters[65]->setValue(1.0f); // reverb decay
        p->parameters[66]->setValue(0.0f); // no damping: the reverb keeps nothing outside its lines
        juce::MidiBuffer on, off;
        on.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        off.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        renderBlock(*p, 4096, on);
        renderBlock(*p, 64, off);
        renderBlock(*p, 44100); // the note has died away; its echoes and reverb have not
        if (release)
            p->releaseResources();
        juce::AudioBuffer<float> after(2, 22050);
        after.clear();
        renderBlock(*p, after);
        return juce::jmax(after.getMagnitude(0, 0, 22050), after.getMagnitude(1, 0, 22050));
    };
    EXPECT_GT(ringingTail(false), 1e-3f) << "the tail should still ring without a release";
    EXPECT_LT(ringingTail(true), 1e-6f);
}

TEST(ProcessorLifecycle, WritesChannelsZeroAndOneAndCopesWithFewerChannels)
{
    auto p = makeProcessor();
    for (int channels : { 0, 1, 2, 4 })
    {
        juce::AudioBuffer<float> audio(channels, 64);
        for (int ch = 0; ch < channels; ++ch)
            audio.clear(ch, 0, 64);
        if (channels > 0)
            juce::FloatVectorOperations::fill(audio.getWritePointer(0), 0.5f, 64);
        juce::MidiBuffer midi;
        p->processBlock(audio, midi);
        if (channels > 0)
            EXPECT_LT(audio.getMagnitude(0, 0, 64), 0.5f);
    }
}

TEST(ProcessorLifecycle, AfterReleaseResourcesTheUnitsHoldTheParametersValues)
{
    // Chorus Width at its lowest (1.0): a host stop and start must not bring the
    // ensemble's start width (1.21) back while the parameter still says 0.
    auto p = makeProcessor();
    const int width = findParameterIndex("edt_chw");
    p->parameters[width]->setValue(0.0f);
    renderBlock(*p);
    ASSERT_FLOAT_EQ(p->getEngineForTesting()->ensemble.delayScale, 1.0f);

    p->releaseResources();
    p->prepareToPlay(44100.0, 512);
    renderBlock(*p);
    EXPECT_FLOAT_EQ(p->getEngineForTesting()->ensemble.delayScale, 1.0f);
}
