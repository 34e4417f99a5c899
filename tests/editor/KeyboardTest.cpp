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
    // A point 20 pixels above the bottom of the key, where a white key has no black key over it;
    // the point is centred horizontally on the key.
    const auto r = keyboard.getRectangleForKey(note);
    return { r.getCentreX(), r.getBottom() - 20.0f };
}

juce::MidiBuffer single(const juce::MidiMessage& m)
{
    juce::MidiBuffer b;
    // The message is placed at sample 0 of the block.
    b.addEvent(m, 0);
    return b;
}

/** Renders a host block carrying `m`, then lets the front panel's 1 ms tick and the keyboard's tick run. */
void receiveFromHost(EditorFixture& f, const juce::MidiMessage& m)
{
    // A 64-sample block with the message. The panel's tick runs before the keyboard's tick because
    // the keyboard draws only on its own tick, as a later test shows.
    renderRms(*f.processor, single(m), 64);
    f.panel().timerCallback();
    f.panel().getKeyboard()->timerCallback();
}

int noteAt(KeyboardCustom& keyboard, juce::Point<float> p) { return keyboard.getNoteAndVelocityAtPosition(p).note; }

/** True when every opaque pixel of `picture` shows unchanged in `drawn` and most of the picture is opaque. */
bool showsOpaquePixelsOf(const juce::Image& drawn, const juce::Image& picture)
{
    // Images of different sizes never match.
    if (drawn.getWidth() != picture.getWidth() || drawn.getHeight() != picture.getHeight())
        return false;
    int opaque = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt(x, y).getAlpha() == 255)
            {
                if (drawn.getPixelAt(x, y) != picture.getPixelAt(x, y))
                    return false;
                ++opaque;
            }
    // More than three quarters of the picture must be opaque, so that a mostly transparent picture
    // cannot pass trivially. For a 27 by 157 key that is more than 3179 of its 4239 pixels.
    return opaque > picture.getWidth() * picture.getHeight() * 3 / 4;
}

juce::Image keyArea(EditorFixture& f, int note)
{
    auto& keyboard = *f.panel().getKeyboard();
    // A 40-pixel strip from y 200, in the lower part of the key.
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
    // The visible range and the playable range are both 48 to 96, four octaves plus the top C.
    EXPECT_EQ(keyboard.getRangeStart(), 48);
    EXPECT_EQ(keyboard.getRangeEnd(), 96);
    EXPECT_EQ(keyboard.getLowestVisibleKey(), 48);
    for (auto* child : keyboard.getChildren()) // the scroll buttons
        EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(keyboard.getWantsKeyboardFocus());
    EXPECT_EQ(keyboard.getRectangleForKey(48).getX(), 0.0f);
    // 29 white keys at 41 pixels each give 29 * 41 = 1189.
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
    // With no keys down the processor renders pure silence.
    EXPECT_EQ(renderRms(*f.processor), 0.0f);

    keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 60)));
    EXPECT_TRUE(f.panel().getKeyboardState().isNoteOn(1, 60));
    EXPECT_GT(renderRms(*f.processor), 1e-3f);

    keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 60)));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 60));
    // About three seconds of audio at 44100 samples per second, for the release to die away.
    renderRms(*f.processor, {}, 44100 * 3);
    EXPECT_LT(renderRms(*f.processor), 1e-4f);
}

TEST(Keyboard, KeysFollowTheMidiChannelSetting)
{
    // Settings 0 and 1 let the mouse-played key sound; settings 3 and 16 keep it silent.
    const struct { int setting; bool sounds; } cases[] = { { 0, true }, { 1, true }, { 3, false }, { 16, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        EditorFixture f;
        ZV_REQUIRE_DESKTOP(f);
        f.processor->globalSettings[settingMidiChannel] = c.setting;
        auto& keyboard = *f.panel().getKeyboard();
        keyboard.mouseDown(mouseEvent(keyboard, keyPoint(keyboard, 67)));
        // Runs the keyboard's own tick so its drawn keys update without waiting for a real timer.
        keyboard.timerCallback();
        EXPECT_TRUE(keyboard.getKeysDrawnDown()[67]); // lit either way
        EXPECT_EQ(renderRms(*f.processor) > 1e-3f, c.sounds);
        // Each case releases its key before the next case builds a new fixture.
        keyboard.mouseUp(mouseEvent(keyboard, keyPoint(keyboard, 67)));
    }
}

TEST(Keyboard, AnIncomingNoteLightsTheKeyAndIsNotSentBack)
{
    EditorFixture f;
    // Setting 1 with the note arriving on channel 5: the processor plays nothing, so any sound
    // could only come from the keyboard echoing the note on channel 1.
    f.processor->globalSettings[settingMidiChannel] = 1; // the host's channel-5 note itself stays silent
    auto& keyboard = *f.panel().getKeyboard();
    const auto released = keyArea(f, 60);

    receiveFromHost(f, juce::MidiMessage::noteOn(5, 60, (juce::uint8) 100));
    EXPECT_TRUE(f.panel().getKeyboardState().isNoteOn(5, 60));
    EXPECT_TRUE(keyboard.getKeysDrawnDown()[60]);
    // Compared against the picture taken before the note arrived.
    EXPECT_FALSE(samePixels(keyArea(f, 60), released)); // drawn pressed
    // After the panel's tick the processor's queue of incoming MIDI for the editor is empty.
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
    // Note 30 lies below the lowest key, 48.
    midi.addEvent(juce::MidiMessage::noteOn(2, 30, (juce::uint8) 90), 3); // outside the keyboard
    renderRms(*f.processor, midi, 64);
    f.panel().timerCallback();
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[50]); // not before the keyboard's tick
    keyboard.timerCallback();
    for (int note : { 50, 61, 96 })
        EXPECT_TRUE(keyboard.getKeysDrawnDown()[note]) << note;
    // Note 30 shows nowhere, since no key exists for it.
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

    // An all-notes-off on channel 2 releases the mouse-held channel-1 key on screen, and the
    // processor stops the note as well.
    receiveFromHost(f, juce::MidiMessage::allNotesOff(2));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 72));
    EXPECT_FALSE(keyboard.getKeysDrawnDown()[72]);
    renderRms(*f.processor, {}, 44100 * 3);
    EXPECT_LT(renderRms(*f.processor), 1e-4f);
    // The mouse release comes after the key is already up.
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

    // On channel 1 the all-notes-off clears only the keyboard state; the processor keeps the note
    // because the later mouse release sends no note-off.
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
    // Only the first 41 by 254 pixels of the picture are compared.
    const auto picture = loadEditorImage("key_C_last_png").getClippedImage({ 0, 0, 41, 254 });
    ASSERT_EQ(snapshot.getWidth(), 41);
    EXPECT_TRUE(samePixels(snapshot, picture));
}

