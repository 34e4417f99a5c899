#pragma once
// A 350 x 35 horizontal slider in whole steps that draws its own name at the
// left (140 px), a coloured bar with a thumb and the value's display text
// (170 px), and keeps the framework's editable number box at the right (40 px).
// The edit page uses one per parameter, with 1 step (a switch) or 127.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class CompositeSlider : public juce::Slider
{
public:
    /** Range 0..steps in whole steps; size 350 x 35, position unchanged. */
    CompositeSlider(int steps, const juce::String& name);
    ~CompositeSlider() override;

    void paint(juce::Graphics& g) override;

    /** The right button belongs to the context menu (a mouse listener): it
        neither drags the row nor, on a switch row, jumps it to the clicked half.
        With the left button a switch takes the drawn half of the bar under the
        pointer: 0 left of the bar's middle (and on the name), 1 from it on. */
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** Left edge of the thumb in pixels for the current value. */
    int thumbX() const noexcept;
    /** Width of the thumb: half the bar for a switch, 20 px otherwise. */
    int thumbWidth() const noexcept;
    int trackWidth() const noexcept { return getWidth() - valueBoxWidth - labelWidth; }

    const int labelWidth = 140;   // name area at the left
    const int valueBoxWidth = 40; // number box at the right
    const int steps;              // maximum value: 1 or 127
    const int halfSteps;          // steps / 2: the value text changes side above it
    const juce::String name;
    juce::Colour colour { 0xff6f606f }; // thumb and bar outline
    juce::String valueText { "0" };     // display text inside the bar; empty draws none

    static constexpr int width = 350;
    static constexpr int height = 35;

private:
    /** For a switch, the event moved to the framework's own position of the value
        whose drawn half lies under the pointer; other sliders keep the event. */
    juce::MouseEvent onDrawnHalf(const juce::MouseEvent& event) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CompositeSlider)
};
