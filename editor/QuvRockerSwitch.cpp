#include "QuvRockerSwitch.h"

QuvRockerSwitch::QuvRockerSwitch(const juce::String& name) : juce::ToggleButton(name) {}

QuvRockerSwitch::~QuvRockerSwitch() = default;

float QuvRockerSwitch::fontHeightFor(int height) noexcept { return juce::jmin(0.75f * (float) height, 15.0f); }

void QuvRockerSwitch::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // The base button's own release handling is replaced: the flip happens here
    // once, wherever the pointer is.
    juce::Component::SafePointer<QuvRockerSwitch> self(this);
    setToggleState(!getToggleState(), juce::sendNotification);
    if (self != nullptr) // a listener may have deleted the switch
        setState(isMouseOver() ? buttonOver : buttonNormal); // the base button saw the press only
}

void QuvRockerSwitch::paintButton(juce::Graphics& g, bool, bool)
{
    const int h = getHeight();
    const int half = switchWidth / 2;
    const juce::Colour lit(0xffa0a0a0);

    g.setFont(fontHeightFor(h));
    g.setColour(lit);
    g.drawRect(0, 0, switchWidth, h, 1);

    const bool on = getToggleState();
    const juce::Rectangle<int> area(on ? half : 0, 0, half, h);
    g.setColour(lit);
    g.fillRect(area);
    g.setColour(juce::Colour(0xff000000));
    g.drawText(on ? onText : offText, area, juce::Justification::centred, true);
}
