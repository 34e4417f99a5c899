#pragma once
// A value field with increment and decrement buttons inside the parameter
// context menu (controller, channel, minimum, maximum): 150 x 30, whole steps.
// Nothing listens to it; the menu reads the value when it closes. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class SliderMenuEntry : public juce::Component
{
public:
    /** The value is limited to minimum..maximum. */
    SliderMenuEntry(int minimum, int maximum, int value);
    ~SliderMenuEntry() override;

    /** Flat dark faces for the two buttons. */
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                  bool isMouseOverButton, bool isButtonDown) override;
    };

    /** The current value, truncated to an integer. */
    int getIntValue() const { return (int) slider->getValue(); }
    /** What the field shows for `value`: the value limited to its range. */
    int shownValueOf(int value) const
    {
        return juce::jlimit((int) slider->getMinimum(), (int) slider->getMaximum(), value);
    }
    juce::Slider& getSlider() noexcept { return *slider; }

private:
    SliderLookAndFeel sliderLookAndFeel;
    std::unique_ptr<juce::Slider> slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SliderMenuEntry)
};
