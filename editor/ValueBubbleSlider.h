#pragma once
// What the front panel's picture faders and knobs share: the value text is the
// text-value suffix (which the owner keeps set to the parameter's display
// text), and a wheel step that changes the value shows the value bubble beside
// the control (in its parent) until 2000 ms after the last step; a press hides
// it, as the drag bubble takes over. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include "WheelValueBubble.h"

class ValueBubbleSlider : public juce::Slider
{
public:
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseDown(const juce::MouseEvent& event) override;

    /** The text-value suffix; the value itself is ignored. */
    juce::String getTextFromValue(double value) override;

private:
    WheelValueBubble wheelBubble;
};
