// Incoming MIDI: notes, the channel filter, program change, controllers through
// the map, MIDI learn and the editor's copy.
#include "TestSupport.h"

using namespace zvtest;

namespace
{
// Renders one block from silence with the given MIDI and measures channel 0 over the second half
// only. With the default 8192 samples that is samples 4096 to 8191, which skips any onset.
float rmsAfter(ZorvanVeltraneAudioProcessor& p, juce::MidiBuffer midi, int samples = 8192)
{
    juce::AudioBuffer<float> audio(2, samples);
    audio.clear();
    p.processBlock(audio, midi);
    return audio.getRMSLevel(0, samples / 2, samples / 2);
}

juce::MidiBuffer single(const juce::MidiMessage& m, int position = 0)
{
    juce::MidiBuffer b;
    b.addEvent(m, position);
    return b;
}

void setMapping(ZorvanVeltraneAudioProcessor& p, int index, MidiCcMapping m) { p.midiMap.set(index, m); }

// Sends one controller in an 8-sample block and returns the target's normalized value.
float valueAfterController(ZorvanVeltraneAudioProcessor& p, int index, int channel, int cc, int value)
{
    renderBlock(p, 8, single(juce::MidiMessage::controllerEvent(channel, cc, value)));
    return p.parameters[index]->getValue();
}
} // namespace

TEST(MidiInput, PlaysNotesFortyEightToNinetySixOnly)
{
    const struct { int note; bool sounds; } cases[] = { { 47, false }, { 48, true }, { 72, true }, { 96, true }, { 97, false } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // The note starts at sample 200. Silent cases must give exactly 0, not merely a low level.
        const float rms = rmsAfter(*p, single(juce::MidiMessage::noteOn(1, c.note, (juce::uint8) 100), 200));
        if (c.sounds)
            EXPECT_GT(rms, 1e-3f) << c.note;
        else
            EXPECT_EQ(rms, 0.0f) << c.note;
    }
}

TEST(MidiInput, NoteOnWithVelocityZeroReleasesTheKey)
{
    auto p = makeProcessor();
    p->parameters[12]->setValue(0.0f); // shortest strings sustain
    rmsAfter(*p, single(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100)));
    // A velocity-0 note-on, followed by 132300 samples for the release to die out. The next block
    // must then be near silent.
    rmsAfter(*p, single(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0)), 44100 * 3);
    EXPECT_LT(rmsAfter(*p, {}), 1e-4f);
}

// A setting of 0 accepts every channel; 1 to 16 accepts only that channel.
TEST(MidiInput, ChannelSettingFiltersNotesIncludingTheOnScreenKeyboard)
{
    const struct { int setting; int channel; bool sounds; } cases[] = {
        { 0, 1, true }, { 0, 9, true }, { 5, 5, true }, { 5, 1, false },
        // Outside 0..16 the setting acts as its default, all channels.
        { 17, 1, true }, { 17, 16, true }, { -3, 2, true },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->globalSettings[settingMidiChannel] = c.setting;
        const float rms = rmsAfter(*p, single(juce::MidiMessage::noteOn(c.channel, 60, (juce::uint8) 100)));
        EXPECT_EQ(rms > 1e-3f, c.sounds) << "setting " << c.setting << " channel " << c.channel;
    }

    // handleMidiMessage is the path the on-screen keyboard uses, and it must obey the same channel
    // setting as host MIDI.
    auto p = makeProcessor();
    p->globalSettings[settingMidiChannel] = 5;
    p->handleMidiMessage(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100)); // as the on-screen keyboard sends
    EXPECT_EQ(rmsAfter(*p, {}), 0.0f);
    p->globalSettings[settingMidiChannel] = 0;
    p->handleMidiMessage(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    EXPECT_GT(rmsAfter(*p, {}), 1e-3f);
}

TEST(MidiInput, NoteAtTheEndOfABlockSoundsFromItsFirstSample)
{
    // Every event is handled before the block renders, whatever its position.
    juce::AudioBuffer<float> audio[2] = { { 2, 4096 }, { 2, 4096 } };
    for (int i = 0; i < 2; ++i)
    {
        auto p = makeProcessor();
        audio[i].clear();
        auto midi = single(juce::MidiMessage::noteOn(1, 72, (juce::uint8) 100), i == 0 ? 0 : 4000);
        p->processBlock(audio[i], midi);
    }
    // Confirms the late note sounds, so the sample-by-sample match below cannot pass on two silent
    // buffers.
    EXPECT_GT(audio[1].getMagnitude(0, 0, 4096), 0.0f);
    for (int s = 0; s < 4096; ++s)
        ASSERT_EQ(audio[0].getSample(0, s), audio[1].getSample(0, s)) << s;
}

TEST(MidiInput, ProgramChangeFollowsTheSetting)
{
    auto p = makeProcessor();
    renderBlock(*p, 8, single(juce::MidiMessage::programChange(1, 5)));
    // With the receive setting at its default, program change 5 is ignored.
    EXPECT_EQ(p->getCurrentProgram(), 0);
    p->globalSettings[settingReceiveProgramChange] = 1;
    renderBlock(*p, 8, single(juce::MidiMessage::programChange(1, 5)));
    EXPECT_EQ(p->getCurrentProgram(), 5);
}

