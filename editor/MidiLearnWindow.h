#pragma once
// The small modal window shown while a parameter learns a MIDI controller: it
// names the parameter, asks the user to move a controller, shows the captured
// controller and channel (fed by the main window's 50 ms timer) and offers
// "Done" and "Abort". The capture itself happens in the processor's MIDI
// handler while the learn target is set. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "SquareButton.h"

class MidiLearnWindow : public juce::Component, public juce::KeyListener
{
public:
    explicit MidiLearnWindow(const juce::String& parameterName);
    ~MidiLearnWindow() override;

    std::function<void()> onDone;  // ends the learn, keeping the capture
    std::function<void()> onAbort; // restores the mapping saved at the start, ends the learn

    /** true: fades in over 150 ms, comes to the front and becomes modal; false: hides. */
    void showWindow(bool shouldShow);

    /** Shows "Received CC # <cc> on Channel <channel>" when cc >= 0 and channel > 0. */
    void setReceivedController(int cc, int channel);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    /** Escape without Shift, Ctrl or Alt cancels like "Abort": a hidden learn
        would otherwise go on rewriting the mapping with every controller moved. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    juce::String getStatusText() const { return l2->getText(); }
    SquareButton& getDoneButton() noexcept { return *doneButton; }
    SquareButton& getAbortButton() noexcept { return *abortButton; }
    const juce::String& getParameterName() const noexcept { return parameterName; }

    static constexpr int fadeMs = 150;

private:
    /** Calls `action` (Done or Abort), then hides the window. */
    void finish(const std::function<void()>& action);
    void hide();

    std::unique_ptr<SquareButton> doneButton;
    std::unique_ptr<SquareButton> abortButton;
    std::unique_ptr<juce::Label> l1;
    std::unique_ptr<juce::Label> l2;
    juce::ComponentDragger dragger;
    juce::String parameterName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnWindow)
};
