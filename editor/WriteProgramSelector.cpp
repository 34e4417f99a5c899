/*
 * Builds the location panel's label, program list and two buttons in fixed positions. Both buttons
 * and Escape end the showing through close, which records result, ends the modal state and fades
 * the panel out.
 */
#include "WriteProgramSelector.h"

namespace
{
// Gives both buttons the same colours and pointing cursor, and makes the panel their listener.
void styleButton(juce::TextButton& button, juce::Button::Listener* listener)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff000000));
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xff5b5b5b));
    button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xffffffff));
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    button.addListener(listener);
}
} // namespace

WriteProgramSelector::WriteProgramSelector()
{
    titleLabel = std::make_unique<juce::Label>("lblTitle", "CHOOSE PROGRAM LOCATION");
    titleLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 26.0f));
    titleLabel->setJustificationType(juce::Justification::centredLeft);
    titleLabel->setEditable(false, false, false);
    titleLabel->setBounds(24, 24, 552, 56);
    addAndMakeVisible(*titleLabel);

    programCombo = std::make_unique<juce::ComboBox>("cmbProgram");
    programCombo->setEditableText(false);
    programCombo->setBounds(24, 100, 552, 32);
    addAndMakeVisible(*programCombo);

    cancelButton = std::make_unique<juce::TextButton>("Cancel");
    cancelButton->setButtonText("CANCEL");
    styleButton(*cancelButton, this);
    cancelButton->setBounds(128, 150, 150, 40);
    addAndMakeVisible(*cancelButton);

    writeButton = std::make_unique<juce::TextButton>("WRITE");
    writeButton->setButtonText("WRITE");
    styleButton(*writeButton, this);
    writeButton->setBounds(320, 150, 150, 40);
    addAndMakeVisible(*writeButton);

    addKeyListener(this);
    setWantsKeyboardFocus(true);
    setSize(width, height);
}

WriteProgramSelector::~WriteProgramSelector()
{
    // Stops any fade still running on the panel before it and its children are destroyed.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    // Children are released in an explicit order after the panel stops listening to keys.
    removeKeyListener(this);
    titleLabel.reset();
    programCombo.reset();
    cancelButton.reset();
    writeButton.reset();
}

void WriteProgramSelector::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xf0101010)); }

void WriteProgramSelector::buttonClicked(juce::Button* button)
{
    // Only WRITE passes a slot, the selected combo id minus 1; any other button passes -1.
    close(button == writeButton.get() ? programCombo->getSelectedId() - 1 : -1);
}

bool WriteProgramSelector::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    // Only a plain Escape cancels; with Shift, Ctrl or Alt held the key does nothing here.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        close(-1);
    // Returns false even after Escape, so the key is still passed on to other listeners.
    return false;
}

void WriteProgramSelector::close(int value)
{
    // Set before the modal state ends, so the top bar's callback reads this value and not a stale
    // one.
    result = value;
    exitModalState(value);
    juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeMs);
}
