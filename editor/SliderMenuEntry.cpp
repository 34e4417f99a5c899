/*
 * Builds the menu field: a 150 x 30 component holding one whole-step slider with increment and
 * decrement buttons and its text box at the left, whose button faces the nested look and feel
 * paints.
 */
#include "SliderMenuEntry.h"

void SliderMenuEntry::SliderLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                               const juce::Colour&, bool, bool)
{
    // The colour and both state flags are ignored, so the buttons look the same at rest, hovered
    // and held.
    g.setColour(juce::Colour(0xff202020));
    g.fillRect(button.getLocalBounds());
}

SliderMenuEntry::SliderMenuEntry(int minimum, int maximum, int value)
{
    setSize(150, 30);
    slider = std::make_unique<juce::Slider>(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    slider->setBounds(0, 0, 150, 30);
    slider->setNumDecimalPlacesToDisplay(0);
    slider->setRange((double) minimum, (double) maximum, 1.0);
    slider->setValue((double) value, juce::dontSendNotification); // limited to the range by the slider
    slider->setLookAndFeel(&sliderLookAndFeel);
    addAndMakeVisible(*slider);
}

SliderMenuEntry::~SliderMenuEntry()
{
    // Detaches the look and feel before reset() destroys the slider, while sliderLookAndFeel,
    // declared earlier, is still alive.
    slider->setLookAndFeel(nullptr);
    slider.reset();
}
