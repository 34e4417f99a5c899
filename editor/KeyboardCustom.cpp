/*
 * Draws a horizontal MIDI keyboard from per-key pictures and leaves mouse handling to
 * juce::MidiKeyboardComponent. The constructor fills the octave geometry, sets the key width and
 * range, then loads and cuts the pictures. getKeyPosition gives the framework key rectangles that
 * match that geometry. A note change in the shared juce::MidiKeyboardState only raises a flag;
 * timerCallback then compares each key in range with the bitmask of keys drawn down and asks for
 * repaints. paint draws white keys through getRectangleForKey and black keys from keyGeometry.
 */
#include "KeyboardCustom.h"

#include "EditorImages.h"

KeyboardCustom::KeyboardCustom(juce::MidiKeyboardState& keyState, juce::MidiKeyboardComponent::Orientation keyOrientation)
    : juce::MidiKeyboardComponent(keyState, keyOrientation), noteState(&keyState)
{
    // The key layout (getKeyPosition) reads the geometry: fill it before the
    // first layout below.
    setBlackKeyPositions();
    blackKeyWidth = (float) blackKeyPictureWidth;
    // 287 px for the 41 px white key; getKeyPosition and paint both step from octave to octave by
    // this width.
    octaveWidth = 7 * whiteKeyWidth;
    // Mouse clicks still play notes; only computer-keyboard focus is refused.
    setWantsKeyboardFocus(false);
    setKeyWidth((float) whiteKeyWidth);
    // Goes through this class's own setAvailableRange, so lowestNote and highestNote follow the
    // framework's range.
    setAvailableRange(36, 84);
    // Comes last because it also sets the black-key proportions.
    loadKeyImages();
}

KeyboardCustom::~KeyboardCustom() = default;

void KeyboardCustom::setAvailableRange(int lowest, int highest)
{
    lowestNote = lowest;
    highestNote = highest;
    // Both copies must agree: paint and timerCallback loop over lowestNote..highestNote, while the
    // framework's range fixes layout and mouse hits.
    juce::MidiKeyboardComponent::setAvailableRange(lowest, highest);
}

void KeyboardCustom::setBlackKeyPositions()
{
    const float geometry[12] = { 0, 23, 1, 75, 2, 3, 146, 4, 192, 5, 238, 6 };
    std::copy(std::begin(geometry), std::end(geometry), keyGeometry);
}

void KeyboardCustom::loadKeyImages()
{
    const char* whiteNames[7] = { "key_C_png", "key_D_png", "key_E_png", "key_F_png", "key_G_png", "key_A_png", "key_B_png" };
    const char* blackNames[5] = { "key_Cs_png", "key_Ds_png", "key_Fs_png", "key_Gs_png", "key_As_png" };
    const juce::Rectangle<int> whiteUp(0, 0, whiteKeyWidth, whiteKeyHeight), whiteDown(0, whiteKeyHeight + 1, whiteKeyWidth, whiteKeyHeight);
    const juce::Rectangle<int> blackUp(0, 0, blackKeyPictureWidth, blackKeyHeight), blackDown(0, blackKeyHeight + 1, blackKeyPictureWidth, blackKeyHeight);

    // getClippedImage cuts the pressed halves to the picture (253 and 156 rows).
    auto cut = [](const juce::Image& image, juce::Rectangle<int> area) {
        // A picture that failed to load leaves an invalid image, which paint skips, so that key
        // shows only the background colour.
        return image.isValid() ? image.getClippedImage(area) : juce::Image();
    };
    for (int i = 0; i < 7; ++i)
    {
        const auto picture = loadEditorImage(whiteNames[i]);
        whiteUpImages[i] = cut(picture, whiteUp);
        // The pressed half starts one row below the released one, at row whiteKeyHeight + 1 = 255.
        whiteDownImages[i] = cut(picture, whiteDown);
    }
    const auto last = loadEditorImage("key_C_last_png");
    // The highest key in range uses its own picture (see paint).
    lastKeyUpImage = cut(last, whiteUp);
    lastKeyDownImage = cut(last, whiteDown);
    for (int i = 0; i < 5; ++i)
    {
        const auto picture = loadEditorImage(blackNames[i]);
        blackUpImages[i] = cut(picture, blackUp);
        blackDownImages[i] = cut(picture, blackDown);
    }

    // 27 / 41 of a white key, which is the width of the black picture.
    setBlackNoteWidthProportion((float) blackKeyPictureWidth / (float) whiteKeyWidth);
    setBlackNoteLengthProportion(0.61811024f); // 157 / 254
}

