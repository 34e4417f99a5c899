/*
 * Maps the slider's value to one frame of a vertical filmstrip and draws only that frame; a null
 * image leaves the frame size at 0 and draws nothing.
 */
#include "ImgRotaryKnob.h"

ImgRotaryKnob::ImgRotaryKnob(juce::Image image) : filmstrip(image)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setRange(0.0, 1.0, 0.0);
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(128);
    if (filmstrip.isValid())
    {
        frameWidth = filmstrip.getWidth();
        frameHeight = filmstrip.getHeight() / numFrames;
    }
}

ImgRotaryKnob::~ImgRotaryKnob() = default;

int ImgRotaryKnob::frameForValue() const noexcept
{
    const double span = getMaximum() - getMinimum();
    // Scales the value's share of the range onto 0..96, e.g. 0.5 of 0..1 gives 48; jlimit keeps
    // the result in range.
    const int frame = (int) ((getValue() - getMinimum()) / span * (numFrames - 1));
    return juce::jlimit(0, numFrames - 1, frame);
}

void ImgRotaryKnob::paint(juce::Graphics& g)
{
    currentFrame = frameForValue();
    if (filmstrip.isValid())
        g.drawImage(filmstrip, 0, 0, frameWidth, frameHeight, 0, currentFrame * frameHeight, frameWidth, frameHeight);
}
