#pragma once
// A fader drawn as a handle picture over the panel background: no track, no
// outline, no text. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ValueBubbleSlider.h"

class ImgVerticalSlider : public ValueBubbleSlider
{
public:
    /** Vertical, no text box, range 0..1 continuous, no jump to the clicked position. */
    ImgVerticalSlider();
    ~ImgVerticalSlider() override;

    /** Sets the handle picture; the travel (slider height minus handle height, in
        pixels) is taken now, so set the bounds first. The drag sensitivity equals
        the travel, so the handle follows the pointer one to one. A null image is ignored. */
    void setHandleImage(juce::Image handle);

    /** Distance in pixels the handle can move. */
    int getTravel() const noexcept { return travel; }

    /** Top of the handle in pixels for the current value: travel at 0, 0 at 1. */
    int getHandleY() const noexcept;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void paint(juce::Graphics& g) override;

private:
    juce::Image handleImage;
    int travel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImgVerticalSlider)
};
