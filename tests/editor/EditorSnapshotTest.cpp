// The editor drawn offscreen and written to PNG files under the build tree, for
// a person to look at; the checks here only catch an empty or unscaled picture.
#include "EditorTestSupport.h"

#include <algorithm>

using namespace zvtest;

TEST(EditorSnapshot, TheMainAndEffectsHalvesAreDrawnAndWritten)
{
    const struct { int page; int windowSize; const char* name; } cases[] = {
        { 0, 2, "editor-main" }, { 1, 2, "editor-effects" }, { 0, 1, "editor-main-small" }, { 1, 4, "editor-effects-larger" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto processor = makeProcessor();
        processor->effectsPageShown = c.page;
        processor->globalSettings[settingWindowSize] = c.windowSize;
        processor->parameters[34]->setValue(1.0f); // the phaser on: its light lit
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
        window.timerCallback();

        const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(image.getWidth(), editor->getWidth());
        EXPECT_EQ(image.getHeight(), editor->getHeight());
        const auto file = writeSnapshot(image, c.name);
        EXPECT_TRUE(file.existsAsFile());

        // The background is drawn: the picture is not all one colour.
        const auto corner = image.getPixelAt(image.getWidth() / 2, image.getHeight() / 3);
        bool varied = false;
        for (int x = 0; x < image.getWidth() && !varied; x += 7)
            varied = image.getPixelAt(x, image.getHeight() / 3) != corner;
        EXPECT_TRUE(varied);
    }
}

TEST(EditorSnapshot, KeysHeldByIncomingNotesAreDrawnPressed)
{
    EditorFixture f;
    f.window().timerCallback();
    auto& keyboard = *f.panel().getKeyboard();
    auto snapshot = [&f] { return f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f); };
    const auto before = snapshot();

    const int held[] = { 48, 60, 61, 64, 67, 70, 96 };
    juce::MidiBuffer midi;
    for (int note : held)
        midi.addEvent(juce::MidiMessage::noteOn(3, note, (juce::uint8) 100), 0);
    renderRms(*f.processor, midi, 64);
    f.panel().timerCallback();
    keyboard.timerCallback();
    f.window().timerCallback();
    const auto after = snapshot();
    EXPECT_TRUE(writeSnapshot(after, "editor-keys-pressed").existsAsFile());

    // Each key's own area in the editor's picture: a white key below the black
    // keys, a black key whole. Held keys change there, the others do not.
    for (int note = 48; note <= 96; ++note)
    {
        SCOPED_TRACE(note);
        auto area = keyboard.getRectangleForKey(note).toNearestInt();
        if (!juce::MidiMessage::isMidiNoteBlack(note))
            area = area.withTop(170).withBottom(240);
        area = f.editor->getLocalArea(&keyboard, area).reduced(2);
        ASSERT_FALSE(area.isEmpty());
        const bool isHeld = std::find(std::begin(held), std::end(held), note) != std::end(held);
        EXPECT_EQ(samePixels(before.getClippedImage(area), after.getClippedImage(area)), !isHeld);
    }
}
