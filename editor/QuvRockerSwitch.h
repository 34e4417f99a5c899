#pragma once
// An 80-px two-half ON/OFF switch drawn with graphics primitives: the lit half
// (left when off, right when on) is filled grey and carries its text in black;
// the other half shows the owner's background. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class QuvRockerSwitch : public juce::ToggleButton
{
public:
    explicit QuvRockerSwitch(const juce::String& name = {});
    ~QuvRockerSwitch() override;

    /** A left (or middle) release flips the switch with notification: button
        listeners, onClick and onStateChange are called. A right release does nothing. */
    void mouseUp(const juce::MouseEvent& event) override;

    void paintButton(juce::Graphics& g, bool isHighlighted, bool isDown) override;

    /** Font height for a switch `height` pixels high: 0.75 x height, at most 15. */
    static float fontHeightFor(int height) noexcept;

    juce::String offText; // drawn in the left half while off
    juce::String onText;  // drawn in the right half while on

    static constexpr int switchWidth = 80; // always drawn this wide

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuvRockerSwitch)
};
