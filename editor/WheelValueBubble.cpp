/*
 * Draws the value text of a wheel-turned slider in a bubble with the slider's popup look; showFor
 * copies the text, font and colour, attaches the bubble to the slider's parent and restarts the
 * timer, whose callback removes it again through hide.
 */
#include "WheelValueBubble.h"

WheelValueBubble::WheelValueBubble()
{
    // Kept above the slider's siblings, so the bubble is not covered by neighbouring controls.
    setAlwaysOnTop(true);
}

WheelValueBubble::~WheelValueBubble()
{
    stopTimer();
}

void WheelValueBubble::showFor(juce::Slider& slider)
{
    auto* parent = slider.getParentComponent();
    if (parent == nullptr)
        return;

    auto& sliderLookAndFeel = slider.getLookAndFeel();
    font = sliderLookAndFeel.getSliderPopupFont(slider);
    textColour = slider.findColour(juce::TooltipWindow::textColourId, true);
    setAllowedPlacement(sliderLookAndFeel.getSliderPopupPlacement(slider));
    text = slider.getTextFromValue(slider.getValue());

    // Added to the parent only when the bubble moves to a new parent; repeated wheel steps on the
    // same slider reuse the existing child.
    if (getParentComponent() != parent)
        parent->addChildComponent(this);
    setPosition(&slider); // sizes the bubble from getContentSize and points it at the slider
    setVisible(true);
    toFront(false);
    repaint();
    // Restarting the timer on every step means the bubble stays until hideDelayMs after the last
    // step.
    startTimer(hideDelayMs);
}

void WheelValueBubble::hide()
{
    stopTimer();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    setVisible(false);
}

void WheelValueBubble::timerCallback()
{
    hide();
}

void WheelValueBubble::paintContent(juce::Graphics& g, int width, int height)
{
    g.setFont(font);
    g.setColour(textColour);
    g.drawFittedText(text, juce::Rectangle<int>(width, height), juce::Justification::centred, 1);
}

void WheelValueBubble::getContentSize(int& width, int& height)
{
    // Width is the text width plus 18 pixels of padding, and height is 1.6 times the font height,
    // so a 10-pixel font gives a 16-pixel bubble.
    width = font.getStringWidth(text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}
