/*
 * Implements the momentary button. mouseDown sets the pressed flag and repaints. mouseUp runs
 * onClick and then clears the flag. paintButton picks the text colour from that flag alone, not
 * from the base class's down state.
 */
#include "SquareButton.h"

SquareButton::SquareButton(const juce::String& text, int buttonMode) : juce::Button(text), mode(buttonMode)
{
    setButtonText(text);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

SquareButton::~SquareButton() = default;

// Example: a 30-pixel button gets 16.5; from 37 pixels up the cap of 20 applies.
float SquareButton::fontHeightFor(int height) noexcept { return juce::jmin(0.55f * (float) height, 20.0f); }

void SquareButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void SquareButton::mouseUp(const juce::MouseEvent&)
{
    // A SafePointer turns null when its component is deleted, which the check after onClick relies
    // on.
    juce::Component::SafePointer<SquareButton> self(this);
    if (onClick)
        onClick();
    if (self == nullptr) // the action may have deleted the button
        return;
    pressed = false;
    repaint();
}

void SquareButton::paintButton(juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds();
    g.setColour(juce::Colour(0xff505570));
    g.fillRoundedRectangle(bounds.toFloat(), 2.0f);

    g.setFont(fontHeightFor(getHeight()));
    g.setColour(pressed ? juce::Colour(0xff808080) : juce::Colour(0xffffffff));
    g.drawFittedText(getButtonText(), bounds, juce::Justification::centred, 1);
}
