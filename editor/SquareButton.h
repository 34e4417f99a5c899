#pragma once
// A flat push button drawn with graphics primitives: a dark rounded face with
// its text centred, white at rest and grey while held. Used for the MIDI map
// buttons of the settings page and for "Done" and "Abort" of the learn window.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class SquareButton : public juce::Button
{
public:
    /** mode 1 is the momentary button, the only one the editor builds. */
    SquareButton(const juce::String& text, int mode);
    ~SquareButton() override;

    /** Any mouse button acts; the release calls onClick wherever the pointer is.
        Button listeners are never called. */
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void paintButton(juce::Graphics& g, bool isHighlighted, bool isDown) override;

    /** Font height for a button `height` pixels high: 0.55 x height, at most 20. */
    static float fontHeightFor(int height) noexcept;

    bool isPressed() const noexcept { return pressed; }

    int mode;

private:
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SquareButton)
};
