// Parameter objects, their conversion to integers, the dispatch and the echo.
#include "TestSupport.h"

#include "SynthEngine.h"

#include <limits>

using namespace zvtest;

namespace
{
// Reads the integer the engine last received for a parameter. Tests can then see what was applied,
// not only what the parameter object stores.
int engineValue(ZorvanVeltraneAudioProcessor& p, int index) { return p.getEngineForTesting()->lastValue[index]; }

// Copies the parameter's mapping out of midiMap, changes its controller and channel, and writes it
// back. The echo tests then see these when a value is applied.
void setMapping(ZorvanVeltraneAudioProcessor& p, int index, int cc, int channel)
{
    auto m = p.midiMap.get(index);
    m.cc = cc;
    m.channel = channel;
    p.midiMap.set(index, m);
}
} // namespace

TEST(ParameterObjects, ReportTheirTableNamesDefaultsAndFrameworkTexts)
{
    auto p = makeProcessor();
    auto* param = p->parameters[0];
    // Asked for a name within 8 characters, the parameter still returns the full table name, so
    // the length argument does not shorten it.
    EXPECT_EQ(param->getName(8), juce::String("Brass Filter Attack"));
    EXPECT_TRUE(param->getLabel().isEmpty());
    EXPECT_TRUE(param->isMetaParameter());
    // The default is the table default over the maximum: 64 of 127 for this parameter.
    EXPECT_FLOAT_EQ(param->getDefaultValue(), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(param->getValueForText("0.25"), 0.25f);
    // Text is read as a plain number with no scaling into 0..1, so "64" gives 64 rather than
    // 64/127.
    EXPECT_FLOAT_EQ(param->getValueForText("64"), 64.0f);
    EXPECT_EQ(p->getParameters().size(), numParameters);
}

TEST(ParameterObjects, ConvertNormalisedValuesToIntegersByTruncation)
{
    auto p = makeProcessor();
    const int masterVolume = 19; // continuous, reaches the engine
    for (int n = 0; n <= 127; ++n)
    {
        // n/127 times 127, truncated, gives back n for every n in 0..127. So each step must reach
        // the engine unchanged.
        p->parameters[masterVolume]->setValue((float) n / 127.0f);
        renderBlock(*p, 8);
        ASSERT_EQ(engineValue(*p, masterVolume), n);
    }
    // 0.9999 × 127 = 126.987, which truncates to 126 rather than rounding to 127.
    p->parameters[masterVolume]->setValue(0.9999f);
    renderBlock(*p, 8);
    EXPECT_EQ(engineValue(*p, masterVolume), 126);

    const int transpose = 18; // a switch
    // A switch has maximum 1, so x × 1 is truncated: only exactly 1.0 applies 1, while 0.5 and
    // 0.99 give 0. The final 1.0 checks the switch turns back on after being off.
    const struct { float x; int applied; } switchCases[] = { { 1.0f, 1 }, { 0.5f, 0 }, { 0.99f, 0 }, { 1.0f, 1 } };
    for (const auto& c : switchCases)
    {
        p->parameters[transpose]->setValue(c.x);
        renderBlock(*p, 8);
        EXPECT_EQ(engineValue(*p, transpose), c.applied) << c.x;
    }
}

TEST(ParameterObjects, StoreOutOfRangeValuesButApplyNothing)
{
    auto p = makeProcessor();
    // A known in-range value is applied first, so the later out-of-range writes can be shown to
    // leave it untouched.
    p->parameters[19]->setValue(50.0f / 127.0f);
    renderBlock(*p, 8);
    ASSERT_EQ(engineValue(*p, 19), 50);

    for (float x : { -0.01f, 1.5f })
    {
        p->parameters[19]->setValue(x);
        EXPECT_FLOAT_EQ(p->parameters[19]->getStoredValue(), x);
        // getValue clamps into 0..1 for the host, while getStoredValue keeps the raw number.
        EXPECT_FLOAT_EQ(p->parameters[19]->getValue(), x < 0 ? 0.0f : 1.0f); // what a host sees
        const auto echoes = toVector(renderBlock(*p, 8));
        EXPECT_EQ(engineValue(*p, 19), 50) << x;
        // An out-of-range value is neither applied nor echoed as a controller message.
        EXPECT_TRUE(echoes.empty()) << x;
    }
}

TEST(ControllerEcho, CarriesChannelControllerAndValueBytes)
{
    auto p = makeProcessor();
    // As the cases expect, channels 0 and 1 both give status 0xB0 and channels from 16 up give
    // 0xBF. Controller 129 comes out as 0x01, its low seven bits. Controller 74 on channel 3 gives
    // 0xB2 0x4A.
    const struct { int cc; int channel; int value; uint8_t status; uint8_t data1; } cases[] = {
        { 1, 0, 100, 0xB0, 0x01 },  { 1, 1, 100, 0xB0, 0x01 },   { 1, 16, 100, 0xBF, 0x01 },
        { 1, 40, 100, 0xBF, 0x01 }, { 129, 0, 100, 0xB0, 0x01 }, { 74, 3, 5, 0xB2, 0x4A },
    };
    for (const auto& c : cases)
    {
        setMapping(*p, 16, c.cc, c.channel);
        p->parameters[16]->setValue((float) c.value / 127.0f);
        const auto echoes = toVector(renderBlock(*p, 8));
        ASSERT_EQ(echoes.size(), 1u) << c.cc << "/" << c.channel;
        // The leading 1 is the sample position the echo is placed at.
        EXPECT_EQ(echoes[0], (MidiBytes { 1, { c.status, c.data1, (uint8_t) c.value } }));
    }
}

TEST(ControllerEcho, IsSentForEveryApplicationAndNeverForUnmappedParameters)
{
    auto p = makeProcessor();
    // Parameter 0 has no default controller, so applying it sends nothing.
    p->parameters[0]->setValue(1.0f); // flt_atk: no controller
    EXPECT_TRUE(toVector(renderBlock(*p, 8)).empty());

    setMapping(*p, 44, 20, 0); // dly_byp
    p->parameters[44]->setValue(0.0f);
    // Two writes of the same value before one block still give two echoes. Each application is
    // echoed, and repeats are not merged.
    p->parameters[44]->setValue(0.0f);
    const auto echoes = toVector(renderBlock(*p, 8));
    EXPECT_EQ(echoes.size(), 2u);
    // Value 0 on this switch leaves the delay unit off.
    EXPECT_FALSE(p->isEffectOn(44));
}

TEST(ControllerEcho, WhatDoesNotFitInABlockLeavesInTheNextOnesInOrder)
{
    auto p = makeProcessor();
    mapEveryParameterToItsOwnController(*p);
    // 3000 values posted between two blocks: more than a block carries.
    std::vector<int> indices;
    for (int i = 0; i < numParameters; ++i)
        if (parameterTable[i].maxValue == 127 && i != 67) // 67 rebuilds the reverb on every change
            indices.push_back(i);
    // One round more than 3000 divided by the count, so the total posted exceeds 3000.
    const int rounds = 3000 / (int) indices.size() + 1;
    for (int round = 0; round < rounds; ++round)
        for (int i : indices)
            p->parameters[i]->setValue((float) round / 127.0f);

    const auto echoes = collectEchoes(*p);
    ASSERT_GE(echoes.perBlock.size(), 2u);
    // The first block is filled to its cap, and the rest spill into later blocks.
    EXPECT_EQ(echoes.perBlock[0], ZorvanVeltraneAudioProcessor::maxEchoesPerBlock);
    EXPECT_EQ(echoes.total(), rounds * (int) indices.size());
    std::vector<int> expected((size_t) rounds);
    for (int round = 0; round < rounds; ++round)
        expected[(size_t) round] = round;
    for (int i : indices)
        EXPECT_EQ(echoes.values[(size_t) i], expected) << parameterTable[i].id;
}

TEST(ControllerEcho, HostMidiNeverPassesThroughAndEchoesLeaveAtSampleOne)
{
    auto p = makeProcessor();
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 10);
    // The host's note and controller are not passed to the output. The only output is the
    // processor's own echo of the parameter mapped to controller 1, at value 64.
    in.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 20); // mod_dep is mapped to 1
    const auto out = toVector(renderBlock(*p, 64, in));
    ASSERT_EQ(out.size(), 1u);
    // The echo goes out at sample 1, though the incoming controller was at sample 20.
    EXPECT_EQ(out[0], (MidiBytes { 1, { 0xB0, 0x01, 64 } }));
}

TEST(ParameterObjects, NonFiniteAndHugeHostValuesAreStoredButNeverApplied)
{
    auto p = makeProcessor();
    // A known value of 50 is applied first, so each non-finite or huge value can be shown to
    // change nothing.
    p->parameters[19]->setValue(50.0f / 127.0f);
    renderBlock(*p, 8);
    for (float x : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f })
    {
        p->parameters[19]->setValue(x);
        renderBlock(*p, 8);
        EXPECT_EQ(engineValue(*p, 19), 50) << x;
    }
}
