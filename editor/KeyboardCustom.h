#pragma once
// The on-screen keyboard, painted from key pictures (a released and a pressed
// half per key). Mouse clicks are the framework's and change the watched
// juce::MidiKeyboardState; the owner listens to that state to play notes and
// feeds it with incoming MIDI so that received notes move the keys.
// Message thread only.

#include <juce_audio_utils/juce_audio_utils.h>

class KeyboardCustom : public juce::MidiKeyboardComponent
{
public:
    KeyboardCustom(juce::MidiKeyboardState& keyState, juce::MidiKeyboardComponent::Orientation keyOrientation);
    ~KeyboardCustom() override;

    /** Sets the drawn range and the framework's range together; always use this. */
    void setAvailableRange(int lowest, int highest);

    /** Black-key left edges (pixels within a 287-px octave from C) and white-key ordinals. */
    void setBlackKeyPositions();

    /** Loads and cuts the key pictures, then sets the black-key proportions (27/41, 157/254). */
    void loadKeyImages();

    /** Every 50 ms: when a note changed since the last tick, repaints the whole
        keyboard once for each key whose drawn state differs from the state. */
    void timerCallback() override;

    void paint(juce::Graphics& g) override;

    /** Key positions for layout and mouse hits, as the keys are drawn: white keys
        41 px apart, black keys at their fixed left edges (keyGeometry) and
        blackKeyWidth wide, so a click lands on the key drawn under the pointer.
        Scaled with targetKeyWidth (41 px draws the pictures at their own size). */
    juce::Range<float> getKeyPosition(int midiNoteNumber, float targetKeyWidth) const override;

    /** Handed unchanged to the parent: the keyboard never scrolls itself. */
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** Notes drawn pressed at the last timer tick. */
    const juce::BigInteger& getKeysDrawnDown() const noexcept { return keysDrawnDown; }
    int getLowestNote() const noexcept { return lowestNote; }
    int getHighestNote() const noexcept { return highestNote; }

private:
    void handleNoteOn(juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    bool isNoteDown(int note) const;

    static constexpr int whiteKeyWidth = 41;
    static constexpr int whiteKeyHeight = 254;
    static constexpr int blackKeyPictureWidth = 27;
    static constexpr int blackKeyHeight = 157;

    juce::MidiKeyboardState* noteState;
    juce::Image whiteUpImages[7], whiteDownImages[7];
    juce::Image lastKeyUpImage, lastKeyDownImage;
    juce::Image blackUpImages[5], blackDownImages[5];
    juce::BigInteger keysDrawnDown;
    float keyGeometry[12] {};
    int octaveWidth = 287; // 7 white keys of 41 px
    float blackKeyWidth = 27.0f;
    int lowestNote = 36, highestNote = 84;
    int channelMask = 0xffff; // notes on any channel show
    static constexpr juce::uint8 whiteNotes[7] = { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr juce::uint8 blackNotes[5] = { 1, 3, 6, 8, 10 };
    bool noteStateChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KeyboardCustom)
};
