/*
 * Shows a title, a message and one or two buttons as a modal panel inside the editor, and ends
 * each showing through close, which passes 1 or 0 to the modal callback and fades the box out.
 * Each showing and each close increments showingNumber, and an auto-close timer checks that number
 * before clicking the primary button, so a timer from an earlier showing never closes a later one.
 * questionOpen records whether the running modal state holds a question's callback, which blocks
 * the auto-close of a message shown over it.
 */
#include "InnerDialog.h"

namespace
{
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 40;

void styleButton(juce::TextButton& button)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff000000));
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xff5b5b5b));
    button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xffffffff));
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

/** The leading decimal digits of text, as C's atoi reads them; 0 when there are none. */
int leadingNumber(const juce::String& text)
{
    int value = 0;
    for (auto c : text)
    {
        // Reading stops once the value passes 100000000, so the largest value reached is
        // 1000000009 and the int cannot overflow; "1000" gives 1000, and "abc" gives 0.
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + (int) (c - '0');
    }
    return value;
}
} // namespace

InnerDialog::InnerDialog()
{
    addKeyListener(this);
    setWantsKeyboardFocus(true);

    titleLabel = std::make_unique<juce::Label>("lblTitle", "TITLE");
    titleLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", 22.0f));
    titleLabel->setJustificationType(juce::Justification::centredLeft);
    titleLabel->setEditable(false, false, false);
    titleLabel->setColour(juce::Label::textColourId, juce::Colour(0xfff0f0f0));
    titleLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0xff2a2a2a));
    addAndMakeVisible(*titleLabel);

    messageLabel = std::make_unique<juce::Label>("lblMessage", "label text");
    messageLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 18.0f));
    messageLabel->setJustificationType(juce::Justification::centred);
    messageLabel->setEditable(false, false, false);
    messageLabel->setColour(juce::Label::textColourId, juce::Colour(0xfff0f0f0));
    messageLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(*messageLabel);

    secondaryButton = std::make_unique<juce::TextButton>("Cancel");
    secondaryButton->setButtonText("CANCEL");
    styleButton(*secondaryButton);
    secondaryButton->addListener(this);
    addAndMakeVisible(*secondaryButton);

    primaryButton = std::make_unique<juce::TextButton>("OK");
    primaryButton->setButtonText("OK");
    styleButton(*primaryButton);
    primaryButton->addListener(this);
    addAndMakeVisible(*primaryButton);

    setSize(dialogWidth, dialogHeight);
}

InnerDialog::~InnerDialog()
{
    // Stops any fade still running on this component before the component is destroyed.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    removeKeyListener(this);
    primaryButton.reset();
    secondaryButton.reset();
    messageLabel.reset();
    titleLabel.reset();
}

void InnerDialog::setDialogHeight(int height)
{
    dialogHeight = height;
    dialogWidth = 600;
    // With width 600 the margin is 150: the secondary button spans x 150..270 and the primary
    // spans x 330..450, both 50 px above the bottom.
    buttonMargin = (dialogWidth - 300) / 2;
    setSize(dialogWidth, dialogHeight);

    titleLabel->setBounds(10, 10, dialogWidth - 10, 30);
    messageLabel->setBounds(10, 35, dialogWidth - 10, dialogHeight - 60);
    secondaryButton->setBounds(buttonMargin, dialogHeight - 50, buttonWidth, buttonHeight);
    primaryButton->setBounds(dialogWidth - buttonMargin - buttonWidth, dialogHeight - 50, buttonWidth, buttonHeight);
}

void InnerDialog::show(const juce::String& title, const juce::String& message, juce::String primaryText,
                       const juce::String& secondaryText, juce::ModalComponentManager::Callback* callback)
{
    // Taking ownership first means the callback is deleted on every path where it is not handed to
    // the modal manager.
    std::unique_ptr<juce::ModalComponentManager::Callback> ownedCallback(callback);
    ++showingNumber;

    centreWithSize(getWidth(), getHeight()); // a place the user dragged to is not kept
    juce::Desktop::getInstance().getAnimator().fadeIn(this, fadeMs);

    int autoCloseMs = 0;
    // "OK|1000" gives the button text "OK" and a 1000 ms auto-close; "OK|" or a tail that is not a
    // number gives 0, which sets no timer.
    if (primaryText.containsChar('|'))
    {
        juce::StringArray tokens;
        tokens.addTokens(primaryText, "|", "");
        primaryText = tokens[0];
        autoCloseMs = leadingNumber(tokens[1]);
    }

    titleLabel->setText(title, juce::dontSendNotification);
    messageLabel->setText(message, juce::dontSendNotification);
    primaryButton->setButtonText(primaryText);
    secondaryButton->setButtonText(secondaryText);

    // Tested before entering the modal state, so a show over a running showing changes only the
    // texts and the button places.
    const bool alreadyModal = juce::Component::getCurrentlyModalComponent(0) == this;

    if (ownedCallback != nullptr)
    {
        primaryButton->setBounds(dialogWidth - buttonMargin - buttonWidth, dialogHeight - 50, buttonWidth, buttonHeight);
        secondaryButton->setVisible(true);
        toFront(true);
        // While already modal the running showing keeps its own callback; the
        // new one is deleted here unused.
        if (!alreadyModal)
        {
            enterModalState(true, ownedCallback.release(), false);
            questionOpen = true;
        }
        return;
    }

    secondaryButton->setVisible(false);
    // At width 600, (600 - 120) / 2 puts the lone button at x 240.
    primaryButton->setBounds((dialogWidth - buttonWidth) / 2, dialogHeight - 50, buttonWidth, buttonHeight);
    toFront(true);
    if (!alreadyModal)
    {
        enterModalState(true, nullptr, false);
        questionOpen = false;
    }

    // A message shown over a running question must never answer that question.
    if (autoCloseMs > 0 && !(alreadyModal && questionOpen))
    {
        // Belongs to this showing only: a later showing, or a dialog that is gone, is left alone.
        juce::Component::SafePointer<InnerDialog> self(this);
        const auto thisShowing = showingNumber;
        callAfterDelay(autoCloseMs, [self, thisShowing] {
            if (self != nullptr && self->showingNumber == thisShowing && self->isCurrentlyModal(false))
                self->autoCloseCallback();
        });
    }
}

void InnerDialog::autoCloseCallback() { buttonClicked(primaryButton.get()); }

// Any button other than the primary one, including the secondary button, gives 0.
void InnerDialog::buttonClicked(juce::Button* button) { close(button == primaryButton.get() ? 1 : 0); }

bool InnerDialog::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    // The same plain-Escape test as isPlainEscape; in either form it closes with result 0.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        close(0);
    return false; // the key goes on to the framework's other handlers
}

void InnerDialog::close(int result)
{
    ++showingNumber; // the showing has ended: its auto-close is void
    questionOpen = false;
    // exitModalState hands the result to the modal manager, which passes it to a question's
    // callback; a message has no callback.
    exitModalState(result);
    juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeMs);
}

void InnerDialog::mouseDown(const juce::MouseEvent& e)
{
    if (auto* component = e.eventComponent)
        component->toFront(true);
    // The dragger records the grab offset here; mouseDrag then moves the box with no constrainer,
    // so it can go anywhere until the next show centres it again.
    dragger.startDraggingComponent(this, e);
}

void InnerDialog::mouseDrag(const juce::MouseEvent& e) { dragger.dragComponent(this, e, nullptr); }

void InnerDialog::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xf0101010)); }
