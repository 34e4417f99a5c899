/*
 * A slider whose displayed text is its text-value suffix, showing a value bubble after wheel steps
 * that change the value and hiding it on a press.
 */
#include "ValueBubbleSlider.h"

void ValueBubbleSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const double before = getValue();
    juce::Slider::mouseWheelMove(event, wheel);
    if (getValue() != before)
        wheelBubble.showFor(*this);
}

void ValueBubbleSlider::mouseDown(const juce::MouseEvent& event)
{
    wheelBubble.hide();
    juce::Slider::mouseDown(event);
}

juce::String ValueBubbleSlider::getTextFromValue(double) { return getTextValueSuffix(); }
