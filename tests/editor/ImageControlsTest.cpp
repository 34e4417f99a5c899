// The four picture controls: what they draw for a value and how they react to the mouse.
#include "EditorTestSupport.h"

#include "EditorImages.h"
#include "ImgRotaryKnob.h"
#include "ImgToggleButton.h"
#include "ImgVerticalSlider.h"
#include "StaticImage.h"

#include <cmath>

using namespace zvtest;

namespace
{
/** Row of the first opaque pixel in column x of a snapshot, or -1. */
int firstOpaqueRow(const juce::Image& image, int x)
{
    // Scans the column from the top and stops at the first row with any nonzero alpha, so a column
    // that is fully transparent yields -1; callers use this to find where the top edge of a handle
    // was drawn.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getAlpha() > 0)
            return y;
    return -1;
}

std::unique_ptr<ImgVerticalSlider> makeFrontFader()
{
    auto fader = std::make_unique<ImgVerticalSlider>();
    // A 37 by 104 fader carrying the front-panel handle picture; column 18 is near its horizontal
    // middle, which is where the tests probe for opaque pixels.
    fader->setBounds(0, 0, 37, 104);
    fader->setHandleImage(loadEditorImage("fader_png"));
    return fader;
}

/** Frame `frame` of a filmstrip of `frames` frames, as drawn at 0, 0. */
juce::Image frameOf(const char* name, int frames, int frame)
{
    const auto strip = loadEditorImage(name);
    // Frames are stacked vertically and split by integer division, so any rows left over below the
    // last whole frame are ignored. For example, the knob strip is split into 97 frames.
    const int h = strip.getHeight() / frames;
    // Each frame starts at row frame * h and spans the full strip width.
    return strip.getClippedImage({ 0, frame * h, strip.getWidth(), h });
}
} // namespace

