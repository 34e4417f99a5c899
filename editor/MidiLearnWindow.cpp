/*
 * Builds the learn window at a fixed 400 x 160 with two labels and the Done and Abort buttons.
 * Done, Abort and Escape all go through finish, which runs the matching callback and then hides
 * the window and leaves its modal state. Fades go through the Desktop animator, so the destructor
 * stops any fade still running.
 */
#include "MidiLearnWindow.h"

#include "EditPanel.h"

MidiLearnWindow::MidiLearnWindow(const juce::String& name) : parameterName(name)
{
    setSize(400, 160);
    // The window listens to its own keys so Escape reaches keyPressed; the listener is removed
    // again in the destructor.
    addKeyListener(this);
    setWantsKeyboardFocus(true);

    l1 = std::make_unique<juce::Label>("l1", "Move any controller on your MIDI device.\nClose this window when you're done.");
    l1->setBounds(10, 40, getWidth(), 40);
    addAndMakeVisible(*l1);

    l2 = std::make_unique<juce::Label>("l2", "Waiting...");
    l2->setBounds(10, 80, getWidth(), 40);
    addAndMakeVisible(*l2);

    doneButton = std::make_unique<SquareButton>("Done", 1);
    doneButton->setBounds(40, getHeight() - 40, 120, 30);
    addAndMakeVisible(*doneButton);

    abortButton = std::make_unique<SquareButton>("Abort", 1);
    // 400 - 160 = 240, so Abort's right edge sits 40 pixels from the right as Done's left edge
    // sits 40 from the left.
    abortButton->setBounds(getWidth() - 160, getHeight() - 40, 120, 30);
    addAndMakeVisible(*abortButton);

    doneButton->onClick = [this] { finish(onDone); };
    abortButton->onClick = [this] { finish(onAbort); };
}

MidiLearnWindow::~MidiLearnWindow()
{
    removeKeyListener(this);
    // Stops a running fade without moving it to its end state, so the animator no longer works on
    // this deleted component.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
}

void MidiLearnWindow::showWindow(bool shouldShow)
{
    if (!shouldShow)
    {
        hide();
        return;
    }
    juce::Desktop::getInstance().getAnimator().fadeIn(this, fadeMs);
    toFront(true);
    // The check keeps repeated calls from entering modal state twice; the window takes keyboard
    // focus and is not deleted on dismissal.
    if (!isCurrentlyModal(false))
        enterModalState(true, nullptr, false);
}

void MidiLearnWindow::finish(const std::function<void()>& action)
{
    juce::Component::SafePointer<MidiLearnWindow> self(this);
    if (action)
        action();
    if (self != nullptr) // the action may have deleted the window
        hide();
}

void MidiLearnWindow::hide()
{
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeMs);
    // The window is hidden at once, whether a fade ran or not.
    setVisible(false);
    // The check lets hide run on a window that was never made modal.
    if (isCurrentlyModal(false))
        exitModalState(0);
}

void MidiLearnWindow::setReceivedController(int cc, int channel)
{
    // Other values leave the current text, "Waiting..." or the last capture, as it is; for example
    // cc -1 or channel 0 change nothing.
    if (cc >= 0 && channel > 0)
        l2->setText("Received CC # " + juce::String(cc) + " on Channel " + juce::String(channel), juce::dontSendNotification);
}

void MidiLearnWindow::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xB0000000));
    g.setColour(juce::Colour(0xB0A0A0A0));
    g.fillRect(2, 2, getWidth() - 4, 30);
    g.setColour(juce::Colour(0xF0FAFAFA));
    g.setFont(22.0f);
    g.drawText("MIDI LEARN " + parameterName, 4, 4, getWidth() - 4, 30, juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(0xFFFF0000));
    g.drawRect(getLocalBounds(), 2);
}

void MidiLearnWindow::mouseDown(const juce::MouseEvent& event)
{
    toFront(true);
    // A click anywhere outside the children raises the window and starts a drag; with no
    // constrainer it can be moved freely.
    dragger.startDraggingComponent(this, event);
}

void MidiLearnWindow::mouseDrag(const juce::MouseEvent& event) { dragger.dragComponent(this, event, nullptr); }

bool MidiLearnWindow::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (isPlainEscape(key))
        finish(onAbort);
    // Returns false even after Escape, so the key is not consumed and still reaches other
    // listeners.
    return false;
}
