#pragma once
// The value bubble of a fader or knob turned with the mouse wheel. The
// framework's slider opens its own bubble only for a press or a drag; this one
// looks the same (the look-and-feel's slider popup font, placement and tooltip
// text colour), lives as a child of the slider's parent, as the front panel's
// drag bubbles do, and goes away hideDelayMs after the last wheel step.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class WheelValueBubble : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr int hideDelayMs = 2000;

    WheelValueBubble();
    ~WheelValueBubble() override;

    /** Shows the slider's current value text next to it (or updates the text and
        position when already shown) and restarts the hide delay. Does nothing
        when the slider has no parent to hold the bubble. */
    void showFor(juce::Slider& slider);

    /** Removes the bubble at once (a press on the slider opens the drag bubble). */
    void hide();

    bool isShowing() const noexcept { return getParentComponent() != nullptr; }
    const juce::String& getText() const noexcept { return text; }

    /** The hide delay ran out: removes the bubble. */
    void timerCallback() override;

    void paintContent(juce::Graphics& g, int width, int height) override;
    void getContentSize(int& width, int& height) override;

private:
    juce::String text;
    juce::Font font;
    juce::Colour textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WheelValueBubble)
};
