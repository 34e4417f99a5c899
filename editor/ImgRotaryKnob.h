#pragma once
// A knob drawn as one frame of a 97-frame vertical filmstrip. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include "WheelValueBubble.h"

class ImgRotaryKnob : public juce::Slider
{
public:
    /** Range 0..1 continuous; a drag of 128 px (right plus up) covers the whole range. */
    explicit ImgRotaryKnob(juce::Image filmstrip);
    ~ImgRotaryKnob() override;

    /** Frame for the current value: 0 at the minimum, 96 at the maximum (truncated). */
    int frameForValue() const noexcept;
    int getCurrentFrame() const noexcept { return currentFrame; }

    /** A wheel step that changes the value shows the value bubble beside the
        control (in its parent) until 2000 ms after the last step; a press hides
        it, as the drag bubble takes over. */
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseDown(const juce::MouseEvent& event) override;

    void paint(juce::Graphics& g) override;

    /** The text-value suffix, as for ImgVerticalSlider. */
    juce::String getTextFromValue(double value) override;

    static constexpr int numFrames = 97;

private:
    WheelValueBubble wheelBubble;
    juce::Image filmstrip;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImgRotaryKnob)
};
