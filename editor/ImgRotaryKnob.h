#pragma once
// A knob drawn as one frame of a 97-frame vertical filmstrip. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ValueBubbleSlider.h"

class ImgRotaryKnob : public ValueBubbleSlider
{
public:
    /** Range 0..1 continuous; a drag of 128 px (right plus up) covers the whole range. */
    explicit ImgRotaryKnob(juce::Image filmstrip);
    ~ImgRotaryKnob() override;

    /** Frame for the current value: 0 at the minimum, 96 at the maximum (truncated). */
    int frameForValue() const noexcept;
    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint(juce::Graphics& g) override;

    static constexpr int numFrames = 97;

private:
    juce::Image filmstrip;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImgRotaryKnob)
};