TEST(ImgVerticalSlider, TheHandleTravelsTheHeightLessTheHandleFromBottomToTop)
{
    auto fader = makeFrontFader();
    // With the rule the test name states, travel = height - handle height, so 104 - 66 = 38 rows
    // of handle.
    EXPECT_EQ(fader->getTravel(), 66);

    // The handle picture may start with transparent rows, so the first drawn row is expected at
    // handleY plus this offset rather than at handleY itself.
    const int handleTop = firstOpaqueRow(loadEditorImage("fader_png"), 18);
    ASSERT_GE(handleTop, 0);
    // Value 1 puts the handle at the top and value 0 at the bottom. Because the mapping is
    // inverted and whole pixels are expected, 0.25 gives 66 * 0.75 = 49.5, which the expected 49
    // shows is truncated toward the top.
    const struct { double value; int y; } cases[] = { { 1.0, 0 }, { 0.0, 66 }, { 0.5, 33 }, { 0.25, 49 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        fader->setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(fader->getHandleY(), c.y);
        // The snapshot is taken after each setValue, so the drawn handle must follow the value and
        // not only the getHandleY figure.
        const auto snapshot = fader->createComponentSnapshot(fader->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(firstOpaqueRow(snapshot, 18), c.y + handleTop);
    }
}

TEST(ImgVerticalSlider, WithoutAHandleItDrawsNothing)
{
    ImgVerticalSlider fader;
    fader.setBounds(0, 0, 37, 104);
    // An empty image means there is no handle at all; the whole column must then stay transparent.
    fader.setHandleImage({});
    const auto snapshot = fader.createComponentSnapshot(fader.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(firstOpaqueRow(snapshot, 18), -1);
}

TEST(ImgVerticalSlider, TheHandleFollowsTheDragOneToOneAndTheTrackDoesNotJump)
{
    auto fader = makeFrontFader();
    fader->setValue(0.0, juce::dontSendNotification);
    // Starting from the bottom (value 0), a 33-pixel move up over a 66-pixel travel is 33 / 66 =
    // 0.5, so one pixel of drag equals one pixel of handle movement.
    drag(*fader, { 18.0f, 85.0f }, { 18.0f, 52.0f }); // 33 px up
    EXPECT_NEAR(fader->getValue(), 0.5, 1e-9);

    // A click far from the handle must not jump the value to the click position; only relative
    // drags move it.
    click(*fader, { 18.0f, 5.0f }); // a click near the top leaves the value alone
    EXPECT_NEAR(fader->getValue(), 0.5, 1e-9);
}

TEST(ImgVerticalSlider, DoubleClickReturnsToTheDefaultThroughAnAsynchronousNotification)
{
    auto fader = makeFrontFader();
    int changes = 0, dragStarts = 0, dragEnds = 0;
    fader->onValueChange = [&] { ++changes; };
    fader->onDragStart = [&] { ++dragStarts; };
    fader->onDragEnd = [&] { ++dragEnds; };
    fader->setValue(0.2, juce::dontSendNotification);

    // A click count of 2 makes this a double-click. Return-to-default is off by default, so the
    // value must stay at 0.2.
    fader->mouseDoubleClick(mouseEvent(*fader, { 18.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier, {}, 2));
    EXPECT_DOUBLE_EQ(fader->getValue(), 0.2); // not enabled: nothing

    // Once enabled with a default of 72 / 127, the next double-click sets the value immediately.
    fader->setDoubleClickReturnValue(true, 72.0 / 127.0);
    fader->mouseDoubleClick(mouseEvent(*fader, { 18.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier, {}, 2));
    EXPECT_DOUBLE_EQ(fader->getValue(), 72.0 / 127.0);
    // onValueChange has not run yet: the change notification is posted, and drainMessages delivers
    // it. Neither drag callback fires for a double-click reset.
    EXPECT_EQ(changes, 0); // the notification comes later
    drainMessages();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dragStarts, 0);
    EXPECT_EQ(dragEnds, 0);
}

TEST(ImgVerticalSlider, ValueTextIsTheSuffixWhateverTheValue)
{
    ImgVerticalSlider fader;
    // The text shown for any value is just this suffix; the value itself is never formatted.
    fader.setTextValueSuffix("+4.5 dB");
    EXPECT_EQ(fader.getTextFromValue(0.1), "+4.5 dB");
    EXPECT_EQ(fader.getTextFromValue(0.9), "+4.5 dB");
}

TEST(ImgRotaryKnob, ShowsTheFrameOfItsValueTruncated)
{
    ImgRotaryKnob knob(loadEditorImage("ph_knob_png"));
    knob.setBounds(0, 0, 47, 47);
    // The strip holds 97 frames and the frame is value * 96 truncated: 0.5 gives 48, 0.999 gives
    // 95.9 and so frame 95, 0.01 gives 0.96 and so frame 0, and only 1.0 reaches the last frame,
    // 96.
    const struct { double value; int frame; } cases[] = { { 0.0, 0 }, { 0.5, 48 }, { 0.999, 95 }, { 1.0, 96 }, { 0.01, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        knob.setValue(c.value, juce::dontSendNotification);
        const auto snapshot = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(knob.getCurrentFrame(), c.frame);
        // The drawn pixels must match that frame of the strip exactly, not just the reported frame
        // number.
        EXPECT_TRUE(samePixels(snapshot, frameOf("ph_knob_png", 97, c.frame)));
    }
}

TEST(ImgRotaryKnob, DraggingRightOrUpByOneHundredTwentyEightPixelsCoversTheRange)
{
    // A drag of 128 pixels covers the full range, with rightward and upward movement added
    // together: 32 right plus 32 up is 64 pixels, giving 0.5. Drags beyond 128 pixels, such as
    // 300, are clamped at 1.
    const struct { float dx, dy; double expected; } cases[] = {
        { 64.0f, 0.0f, 0.5 }, { 0.0f, -64.0f, 0.5 }, { 32.0f, -32.0f, 0.5 }, { 128.0f, 0.0f, 1.0 }, { 300.0f, 0.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // A fresh knob for each case, so no drag state or value carries over from the previous
        // case.
        ImgRotaryKnob knob(loadEditorImage("ph_knob_png"));
        knob.setBounds(0, 0, 47, 47);
        knob.setValue(0.0, juce::dontSendNotification);
        drag(knob, { 20.0f, 20.0f }, { 20.0f + c.dx, 20.0f + c.dy });
        EXPECT_NEAR(knob.getValue(), c.expected, 1e-9);
    }
}

TEST(ImgToggleButton, AThreeFrameToggleShowsItsHeldFrameThenItsNewState)
{
    // A three-frame toggle: frame 0 is off, frame 1 is held down, and frame 2 is on.
    ImgToggleButton button(loadEditorImage("push_brass_png"), 3, true);
    button.setBounds(0, 0, 52, 86);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // The held frame shows as soon as the button is pressed, before the release decides the new
    // state.
    button.mouseDown(mouseEvent(button, { 20.0f, 40.0f }));
    EXPECT_EQ(button.getCurrentFrame(), 1);
    auto snapshot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(samePixels(snapshot, frameOf("push_brass_png", 3, 1)));
    button.mouseUp(mouseEvent(button, { 20.0f, 40.0f }));
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(button.getCurrentFrame(), 2);
    snapshot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(samePixels(snapshot, frameOf("push_brass_png", 3, 2)));

    // A full second click switches the toggle off again and returns to frame 0; onClick ran once
    // for each of the two clicks.
    click(button, { 20.0f, 40.0f });
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(button.getCurrentFrame(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST(ImgToggleButton, ATwoFrameToggleDoesNotChangeWhileHeld)
{
    // With only two frames there is no held picture, so pressing leaves frame 0 until the release
    // flips the state.
    ImgToggleButton button(loadEditorImage("transpose_png"), 2, true);
    button.setBounds(0, 0, 42, 27);
    button.mouseDown(mouseEvent(button, { 20.0f, 10.0f }));
    EXPECT_EQ(button.getCurrentFrame(), 0);
    button.mouseUp(mouseEvent(button, { 20.0f, 10.0f }));
    EXPECT_EQ(button.getCurrentFrame(), 1);
    EXPECT_TRUE(button.getToggleState());
}

TEST(ImgToggleButton, AMomentaryButtonCallsOnlyOnClickAndNeverToggles)
{
    // Counts the standard listener calls; a momentary button is expected to reach onClick only, so
    // this count must stay at zero.
    struct Listener : juce::Button::Listener
    {
        void buttonClicked(juce::Button*) override { ++calls; }
        int calls = 0;
    } listener;

    // A momentary button reports two frames (up and pressed) whatever frame count it is given,
    // here 7.
    ImgToggleButton button(loadEditorImage("eq_push_png"), 7, false);
    EXPECT_EQ(button.getNumFrames(), 2); // whatever was passed
    button.setBounds(0, 0, 44, 44);
    button.addListener(&listener);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.mouseDown(mouseEvent(button, { 20.0f, 20.0f }));
    EXPECT_EQ(button.getCurrentFrame(), 1);
    // The release is far outside the 44 by 44 bounds and still fires onClick.
    button.mouseUp(mouseEvent(button, { 200.0f, 200.0f })); // a release counts wherever the pointer is
    EXPECT_EQ(button.getCurrentFrame(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_FALSE(button.getToggleState());
    button.removeListener(&listener);
}

TEST(ImgToggleButton, ARightClickNeverTogglesAndCallsOnRightClick)
{
    const auto right = juce::ModifierKeys::rightButtonModifier;
    ImgToggleButton toggle(loadEditorImage("push_16_png"), 3, true);
    toggle.setBounds(0, 0, 52, 86);
    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };
    // A right-click with no onRightClick handler neither toggles the button nor calls onClick.
    click(toggle, { 20.0f, 40.0f }, right); // without onRightClick: nothing at all
    EXPECT_FALSE(toggle.getToggleState());

    int rightClicks = 0;
    toggle.onRightClick = [&] { ++rightClicks; };
    click(toggle, { 20.0f, 40.0f }, right);
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_EQ(toggle.getCurrentFrame(), 0);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(clicks, 0);
}

TEST(StaticImage, ATwoFrameLampIsLitOnlyAtOne)
{
    StaticImage lamp(loadEditorImage("ph_led_png"), 2);
    lamp.setBounds(0, 0, 44, 44);
    // The lamp is lit only when the value is at least 1 (1.0 and 1.5 both give frame 1). 0.99,
    // negative values and NaN all stay on frame 0.
    const struct { float value; int frame; } cases[] = {
        { 0.0f, 0 }, { 0.3f, 0 }, { 0.99f, 0 }, { 1.0f, 1 }, { 1.5f, 1 }, { -0.2f, 0 }, { std::nanf(""), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        lamp.setValue(c.value);
        EXPECT_EQ(lamp.getCurrentFrame(), c.frame);
        const auto snapshot = lamp.createComponentSnapshot(lamp.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE(samePixels(snapshot, frameOf("ph_led_png", 2, c.frame)));
    }
}

TEST(StaticImage, ASinglePictureNeverChangesFrameAndNoPictureDrawsBlack)
{
    StaticImage light(loadEditorImage("mod_light_png"), 1);
    light.setValue(1.0f);
    EXPECT_EQ(light.getCurrentFrame(), 0);

    // A missing picture (an empty image) with two frames still paints something: the expected
    // centre pixel is opaque black.
    StaticImage missing({}, 2);
    missing.setBounds(0, 0, 10, 10);
    const auto snapshot = missing.createComponentSnapshot(missing.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(snapshot.getPixelAt(5, 5), juce::Colour(0xff000000));
}