TEST(Keyboard, ClicksHitTheBlackKeysWhereTheyAreDrawnUpToTheirEdges)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    auto& keyboard = *f.panel().getKeyboard();
    const auto keyboardImage = keyboard.createComponentSnapshot(keyboard.getLocalBounds(), true, 1.0f);
    // Left edges of the 27-px black keys within a 287-px octave from C.
    const struct { int pitchClass; int left; const char* picture; } blackKeys[] = {
        { 1, 23, "key_Cs_png" }, { 3, 75, "key_Ds_png" }, { 6, 146, "key_Fs_png" }, { 8, 192, "key_Gs_png" }, { 10, 238, "key_As_png" },
    };
    for (int octave = 0; octave < 4; ++octave)
        for (const auto& key : blackKeys)
        {
            const int note = 48 + 12 * octave + key.pitchClass;
            // An octave is 7 white keys of 41 pixels, 287 in all, and black-key positions repeat
            // every octave.
            const float left = (float) (287 * octave + key.left);
            SCOPED_TRACE(testing::Message() << "note " << note << " drawn at x " << left);

            // Drawn there: the released picture shows in exactly these pixels.
            const juce::Rectangle<int> drawn((int) left, 0, 27, 157);
            const auto picture = loadEditorImage(key.picture).getClippedImage({ 0, 0, 27, 157 });
            EXPECT_TRUE(showsOpaquePixelsOf(keyboardImage.getClippedImage(drawn), picture));
            // Moving the area one pixel right must fail, which pins the exact x.
            EXPECT_FALSE(showsOpaquePixelsOf(keyboardImage.getClippedImage(drawn.translated(1, 0)), picture));
            EXPECT_EQ(keyboard.getRectangleForKey(note), drawn.toFloat());

            // Hit there: inside both edges the black key, just outside them and below it the white neighbours.
            EXPECT_EQ(noteAt(keyboard, { left + 0.5f, 100.0f }), note);
            EXPECT_EQ(noteAt(keyboard, { left + 26.5f, 100.0f }), note);
            EXPECT_EQ(noteAt(keyboard, { left + 26.5f, 156.5f }), note);
            EXPECT_EQ(noteAt(keyboard, { left - 0.5f, 100.0f }), note - 1);
            EXPECT_EQ(noteAt(keyboard, { left + 27.5f, 100.0f }), note + 1);
            // Just below the black key, the hit is the same white key as at y 250 deep in the
            // white key.
            EXPECT_EQ(noteAt(keyboard, { left + 26.5f, 157.5f }), noteAt(keyboard, { left + 26.5f, 250.0f }));
        }

    // A click near the right edge of the drawn D sharp plays D sharp, not E.
    const juce::Point<float> nearEdge(75.0f + 26.0f, 100.0f);
    keyboard.mouseDown(mouseEvent(keyboard, nearEdge));
    EXPECT_TRUE(f.panel().getKeyboardState().isNoteOn(1, 51));
    EXPECT_FALSE(f.panel().getKeyboardState().isNoteOn(1, 52));
    keyboard.mouseUp(mouseEvent(keyboard, nearEdge));
}

TEST(Keyboard, WhiteKeysKeepTheirFortyOnePixelPlaces)
{
    EditorFixture f;
    auto& keyboard = *f.panel().getKeyboard();
    int white = 0;
    for (int note = 48; note <= 96; ++note)
        if (!juce::MidiMessage::isMidiNoteBlack(note))
        {
            // Each white key sits at its white-key index times 41, full height, no matter where
            // the black keys lie.
            EXPECT_EQ(keyboard.getRectangleForKey(note), juce::Rectangle<float>(41.0f * (float) white, 0.0f, 41.0f, 254.0f)) << note;
            ++white;
        }
}
