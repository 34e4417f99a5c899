#pragma once
// The editor's in-window message and question box: a 600 x 210 panel over the
// window content with a title line, a message and one or two buttons, modal
// through JUCE's modal component manager (it opens no window of its own).
//   question form: a callback is given; both buttons show; the callback gets 1
//     for the primary button and 0 for the secondary one or Escape;
//   message form: no callback; only the primary button shows, centred; a primary
//     text such as "OK|1000" closes the box by itself after 1000 ms.
// One instance lives in the main window, shared by the top bar and the program
// list. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class InnerDialog : public juce::Component, public juce::Button::Listener, public juce::KeyListener
{
public:
    InnerDialog();
    ~InnerDialog() override;

    /** Width 600 and this height; lays out the title, message and buttons. */
    void setDialogHeight(int height);

    /** Centres the box in its parent, fades it in and makes it modal. callback
        may be null (message form); the modal component manager owns it. While
        the box is already modal only the texts and button places change, and a
        callback given then is deleted without ever being called. */
    void show(const juce::String& title, const juce::String& message, juce::String primaryText,
              const juce::String& secondaryText, juce::ModalComponentManager::Callback* callback);

    /** What a click on the primary button does: result 1 and the fade-out. */
    void autoCloseCallback();

    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    static constexpr int fadeMs = 150;

    /** Starts the wait of an auto-close: JUCE's timer, unless a test drives the
        clock in its place. */
    std::function<void(int milliseconds, std::function<void()> callback)> callAfterDelay =
        [](int milliseconds, std::function<void()> callback) { juce::Timer::callAfterDelay(milliseconds, std::move(callback)); };

    // For tests and snapshots.
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getMessageLabel() noexcept { return *messageLabel; }
    juce::TextButton& getPrimaryButton() noexcept { return *primaryButton; }
    juce::TextButton& getSecondaryButton() noexcept { return *secondaryButton; }

private:
    void close(int result);

    juce::ComponentDragger dragger;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::TextButton> secondaryButton;
    std::unique_ptr<juce::TextButton> primaryButton;
    int dialogWidth = 320;
    int dialogHeight = 160;
    int buttonMargin = 10;

    // Every showing gets a new number; a pending auto-close answers only the
    // showing that set it up, never a later one.
    juce::uint32 showingNumber = 0;
    bool questionOpen = false; // the running modal state carries a question's callback

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InnerDialog)
};
