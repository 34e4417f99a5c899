// The effect chain as the processor runs it: switches, their resets and the clip.
#include "TestSupport.h"

#include "CpuFeatures.h"
#include "SynthEngine.h"

#include <cstring>
#include <limits>

using namespace zvtest;

namespace
{
void set(ZorvanVeltraneAudioProcessor& p, int index, float normalised) { p.parameters[index]->setValue(normalised); }

float renderPeak(ZorvanVeltraneAudioProcessor& p, int samples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> audio(2, samples);
    audio.clear();
    p.processBlock(audio, midi);
    return juce::jmax(audio.getMagnitude(0, 0, samples), audio.getMagnitude(1, 0, samples));
}

/** A short strings note into a long, loud delay, with nothing else adding a tail. */
std::unique_ptr<ZorvanVeltraneAudioProcessor> delayedNote()
{
    auto p = makeProcessor();
    set(*p, 12, 0.0f);  // shortest strings sustain
    set(*p, 64, 0.0f);  // reverb level
    set(*p, 38, 0.0f);  // chorus off
    set(*p, 28, 0.0f);  // equaliser off
    set(*p, 34, 0.0f);  // phaser off
    set(*p, 39, 1.0f);  // delay time: longest
    set(*p, 40, 0.8f);  // feedback
    set(*p, 41, 1.0f);  // level
    set(*p, 44, 1.0f);  // delay on
    juce::MidiBuffer on, off;
    on.addEvent(juce::MidiMessage::noteOn(1, 72, (juce::uint8) 100), 0);
    off.addEvent(juce::MidiMessage::noteOff(1, 72), 0);
    renderPeak(*p, 11025, on);
    renderPeak(*p, 64, off);
    renderPeak(*p, 44100 * 2); // the strings have died away; the echoes have not
    return p;
}
} // namespace

TEST(EffectChain, SwitchingAnEffectOffAndOnRestartsItFromSilence)
{
    auto kept = delayedNote();
    EXPECT_GT(renderPeak(*kept, 22050), 1e-3f) << "the echoes should still be there";

    auto restarted = delayedNote();
    set(*restarted, 44, 0.0f);
    set(*restarted, 44, 1.0f);
    EXPECT_EQ(renderPeak(*restarted, 22050), 0.0f);
}

TEST(EffectChain, OutputIsClippedToPlusMinusOne)
{
    auto p = makeProcessor();
    for (int index : { 5, 13, 19, 27 })
        set(*p, index, 1.0f); // brass, strings and master volume, equaliser gain
    for (int band = 20; band <= 26; ++band)
        set(*p, band, 1.0f);
    for (int index : { 4, 9, 10, 28 })
        set(*p, index, 1.0f);
    juce::MidiBuffer chord;
    for (int note = 48; note <= 96; note += 2)
        chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 127), 0);

    juce::AudioBuffer<float> audio(2, 44100);
    audio.clear();
    p->processBlock(audio, chord);
    EXPECT_LE(audio.getMagnitude(0, 0, 44100), 1.0f);
    EXPECT_LE(audio.getMagnitude(1, 0, 44100), 1.0f);
    EXPECT_EQ(audio.getMagnitude(0, 0, 44100), 1.0f) << "this much level must reach the clip";
}

TEST(EffectChain, WithEveryEffectOffAndNoReverbBothChannelsAreTheEngineSample)
{
    auto p = makeProcessor(false);
    for (int index : { 28, 34, 38, 44, 64 })
        set(*p, index, 0.0f);

    // The same instrument on its own: an engine at the same rate given the
    // processor's parameter values and the same note, rendered as the
    // processor renders (denormals flushed).
    juce::ScopedNoDenormals noDenormals;
    SynthEngine reference(44100.0f);
    for (int i = 0; i < numParameters; ++i)
        reference.setParameter(i, (int) ((float) parameterTable[i].maxValue * p->parameters[i]->getValue()));
    reference.noteOn(60);

    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> audio(2, 8192);
    audio.clear();
    p->processBlock(audio, note);
    EXPECT_GT(audio.getMagnitude(0, 0, 8192), 1e-3f);
    float maxDiff = 0;
    for (int s = 0; s < 8192; ++s)
    {
        const float expected = juce::jlimit(-1.0f, 1.0f, reference.renderSample());
        maxDiff = std::max(maxDiff, std::abs(audio.getSample(0, s) - expected));
        ASSERT_EQ(audio.getSample(1, s), audio.getSample(0, s)) << s;
    }
    // The same arithmetic in a different order of parameter application leaves
    // single-precision rounding only; any effect would change far more.
    EXPECT_LT(maxDiff, 1e-6f);
}

TEST(EffectChain, HardClipLimitsEverySampleExactly)
{
    const struct { float in, out; } cases[] = {
        { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 3.0f, 1.0f }, { -7.5f, -1.0f }, { 0.25f, 0.25f },
        { -0.5f, -0.5f }, { 0.0f, 0.0f }, { 1000.3f, 1.0f }, { 3.0e9f, 1.0f }, { -3.0e9f, -1.0f },
    };
    for (const auto& c : cases)
    {
        float x = c.in;
        ZorvanVeltraneAudioProcessor::hardClip(x);
        EXPECT_EQ(x, c.out) << c.in;
    }
}

TEST(EffectChain, HardClipOverABlockEqualsHardClipOnEverySampleOnEveryCpuPath)
{
    // Limits, values next to them, zeros of both signs, huge, tiny, infinite
    // and NaN, then a sweep; at several lengths so every lane and tail runs.
    std::vector<float> values = { 1.0f, -1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                                  std::nextafter(-1.0f, 0.0f), std::nextafter(-1.0f, -2.0f), 0.0f, -0.0f,
                                  3.0e9f, -3.0e9f, 1e-40f, -1e-40f, 1e-8f,
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN() };
    for (int i = 0; i < 500; ++i)
        values.push_back((float) (i - 250) * 0.0101f);

#ifdef ZV_HAS_AVX_DISPATCH
    const bool saved = cpuHasAvx;
    for (const bool avx : { saved, false })
    {
        cpuHasAvx = avx;
#endif
        for (const size_t length : { values.size(), (size_t) 7, (size_t) 13 })
        {
            std::vector<float> block(values.begin(), values.begin() + (long) length);
            ZorvanVeltraneAudioProcessor::hardClipBlock(block.data(), (int) length);
            for (size_t i = 0; i < length; ++i)
            {
                float x = values[i];
                ZorvanVeltraneAudioProcessor::hardClip(x);
                EXPECT_EQ(std::memcmp(&x, &block[i], sizeof x), 0) << values[i] << " gave " << block[i];
            }
        }
#ifdef ZV_HAS_AVX_DISPATCH
    }
    cpuHasAvx = saved;
#endif
}
