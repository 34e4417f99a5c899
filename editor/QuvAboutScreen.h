#pragma once
// The about screen: a full-window overlay that pushes the window's current
// content (captured as a picture) out to the left while the about picture,
// with the credits, version and build date, slides in from the right, over
// 1500 ms; a click slides it back the same way and hides the screen. Presses
// during a slide are ignored. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QuvAboutScreen : public juce::Component, private juce::ChangeListener
{
public:
    QuvAboutScreen();
    ~QuvAboutScreen() override;

    /** Captures the parent's content and slides the about picture in. */
    void show();

    void paint(juce::Graphics& g) override;
    /** After the slide-in: slides out and hides when the slide ends. */
    void mouseDown(const juce::MouseEvent& event) override;

    /** The label's text: credits, then "Version: 1.0.0 - build date: <d Mon yyyy> ". */
    static juce::String versionText();

    bool isSliding() const { return animator.isAnimating(); }
    /** Tests: ends a running slide at once, as if its 1500 ms had passed. */
    void finishSlideForTesting() { animator.cancelAllAnimations(true); }
    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::ImageComponent& getPicture() noexcept { return picture; }
    juce::ImageComponent& getSnapshot() noexcept { return snapshot; }

    static constexpr int slideMs = 1500;

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void slide(juce::Component& component, juce::Rectangle<int> target);

    std::unique_ptr<juce::Label> versionLabel;
    juce::ImageComponent snapshot;
    juce::ImageComponent picture;
    juce::ComponentAnimator animator; // the screen's own, not the desktop's
    bool closing = false;             // the slide-out runs; the screen hides when it ends

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuvAboutScreen)
};
