/*
 * Draws one frame of a vertical filmstrip, chosen from the press and toggle states. mouseDown
 * shows the held frame; mouseUp either flips a toggle through the framework's notification path or
 * calls onClick. paint derives a toggle's frame again from its state whenever the button is not
 * held.
 */
#include "ImgToggleButton.h"

ImgToggleButton::ImgToggleButton(juce::Image image, int frames, bool toggle)
    : isToggle(toggle), filmstrip(image), numFrames(toggle ? juce::jmax(1, frames) : 2)
{
    if (filmstrip.isValid())
    {
        frameWidth = filmstrip.getWidth();
        frameHeight = filmstrip.getHeight() / numFrames;
    }
}

ImgToggleButton::~ImgToggleButton() = default;

void ImgToggleButton::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    pressed = true;
    if (!(isToggle && numFrames < 3)) // a 2-frame toggle has no held look
    {
        currentFrame = 1;
        repaint();
    }
}

void ImgToggleButton::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }

    pressed = false;
    if (isToggle)
    {
        juce::Component::SafePointer<ImgToggleButton> self(this);
        setToggleState(!getToggleState(), juce::sendNotification);
        if (self == nullptr) // a listener may have deleted the button
            return;
        currentFrame = getToggleState() ? numFrames - 1 : 0;
    }
    else
    {
        currentFrame = 0;
        if (onClick)
            onClick();
    }
    repaint();
}

void ImgToggleButton::paint(juce::Graphics& g)
{
    // Reading the toggle state here keeps the picture right when the state is set from code
    // without a click.
    if (isToggle && !pressed)
        currentFrame = getToggleState() ? numFrames - 1 : 0;
    if (filmstrip.isValid())
        g.drawImage(filmstrip, 0, 0, frameWidth, frameHeight, 0, currentFrame * frameHeight, frameWidth, frameHeight);
}
