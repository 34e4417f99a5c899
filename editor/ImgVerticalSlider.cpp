#include "ImgVerticalSlider.h"

ImgVerticalSlider::ImgVerticalSlider()
{
    setSliderStyle(juce::Slider::LinearVertical);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setRange(0.0, 1.0, 0.0);
    setSliderSnapsToMousePosition(false);
}

ImgVerticalSlider::~ImgVerticalSlider() = default;

void ImgVerticalSlider::setHandleImage(juce::Image handle)
{
    if (handle.isValid())
    {
        handleImage = handle;
        travel = getHeight() - handle.getHeight();
        setMouseDragSensitivity(juce::jmax(1, travel)); // a handle as tall as the slider must not divide by zero
    }
    repaint();
}

int ImgVerticalSlider::getHandleY() const noexcept
{
    return (int) ((double) travel - (double) travel * getValue());
}

void ImgVerticalSlider::mouseEnter(const juce::MouseEvent& event)
{
    // The equaliser faders overlap their neighbours: the one under the pointer takes the mouse.
    toFront(true);
    juce::Slider::mouseEnter(event);
}

void ImgVerticalSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (isDoubleClickReturnEnabled())
        setValue(getDoubleClickReturnValue(), juce::sendNotificationAsync);
}

void ImgVerticalSlider::paint(juce::Graphics& g)
{
    if (handleImage.isValid())
        g.drawImageAt(handleImage, 0, getHandleY());
}
