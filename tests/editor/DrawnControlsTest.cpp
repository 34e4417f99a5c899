// The three drawn controls: square button, rocker switch and composite slider,
// drawn to images and driven through their mouse handlers.
#include "EditorTestSupport.h"

#include "CompositeSlider.h"
#include "QuvRockerSwitch.h"
#include "SquareButton.h"

using namespace zvtest;

namespace
{
// Snapshots the whole component at scale 1.0 with its children included. Image pixels therefore
// line up one to one with component coordinates, and the tests' fixed pixel positions rely on
// that.
juce::Image draw(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

// Compares only red, green and blue, each within `tolerance` inclusive, and ignores alpha. For
// example, 0xff505570 against (0x58, 0x55, 0x70) passes, because the red difference of 8 is within
// the default of 8.
bool near(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

/** Whether any pixel of the area is close to `colour`. */
bool anyPixel(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    // Scans row by row and returns at the first close pixel. An empty area never enters the loop
    // and gives false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near(image.getPixelAt(x, y), colour, tolerance))
                return true;
    return false;
}
} // namespace

// The three heights show the rule: 25 * 0.55 = 13.75 and 30 * 0.55 = 16.5 pass through unchanged,
// while 40 * 0.55 = 22 is clamped to 20.
TEST(SquareButton, FontIsFiftyFivePercentOfTheHeightCappedAtTwenty)
{
    EXPECT_FLOAT_EQ(SquareButton::fontHeightFor(25), 13.75f);
    EXPECT_FLOAT_EQ(SquareButton::fontHeightFor(30), 16.5f);
    EXPECT_FLOAT_EQ(SquareButton::fontHeightFor(40), 20.0f);
}

// The click is counted through onClick only when the button is released. Listeners added with
// addListener are never called.
TEST(SquareButton, HeldTextTurnsGreyAndTheReleaseAnywhereClicksOnceWithoutListeners)
{
    SquareButton button("Import Map", 1);
    button.setSize(120, 25);
    int clicks = 0, listened = 0;
    button.onClick = [&] { ++clicks; };
    // A local listener that counts buttonClicked calls into `listened`, so the test can show that
    // the release bypasses listeners.
    struct Listener : juce::Button::Listener
    {
        int& n;
        explicit Listener(int& count) : n(count) {}
        void buttonClicked(juce::Button*) override { ++n; }
    } listener(listened);
    button.addListener(&listener);

    // At rest, pixel (2, 2) shows the face colour and the label has at least one near-white pixel
    // within 30.
    const auto rest = draw(button);
    EXPECT_TRUE(near(rest.getPixelAt(2, 2), juce::Colour(0xff505570)));
    EXPECT_TRUE(anyPixel(rest, button.getLocalBounds(), juce::Colours::white, 30));

    // The handlers are called directly on the component, so no desktop window or hit test is
    // involved.
    button.mouseDown(mouseEvent(button, { 10.0f, 10.0f }));
    EXPECT_TRUE(button.isPressed());
    const auto held = draw(button);
    // While held, no pixel is near white and some pixel is mid grey within 10: the label has
    // changed colour, not vanished.
    EXPECT_FALSE(anyPixel(held, button.getLocalBounds(), juce::Colours::white, 30));
    EXPECT_TRUE(anyPixel(held, button.getLocalBounds(), juce::Colour(0xff808080), 10));
    EXPECT_EQ(clicks, 0);

    // The 120x25 button is released at (500, 300), well outside its bounds, and this still gives
    // exactly one click.
    button.mouseUp(mouseEvent(button, { 500.0f, 300.0f })); // far outside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listened, 0);
    EXPECT_FALSE(button.isPressed());
    button.removeListener(&listener);
}

// Pixel checks tell which half is lit. The left half is lit when off, the right half when on.
TEST(QuvRockerSwitch, ClickFlipsTheLitHalfAndNotifiesWhileARightClickChangesNothing)
{
    QuvRockerSwitch rocker("glb_stt");
    rocker.offText = "OFF";
    rocker.onText = "ON";
    rocker.setSize(80, 25);
    // These two sizes are the only points checked for the rocker's font height.
    EXPECT_FLOAT_EQ(QuvRockerSwitch::fontHeightFor(25), 15.0f);
    EXPECT_FLOAT_EQ(QuvRockerSwitch::fontHeightFor(16), 12.0f);

    int changes = 0;
    rocker.onStateChange = [&] { ++changes; };

    // In the off state the lit grey appears at (3, 3) on the left half. At (60, 3), on the right
    // half, nothing is painted in it.
    const juce::Colour lit(0xffa0a0a0);
    auto off = draw(rocker);
    EXPECT_TRUE(near(off.getPixelAt(3, 3), lit));
    EXPECT_FALSE(near(off.getPixelAt(60, 3), lit)); // the unlit half is not painted

    // A click at x 60, on the right half, turns the switch on. The count is checked as at least
    // one, not exactly one.
    click(rocker, { 60.0f, 10.0f });
    EXPECT_TRUE(rocker.getToggleState());
    EXPECT_GE(changes, 1);
    auto on = draw(rocker);
    EXPECT_TRUE(near(on.getPixelAt(60, 3), lit));
    EXPECT_FALSE(near(on.getPixelAt(20, 3), lit));

    // A right click on the left half, which would turn it off with the left button, leaves the
    // state on.
    click(rocker, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(rocker.getToggleState());
}

// The constructor fixes the size and range: 127 steps gives 0..127 in whole steps inside a 350x35
// row.
TEST(CompositeSlider, IsBuiltInWholeStepsWithItsAreas)
{
    CompositeSlider slider(127, "Global Tuning");
    EXPECT_EQ(slider.getWidth(), 350);
    EXPECT_EQ(slider.getHeight(), 35);
    EXPECT_EQ(slider.trackWidth(), 170);
    EXPECT_EQ(slider.getMinimum(), 0.0);
    EXPECT_EQ(slider.getMaximum(), 127.0);
    EXPECT_EQ(slider.getInterval(), 1.0);
    EXPECT_EQ(slider.getTextBoxWidth(), 40);
    EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    // Asserts that the text box is editable.
    EXPECT_FALSE(slider.isTextBoxEditable() == false);
    EXPECT_EQ(slider.colour, juce::Colour(0xff6f606f));
    EXPECT_EQ(slider.valueText, "0");
    // Here halfSteps is 63, which is 127 / 2 in integer division.
    EXPECT_EQ(slider.halfSteps, 63);
}

TEST(CompositeSlider, ThumbAndValueTextSitWhereTheValuePutsThem)
{
    // For 127 steps the thumb is 20 px wide, so thumbX = 140 + value * 150 / steps. For example,
    // 63 gives 140 + 9450 / 127 = 214 and 64 gives 215. For one step the thumb is 85 px wide and
    // sits at 140 or 225. The text moves to the left from 64 upward.
    const struct { int steps; double value; int thumbX; int thumbWidth; bool textLeft; } cases[] = {
        { 127, 0, 140, 20, false }, { 127, 127, 290, 20, true }, { 127, 63, 140 + 63 * 150 / 127, 20, false },
        { 127, 64, 140 + 64 * 150 / 127, 20, true }, { 1, 0, 140, 85, false }, { 1, 1, 225, 85, true },
    };
    // Each case builds a fresh slider so that no state carries over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.steps) + " steps at " + juce::String(c.value));
        CompositeSlider slider(c.steps, "Row");
        slider.colour = juce::Colour(0xff4895ca);
        // A six-character placeholder makes the text wide enough to reach into the quarter being
        // checked.
        slider.valueText = "XXXXXX";
        slider.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(slider.thumbX(), c.thumbX);
        EXPECT_EQ(slider.thumbWidth(), c.thumbWidth);

        const auto image = draw(slider);
        // The thumb's middle is in the row colour, the bar beyond it dark.
        EXPECT_TRUE(near(image.getPixelAt(c.thumbX + c.thumbWidth / 2, 17), slider.colour));
        // The text sits on the side away from the thumb: white pixels in that quarter of the bar.
        const juce::Rectangle<int> leftQuarter(146, 5, 40, 25), rightQuarter(264, 5, 40, 25);
        EXPECT_EQ(anyPixel(image, leftQuarter, juce::Colours::white, 40), c.textLeft);
        EXPECT_EQ(anyPixel(image, rightQuarter, juce::Colours::white, 40), !c.textLeft);
    }
}

// Run with an empty valueText, the same white check over x 146..295 finds nothing.
TEST(CompositeSlider, AnEmptyValueTextDrawsNoText)
{
    CompositeSlider slider(127, "Row");
    slider.valueText = {};
    const auto image = draw(slider);
    EXPECT_FALSE(anyPixel(image, { 146, 5, 150, 25 }, juce::Colours::white, 40));
}

TEST(CompositeSlider, ASwitchTakesTheDrawnHalfUnderThePointer)
{
    // The bar spans x 140..310: its left half (140..224) is 0, its right half (225..309) is 1.
    // A press on the name area gives 0, as a press left of the bar always did.
    const struct { float x; double value; } cases[] = {
        { 20.0f, 0.0 }, { 139.0f, 0.0 }, { 141.0f, 0.0 }, { 160.0f, 0.0 }, { 224.0f, 0.0 },
        { 225.0f, 1.0 }, { 226.0f, 1.0 }, { 300.0f, 1.0 }, { 309.0f, 1.0 },
    };
    // Every position is tried from both starting values, so the result depends only on where the
    // press lands.
    for (double start : { 0.0, 1.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.x) + " from " + juce::String(start));
            CompositeSlider slider(1, "Chorus Bypass");
            slider.setValue(start, juce::dontSendNotification);
            // y 17 is the vertical middle of the 35-high row.
            click(slider, { c.x, 17.0f });
            EXPECT_EQ(slider.getValue(), c.value);
        }

    // Dragged across the bar's middle, it follows the half under the pointer.
    CompositeSlider slider(1, "Sustain Mod");
    // The button is left held at x 230, so the value follows the pointer before any release.
    drag(slider, { 200.0f, 17.0f }, { 230.0f, 17.0f }, false);
    EXPECT_EQ(slider.getValue(), 1.0);
    // A new press at 200 followed by a drag to 220 brings the switch back to 0.
    drag(slider, { 200.0f, 17.0f }, { 220.0f, 17.0f });
    EXPECT_EQ(slider.getValue(), 0.0);

    // A slider with 127 steps keeps its drag over the bar.
    CompositeSlider steps(127, "Reverb Level");
    // Dragged from 150 to 300, a 127-step slider ends above 100 rather than jumping between
    // halves.
    drag(steps, { 150.0f, 17.0f }, { 300.0f, 17.0f });
    EXPECT_GT(steps.getValue(), 100.0);
}

TEST(CompositeSlider, ARightClickLeavesTheValueToTheContextMenu)
{
    for (int steps : { 1, 127 })
    {
        SCOPED_TRACE(steps);
        CompositeSlider slider(steps, "Row");
        int changes = 0;
        slider.onValueChange = [&] { ++changes; };
        const auto right = juce::ModifierKeys::rightButtonModifier;
        // A right-button press, drag and release across most of the bar leaves the value at 0 and
        // calls onValueChange zero times.
        slider.mouseDown(mouseEvent(slider, { 300.0f, 17.0f }, right));
        slider.mouseDrag(mouseEvent(slider, { 150.0f, 17.0f }, right, { 300.0f, 17.0f }, 1, true));
        slider.mouseUp(mouseEvent(slider, { 150.0f, 17.0f }, right, { 300.0f, 17.0f }, 1, true));
        EXPECT_EQ(slider.getValue(), 0.0);
        EXPECT_EQ(changes, 0);

        // Only the one-step slider has its value checked after this left click.
        click(slider, { 300.0f, 17.0f }); // the left button still works: a switch jumps to the clicked half
        if (steps == 1)
        {
            EXPECT_EQ(slider.getValue(), 1.0);
        }
    }
}
