// The on-screen keyboard: keys played with the mouse reach the processor,
// incoming MIDI lights the keys without being sent back, all-notes-off releases.
#include "EditorTestSupport.h"

#include "EditorImages.h"

using namespace zvtest;

namespace
{
/** A point on the key of `note` that no black key covers. */
juce::Point<float> keyPoint(KeyboardCustom& keyboard, int note)
{
    const auto r = keyboard.getRectangleForKey(note);
    return { r.getCentreX(), r.getBottom() - 20.0f };
}

juce::MidiBuffer single(const juce::MidiMessage& m)
{
    juce::MidiBuffer b;
    b.addEvent(m, 0);
    return b;
}

/** Renders a host block carrying `m`, then lets the front panel's 1 ms tick and the keyboard's tick run. */
void receiveFromHost(EditorFixture& f, const juce::MidiMessage& m)
{
    renderRms(*f.processor, single(m), 64);
    f.panel().timerCallback();
    f.panel().getKeyboard()->timerCallback();
}

juce::Image keyArea(EditorFixture& f, int note)
{
    auto& keyboard = *f.panel().getKeyboard();
    const auto r = keyboard.getRectangleForKey(note).toNearestInt().withTop(200).withHeight(40);
    return keyboard.createComponentSnapshot(r, true, 1.0f);
}
} // namespace

TEST(Keyboard, ShowsFortyEightToNinetySixWithoutScrollButtons)
{
    EditorFixture f;
    auto& keyboard = *f.panel().getKeyboard();
    EXPECT_EQ(keyboard.getLowestNote(), 48);
    EXPECT_EQ(keyboard.getHighestNote(), 96);
    EXPECT_EQ(keyboard.getRangeStart(), 48);
    EXPECT_EQ(keyboard.getRangeEnd(), 96);
    EXPECT_EQ(keyboard.getLowestVisibleKey(), 48);
    for (auto* child : keyboard.getChildren()) // the scroll buttons
        EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(keyboard.getWantsKeyboardFocus());
    EXPECT_EQ(keyboard.getRectangleForKey(48).getX(), 0.0f);
    EXPECT_EQ(keyboard.getRectangleForKey(96).getRight(), 1189.0f);

    int white = 0, black = 0;
    for (int note = 48; note <= 96; ++note)
        (juce::MidiMessage::isMidiNoteBlack(note) ? black : white)++;
    EXPECT_EQ(white, 29);
    EXPECT_EQ(black, 20);
}

TEST(Keyboard, AClickedKeyPlaysItsNoteAndTheReleaseStopsIt)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    f.processor->parameters[12]->setValue(0.0f); // shortest strings release
    auto& keyboard = *f.panel().getKeyboard();
    EXPECT_EQ(renderRms(*f.processor), 0.0f);

    keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 60)));
    EXPECT_TRUE(f.panel().getKeyboardState().isNoteOn(1, 60));
    EXPECT_GT(renderRms(*f.processor), 1e-3f);

    keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 60)));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 60));
    renderRms(*f.processor, {}, 44100 * 3);
    EXPECT_LT(renderRms(*f.processor), 1e-4f);
}

TEST(Keyboard, KeysFollowTheMidiChannelSetting)
{
    const struct { int setting; bool sounds; } cases[] = { { 0, true }, { 1, true }, { 3, false }, { 16, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        EditorFixture f;
        ZV_REQUIRE_DESKTOP(f);
        f.processor->globalSettings[settingMidiChannel] = c.setting;
        auto& keyboard = *f.panel().getKeyboard();
        keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 67)));
        keyboard.timerCallback();
        EXPECT_TRUE(keyboard.getKeysDrawnDown()[67]); // lit either way
        EXPECT_EQ(renderRms(*f.processor) > 1e-3f, c.sounds);
        keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 67)));
    }
}

TEST(Keyboard, AnIncomingNoteLightsTheKeyAndIsNotSentBack)
{
    EditorFixture f;
    f.processor->globalSettings[settingMidiChannel] = 1; // the host's channel-5 note itself stays silent
    auto& keyboard = *f.panel().getKeyboard();
    const auto released = keyArea(f, 60);

    receiveFromHost(f, juce::MidiMessage::noteOn(5, 60, (juce::uint8) 100));
    EXPECT_TRUE(f.panel().getKeyboardState().isNoteOn(5, 60));
    EXPECT_TRUE(keyboard.getKeysDrawnDown()[60]);
    EXPECT_FALSE(samePixels(keyArea(f, 60), released)); // drawn pressed
    EXPECT_TRUE(f.processor->incomingMidiForEditor.isEmpty());
    EXPECT_EQ(renderRms(*f.processor), 0.0f); // a channel-1 copy would sound

    receiveFromHost(f, juce::MidiMessage::noteOff(5, 60));
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[60]);
    EXPECT_TRUE(samePixels(keyArea(f, 60), released));
}

TEST(Keyboard, NotesOnAnyChannelShowAndSeveralChangesShowAtTheNextTick)
{
    EditorFixture f;
    auto& keyboard = *f.panel().getKeyboard();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(16, 50, (juce::uint8) 90), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 61, (juce::uint8) 90), 1);
    midi.addEvent(juce::MidiMessage::noteOn(9, 96, (juce::uint8) 90), 2);
    midi.addEvent(juce::MidiMessage::noteOn(2, 30, (juce::uint8) 90), 3); // outside the keyboard
    renderRms(*f.processor, midi, 64);
    f.panel().timerCallback();
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[50]); // not before the keyboard's tick
    keyboard.timerCallback();
    for (int note : { 50, 61, 96 })
        EXPECT_TRUE(keyboard.getKeysDrawnDown()[note]) << note;
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[30]);
}

TEST(Keyboard, AllNotesOffOnAnotherChannelReleasesMouseKeysAndTheProcessorHearsIt)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    f.processor->parameters[12]->setValue(0.0f);
    auto& keyboard = *f.panel().getKeyboard();
    keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 72)));
    EXPECT_GT(renderRms(*f.processor), 1e-3f);

    receiveFromHost(f, juce::MidiMessage::allNotesOff(2));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 72));
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[72]);
    renderRms(*f.processor, {}, 44100 * 3);
    EXPECT_LT(renderRms(*f.processor), 1e-4f);
    keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 72)));
}

TEST(Keyboard, AllNotesOffOnChannelOneReleasesTheKeyOnlyOnScreen)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    f.processor->parameters[12]->setValue(0.0f);
    auto& keyboard = *f.panel().getKeyboard();
    keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 72)));
    renderRms(*f.processor);

    receiveFromHost(f, juce::MidiMessage::allNotesOff(1));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 72));
    keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 72))); // no longer down: no note-off either
    renderRms(*f.processor, {}, 44100 * 3);
    EXPECT_GT(renderRms(*f.processor), 1e-3f); // the processor still holds the note
}

TEST(Keyboard, TheHighestKeyIsDrawnWithItsOwnPicture)
{
    EditorFixture f;
    auto& keyboard = *f.panel().getKeyboard();
    const auto top = keyboard.getRectangleForKey(96).toNearestInt();
    const auto snapshot = keyboard.createComponentSnapshot(top, true, 1.0f);
    const auto picture = loadEditorImage("key_C_last_png").getClippedImage({ 0, 0, 41, 254 });
    ASSERT_EQ(snapshot.getWidth(), 41);
    EXPECT_TRUE(samePixels(snapshot, picture));
}
