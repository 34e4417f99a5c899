#include "CompositeSlider.h"

CompositeSlider::CompositeSlider(int numSteps, const juce::String& rowName)
    : steps(numSteps), halfSteps(numSteps / 2), name(rowName)
{
    setSize(width, height);
    setSliderStyle(juce::Slider::LinearHorizontal);
    setTextBoxStyle(juce::Slider::TextBoxRight, false, valueBoxWidth, height);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
    setRange(0.0, (double) steps, 1.0);
    setSliderSnapsToMousePosition(steps == 1); // a switch jumps to the clicked half
    setMouseDragSensitivity(width - labelWidth - valueBoxWidth);
}

CompositeSlider::~CompositeSlider() = default;

juce::MouseEvent CompositeSlider::onDrawnHalf(const juce::MouseEvent& event) const
{
    if (steps != 1)
        return event;
    // The framework snaps over its own slider area, which spans the name as well
    // as the bar, so its middle lies left of the bar's. A switch takes the drawn
    // half under the pointer instead: left of the bar's middle (the name area
    // included) is 0, from the middle on is 1.
    const bool onRightHalf = event.position.x >= (float) (labelWidth + trackWidth() / 2);
    return event.withNewPosition(juce::Point<float>(getPositionOfValue(onRightHalf ? 1.0 : 0.0), event.position.y));
}

void CompositeSlider::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        juce::Slider::mouseDown(onDrawnHalf(event));
}

void CompositeSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        juce::Slider::mouseDrag(onDrawnHalf(event));
}

void CompositeSlider::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        juce::Slider::mouseUp(event);
}

int CompositeSlider::thumbWidth() const noexcept { return steps == 1 ? trackWidth() / 2 : 20; }

int CompositeSlider::thumbX() const noexcept
{
    const int track = trackWidth();
    const int v = (int) getValue();
    if (steps == 1)
        return v == 0 ? labelWidth : labelWidth + track / 2;
    // Integer arithmetic, truncated: the thumb is flush right at the top step.
    return labelWidth + v * (track - 20) / juce::jmax(1, steps);
}

void CompositeSlider::paint(juce::Graphics& g)
{
    const int h = getHeight();
    const int track = trackWidth();

    g.setColour(juce::Colour(0xffffffff));
    g.setFont(18.0f);
    g.drawFittedText(name, 0, 0, labelWidth - 4, h, juce::Justification::right, 1);

    g.setColour(juce::Colour(0xff20202f));
    g.fillRect(labelWidth, 0, track, h);

    g.setColour(colour);
    g.fillRoundedRectangle((float) thumbX(), 0.0f, (float) thumbWidth(), (float) h, 10.0f);
    g.drawRoundedRectangle((float) labelWidth, 0.0f, (float) track, (float) h, 10.0f, 2.0f);

    if (valueText.isNotEmpty())
    {
        g.setColour(juce::Colour(0xffffffff));
        g.setFont(14.0f);
        // On the side away from the thumb.
        const auto justification = getValue() > (double) halfSteps ? juce::Justification::left : juce::Justification::right;
        g.drawText(valueText, labelWidth + 4, 0, track - 8, h, justification, false);
    }
}
