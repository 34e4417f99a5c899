#pragma once
// The program-location panel of the write menu: a 600 x 200 modal panel with
// the 128 stored program names in a list, CANCEL and WRITE. The top bar fills
// the list and makes the panel modal; `result` tells how the showing ended.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WriteProgramSelector : public juce::Component, public juce::Button::Listener, public juce::KeyListener
{
public:
    WriteProgramSelector();
    ~WriteProgramSelector() override;

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    /** -1 from the moment the panel is shown; WRITE sets the chosen slot 0..127
        (-1 with nothing selected), CANCEL and Escape -1. An end of the modal
        state by the framework leaves it at -1. */
    int result = -1;

    static constexpr int width = 600;
    static constexpr int height = 200;
    static constexpr int fadeMs = 150;

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::ComboBox& getProgramCombo() noexcept { return *programCombo; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::TextButton& getWriteButton() noexcept { return *writeButton; }

private:
    void close(int value);

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::ComboBox> programCombo;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> writeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WriteProgramSelector)
};