juce::Range<float> KeyboardCustom::getKeyPosition(int midiNoteNumber, float targetKeyWidth) const
{
    // The framework's own layout puts black keys at proportional offsets that
    // differ from the pictures by up to 4 px; the white-key entries of
    // keyGeometry are the key's ordinal in the octave, the black ones pixels.
    const int pitchClass = midiNoteNumber % 12;
    const float scale = targetKeyWidth / (float) whiteKeyWidth;
    const float octaveStart = (float) (midiNoteNumber / 12) * (float) octaveWidth * scale;
    if (juce::MidiMessage::isMidiNoteBlack(pitchClass))
    {
        // Example at targetKeyWidth 41 (scale 1): note 61 has pitch class 1 and octave 5, so start
        // = 5 * 287 + 23 = 1458 and the key spans 1458..1485.
        const float start = octaveStart + keyGeometry[pitchClass] * scale;
        return { start, start + blackKeyWidth * scale };
    }
    // White keys use the entry as an ordinal: note 64 (E, ordinal 2) starts at 1435 + 2 * 41 =
    // 1517.
    const float start = octaveStart + keyGeometry[pitchClass] * targetKeyWidth;
    return { start, start + targetKeyWidth };
}

// Only flags the change; the next timer tick works out which keys to redraw.
void KeyboardCustom::handleNoteOn(juce::MidiKeyboardState*, int, int, float) { noteStateChanged = true; }
void KeyboardCustom::handleNoteOff(juce::MidiKeyboardState*, int, int, float) { noteStateChanged = true; }

bool KeyboardCustom::isNoteDown(int note) const
{
    // Notes outside 0..127 read as up; channelMask 0xffff takes all 16 channels.
    return note >= 0 && note < 128 && noteState->isNoteOnForChannels(channelMask, note);
}

void KeyboardCustom::timerCallback()
{
    if (!noteStateChanged)
        return;
    // Cleared before the scan. Keys outside lowestNote..highestNote are never compared or
    // recorded.
    noteStateChanged = false;

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const bool on = isNoteDown(note);
        if (on != keysDrawnDown[note])
        {
            keysDrawnDown.setBit(note, on);
            // repaint invalidates the whole component, not just the key that changed.
            repaint();
        }
    }
}

void KeyboardCustom::paint(juce::Graphics& g)
{
    // Shows in any gap the pictures leave and in place of keys whose picture is missing.
    g.fillAll(findColour(juce::MidiKeyboardComponent::blackNoteColourId));

    auto drawStretched = [&g](const juce::Image& picture, juce::Rectangle<float> area) {
        if (picture.isValid())
            g.drawImage(picture, area, juce::RectanglePlacement::stretchToFit);
    };

    for (int octave = 0; octave <= 120; octave += 12)
        for (int i = 0; i < 7; ++i)
        {
            const int note = octave + whiteNotes[i];
            if (note < lowestNote || note > highestNote)
                continue;
            const bool last = note == highestNote;
            // The topmost note in range uses the separate last-key picture.
            const auto& up = last ? lastKeyUpImage : whiteUpImages[i];
            const auto& down = last ? lastKeyDownImage : whiteDownImages[i];
            // White keys are stretched to the framework's rectangle, which comes from
            // getKeyPosition.
            drawStretched(isNoteDown(note) ? down : up, getRectangleForKey(note));
        }

    // Black keys over the white ones, from the fixed octave geometry; the layout
    // assumes the lowest note is a C and the keyboard is horizontal.
    const int firstOctaveShift = octaveWidth * (((int) getLowestVisibleKey() - lowestNote) / 12);
    for (int octave = 0; octave <= 120; octave += 12)
        for (int i = 0; i < 5; ++i)
        {
            const int note = octave + blackNotes[i];
            if (note < lowestNote || note > highestNote)
                continue;
            // Example: lowestNote 48 and lowest visible key 48 give a shift of 0; note 61 gives
            // 287 * (13 / 12) = 287, plus keyGeometry[1] = 23, so x = 310.
            const float x = (float) (octaveWidth * ((note - lowestNote) / 12)) + keyGeometry[note % 12] - (float) firstOctaveShift;
            const auto& picture = isNoteDown(note) ? blackDownImages[i] : blackUpImages[i];
            if (picture.isValid())
                drawStretched(picture, { x, 0.0f, (float) picture.getWidth(), (float) picture.getHeight() });
        }
}

void KeyboardCustom::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Hands the event on unchanged, so MainSection sees the keyboard as the event component.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event, wheel);
}
