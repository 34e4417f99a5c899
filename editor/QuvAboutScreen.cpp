/*
 * Runs the about screen's slide transition with its own ComponentAnimator. show captures the
 * parent into snapshot and slides it out to the left, while picture, which carries the version
 * label, slides in from the right. A click reverses both slides and sets closing. The animator's
 * change messages drive changeListenerCallback, which hides the screen once the slide-out with
 * closing set has finished.
 */
#include "QuvAboutScreen.h"

#include "EditorImages.h"

namespace
{
// Begins with one line break and ends with two, so the version line stands apart.
const char* const credits = "\nA polyphonic string and brass ensemble keyboard.\n"
                            "Design, sound and code by Zorvan.\n\n";

#ifdef JucePlugin_VersionString
const char* const versionString = JucePlugin_VersionString;
#else
const char* const versionString = "1.0.0";
#endif
} // namespace

QuvAboutScreen::QuvAboutScreen()
{
    // Both images stay hidden until show positions them, and clicks on either reach mouseDown.
    addChildComponent(snapshot);
    snapshot.addMouseListener(this, true);

    picture.setImage(loadEditorImage("about_png"));
    addChildComponent(picture);
    picture.addMouseListener(this, true);

    // The label lives inside picture, so it slides with it; clicks on the label also reach
    // mouseDown.
    versionLabel = std::make_unique<juce::Label>("lblVersionInfo", "label text");
    versionLabel->setBounds(604, 392, 420, 140);
    versionLabel->setFont(juce::Font(15.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    versionLabel->setJustificationType(juce::Justification::centred);
    versionLabel->setEditable(false, false, false);
    versionLabel->setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    versionLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    versionLabel->addMouseListener(this, false);
    picture.addAndMakeVisible(*versionLabel);

    // Lets changeListenerCallback notice when the animations stop.
    animator.addChangeListener(this);
}

QuvAboutScreen::~QuvAboutScreen()
{
    animator.removeChangeListener(this);
    // Stops any running slide without moving the components to their targets.
    animator.cancelAllAnimations(false);
    // The label is declared before picture, so it outlives picture and is detached from it here.
    picture.removeChildComponent(versionLabel.get());
}

juce::String QuvAboutScreen::versionText()
{
    return juce::String(credits) + "Version: " + versionString + " - build date: "
           + juce::Time::getCompilationDate().toString(true, false) + " ";
}

void QuvAboutScreen::slide(juce::Component& component, juce::Rectangle<int> target)
{
    // Starts fast and comes to rest.
    animator.animateComponent(&component, target, 1.0f, slideMs, true, 2.0, 0.0);
}

void QuvAboutScreen::show()
{
    auto* parent = getParentComponent();
    // Without a parent there is nothing to capture or cover, so nothing happens.
    if (parent == nullptr)
        return;
    const int w = parent->getWidth(), h = parent->getHeight();

    versionLabel->setText(versionText(), juce::dontSendNotification);
    closing = false;
    toFront(true);
    // The picture starts one window width to the right, just out of view.
    picture.setBounds(w, 0, w, h);

    // The window as it is now, captured while the screen is still hidden.
    setVisible(false);
    snapshot.setImage(parent->createComponentSnapshot({ 0, 0, w, h }, true, 1.0f));
    snapshot.setBounds(0, 0, w, h);
    snapshot.setVisible(true);
    picture.setVisible(true);

    setAlpha(1.0f);
    setVisible(true);
    // Both images move left by the parent's width over slideMs, so the snapshot leaves as the
    // picture arrives.
    slide(snapshot, { -w, 0, w, h });
    slide(picture, { 0, 0, w, h });
}

void QuvAboutScreen::mouseDown(const juce::MouseEvent&)
{
    // A click while a slide runs, or after the slide-out has begun, is ignored.
    if (animator.isAnimating() || closing)
        return;
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const int w = parent->getWidth(), h = parent->getHeight();
    closing = true;
    slide(picture, { w, 0, w, h });
    slide(snapshot, { 0, 0, w, h });
}

void QuvAboutScreen::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The slide-out has ended (1500 ms after the click): the screen goes.
    if (closing && !animator.isAnimating())
    {
        closing = false;
        setVisible(false);
    }
}

// Black shows behind the two images while they move.
void QuvAboutScreen::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff000000)); }
