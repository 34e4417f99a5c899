#pragma once
// A button or switch drawn as one frame of a short vertical filmstrip.
//   momentary (2 frames): 0 released, 1 held; a release calls onClick only.
//   toggle, 2 frames: 0 off, 1 on; no held look.
//   toggle, 3 frames: 0 off, 1 held, 2 on.
// A release flips a toggle through setToggleState with notification (button
// listeners, onClick, onStateChange). A right click never toggles; it calls
// onRightClick when set. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ImgToggleButton : public juce::ToggleButton
{
public:
    /** A momentary button always has 2 frames, whatever numFrames says. */
    ImgToggleButton(juce::Image filmstrip, int numFrames, bool isToggle);
    ~ImgToggleButton() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    int getCurrentFrame() const noexcept { return currentFrame; }
    int getNumFrames() const noexcept { return numFrames; }
    bool isToggleButton() const noexcept { return isToggle; }

    std::function<void()> onRightClick;

private:
    const bool isToggle;
    bool pressed = false;
    juce::Image filmstrip;
    int numFrames;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImgToggleButton)
};