TEST(MidiInput, ControllersScaleThroughTheMapRange)
{
    // The expected values fit this rule: clamp the controller into min..max, scale by (v - min) *
    // 127 / (max - min) and drop the fraction. So 60 in 20..100 gives 40 * 127 / 80 = 63.5, which
    // becomes 63. A reversed range gives 127 minus the forward result, so 60 in 100..20 gives 64.
    const struct { int minValue, maxValue, controllerValue, expected; } cases[] = {
        { 0, 127, 64, 64 },  { 0, 127, 127, 127 }, { 20, 100, 100, 127 }, { 20, 100, 60, 63 },
        { 20, 100, 120, 127 }, { 20, 100, 10, 0 },  { 127, 0, 127, 0 },    { 127, 0, 0, 127 },
        { 100, 20, 60, 64 },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // Channel 0 in the mapping lets the channel-3 controller through.
        setMapping(*p, 16, { 1, 0, c.minValue, c.maxValue });
        EXPECT_FLOAT_EQ(valueAfterController(*p, 16, 3, 1, c.controllerValue), (float) c.expected / 127.0f)
            << c.minValue << ".." << c.maxValue << " value " << c.controllerValue;
    }
}

TEST(MidiInput, ControllerChannelMustMatchUnlessTheMappingTakesAny)
{
    auto p = makeProcessor();
    setMapping(*p, 16, { 1, 4, 0, 127 });
    // Channel 3 does not match the mapping's channel 4, so the parameter stays at 0.
    EXPECT_FLOAT_EQ(valueAfterController(*p, 16, 3, 1, 100), 0.0f);
    EXPECT_FLOAT_EQ(valueAfterController(*p, 16, 4, 1, 100), 100.0f / 127.0f);
}

TEST(MidiInput, AnEmptyRangeStopsTheScanAtTheFirstMatch)
{
    auto p = makeProcessor();
    setMapping(*p, 0, { 7, 0, 50, 50 }); // flt_atk, before com_mst which the default map puts on 7
    const float before = p->parameters[19]->getValue();
    // The scan stops at index 0 even though the range is empty. The empty range gives 64 whatever
    // the controller value, so parameter 19 is never reached.
    valueAfterController(*p, 0, 1, 7, 10);
    EXPECT_FLOAT_EQ(p->parameters[19]->getValue(), before);
    EXPECT_FLOAT_EQ(p->parameters[0]->getValue(), 64.0f / 127.0f);
}

TEST(MidiInput, LearnCapturesControllerAndChannelAndDrivesTheTargetAtOnce)
{
    auto p = makeProcessor();
    // A controller number of -1 leaves parameter 30 with no controller until learn assigns one.
    setMapping(*p, 30, { -1, 0, 0, 127 });
    p->midiLearnTarget = 30;
    EXPECT_FLOAT_EQ(valueAfterController(*p, 30, 3, 74, 100), 100.0f / 127.0f);
    // Learn takes the controller and channel from the message and keeps the range that was set.
    EXPECT_EQ(p->midiMap.get(30), (MidiCcMapping { 74, 3, 0, 127 }));

    // The target stays armed: the next controller overwrites the capture.
    valueAfterController(*p, 30, 2, 75, 10);
    EXPECT_EQ(p->midiMap.get(30), (MidiCcMapping { 75, 2, 0, 127 }));
}

TEST(MidiInput, EveryHostEventIsCopiedForTheEditorEvenWhenIgnored)
{
    auto p = makeProcessor();
    // Channel 2 filters out the channel-1 note, yet the editor copy must still hold all three
    // events with their positions.
    p->globalSettings[settingMidiChannel] = 2;
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 30, (juce::uint8) 90), 3);
    in.addEvent(juce::MidiMessage::pitchWheel(2, 9000), 7);
    in.addEvent(juce::MidiMessage::noteOff(2, 60), 11);
    renderBlock(*p, 32, in);

    juce::MidiBuffer copy;
    // popAllInto drains the queue, so it must be empty afterwards.
    p->incomingMidiForEditor.popAllInto(copy);
    EXPECT_EQ(toVector(copy), toVector(in));
    EXPECT_TRUE(p->incomingMidiForEditor.isEmpty());
}

TEST(MidiInput, TheEditorCopyIsBoundedWhenNobodyDrainsIt)
{
    auto p = makeProcessor();
    juce::MidiBuffer in;
    // Each block carries 1000 three-byte controller events, so 20 blocks send 20000 in all.
    for (int i = 0; i < 1000; ++i)
        in.addEvent(juce::MidiMessage::controllerEvent(1, 80, i & 127), 0);
    for (int block = 0; block < 20; ++block)
        renderBlock(*p, 8, in);

    int count = 0;
    p->incomingMidiForEditor.popAll([&](const uint8_t*, int len, int) {
        EXPECT_EQ(len, 3);
        ++count;
    });
    // More than one block's worth is kept, but fewer than all 20000, so the copy is capped rather
    // than unbounded.
    EXPECT_GT(count, 1000);
    EXPECT_LT(count, 20000);
}
