// The front panel: its 51 controls with their ids and places, and what they do
// to the parameters, the popups, the effect switches, the name plate and the wheel.
#include "EditorTestSupport.h"

#include "ParameterHelpText.h"
#include "WheelValueBubble.h"

using namespace zvtest;

namespace
{
// The kinds of control a panel row can expect; isKind turns each into a class check on the child
// component.
enum class Kind { fader, knob, toggle, momentary, light, keyboard };

// One expected child of the panel: the id is empty for the lights and the keyboard, and x, y, w, h
// are compared against getBounds, so they are in the panel's coordinates.
struct Row { const char* id; Kind kind; int x, y, w, h; };

// Every control in the order it is added to the panel.
const Row panelRows[] = {
    { "flt_atk", Kind::fader, 87, 232, 37, 104 },   { "flt_dcy", Kind::fader, 139, 232, 37, 104 },
    { "flt_rng", Kind::fader, 191, 232, 37, 104 },  { "flt_res", Kind::fader, 243, 232, 37, 104 },
    { "brs_vol", Kind::fader, 348, 232, 37, 104 },  { "seq_low", Kind::fader, 452, 232, 37, 104 },
    { "seq_mid", Kind::fader, 504, 232, 37, 104 },  { "seq_hig", Kind::fader, 555, 232, 37, 104 },
    { "sln_crs", Kind::fader, 747, 232, 37, 104 },  { "sln_sus", Kind::fader, 799, 232, 37, 104 },
    { "sln_vol", Kind::fader, 851, 232, 37, 104 },  { "mod_dln", Kind::fader, 955, 232, 37, 104 },
    { "mod_rat", Kind::fader, 1007, 232, 37, 104 }, { "mod_dep", Kind::fader, 1059, 232, 37, 104 },
    { "com_mst", Kind::fader, 1215, 232, 37, 104 },
    { "brs_tog", Kind::toggle, 288, 223, 52, 86 },  { "sft_f16", Kind::toggle, 618, 223, 52, 86 },
    { "sft_f08", Kind::toggle, 670, 223, 52, 86 },  { "mod_dst", Kind::toggle, 1104, 223, 52, 86 },
    { "com_trs", Kind::toggle, 649, 309, 42, 27 },
    { "", Kind::light, 1104, 223, 52, 45 },
    { "", Kind::keyboard, 77, 431, 1189, 254 },
    { "geq_byp", Kind::momentary, 293, 918, 44, 44 },
    { "", Kind::light, 268, 918, 25, 44 },
    { "geq_b01", Kind::fader, 114, 822, 44, 96 },   { "geq_b02", Kind::fader, 138, 822, 44, 96 },
    { "geq_b03", Kind::fader, 162, 822, 44, 96 },   { "geq_b04", Kind::fader, 186, 822, 44, 96 },
    { "geq_b05", Kind::fader, 211, 822, 44, 96 },   { "geq_b06", Kind::fader, 235, 822, 44, 96 },
    { "geq_b07", Kind::fader, 259, 822, 44, 96 },   { "geq_vol", Kind::fader, 292, 822, 44, 96 },
    { "pha_byp", Kind::momentary, 458, 918, 44, 44 },
    { "pha_typ", Kind::toggle, 501, 784, 47, 58 },
    { "", Kind::light, 501, 730, 44, 44 },
    { "pha_dep", Kind::knob, 426, 729, 47, 47 },    { "pha_fbk", Kind::knob, 426, 788, 47, 47 },
    { "pha_rat", Kind::knob, 426, 847, 47, 47 },    { "pha_man", Kind::knob, 501, 847, 47, 47 },
    { "cho_byp", Kind::momentary, 799, 918, 44, 44 },
    { "", Kind::light, 799, 889, 44, 29 },
    { "cho_dep", Kind::knob, 719, 799, 57, 57 },    { "cho_fbk", Kind::knob, 793, 799, 57, 57 },
    { "cho_rat", Kind::knob, 644, 799, 57, 57 },
    { "dly_byp", Kind::momentary, 993, 918, 44, 44 },
    { "", Kind::light, 1121, 730, 44, 44 },
    { "dly_fbk", Kind::knob, 1115, 799, 55, 55 },   { "dly_mrt", Kind::knob, 1115, 886, 55, 55 },
    { "dly_lev", Kind::knob, 1190, 725, 55, 55 },   { "dly_tim", Kind::knob, 1190, 799, 55, 55 },
    { "dly_mdp", Kind::knob, 1190, 886, 55, 55 },
};

// Faders and knobs are told apart by their slider class; toggles and momentary switches share
// ImgToggleButton and differ only in isToggleButton(), so a momentary effect switch does not
// latch.
bool isKind(juce::Component* c, Kind kind)
{
    switch (kind)
    {
        case Kind::fader: return dynamic_cast<ImgVerticalSlider*>(c) != nullptr;
        case Kind::knob: return dynamic_cast<ImgRotaryKnob*>(c) != nullptr;
        case Kind::toggle: return dynamic_cast<ImgToggleButton*>(c) != nullptr && dynamic_cast<ImgToggleButton*>(c)->isToggleButton();
        case Kind::momentary: return dynamic_cast<ImgToggleButton*>(c) != nullptr && !dynamic_cast<ImgToggleButton*>(c)->isToggleButton();
        case Kind::light: return dynamic_cast<StaticImage*>(c) != nullptr;
        case Kind::keyboard: return dynamic_cast<KeyboardCustom*>(c) != nullptr;
    }
    // Reached only for a Kind value outside the listed enumerators.
    return false;
}

// The centre in the control's own coordinates, as the mouse helpers take them; for a 37 x 104
// fader this is (18, 52).
juce::Point<float> centreOf(const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
} // namespace

TEST(FrontPanel, HasItsFiftyOneControlsInOrderWithTheirIdsAndBounds)
{
    EditorFixture f;
    auto& panel = f.panel();
    std::vector<juce::Component*> children;
    // Only children with an id, the lights and the keyboard are counted, so any other child the
    // panel holds is left out of the comparison.
    for (auto* child : panel.getChildren())
        if (!child->getComponentID().isEmpty() || dynamic_cast<StaticImage*>(child) || dynamic_cast<KeyboardCustom*>(child))
            children.push_back(child);
    // Stops the test here on a count mismatch, before the loop below would index past the shorter
    // of the two lists.
    ASSERT_EQ(children.size(), std::size(panelRows));

    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& row = panelRows[i];
        // Rows are reported from 1, so the first fader shows as "row 1 flt_atk".
        SCOPED_TRACE(testing::Message() << "row " << i + 1 << " " << row.id);
        EXPECT_EQ(children[i]->getComponentID(), juce::String(row.id));
        EXPECT_TRUE(isKind(children[i], row.kind));
        EXPECT_EQ(children[i]->getBounds(), juce::Rectangle<int>(row.x, row.y, row.w, row.h));
        EXPECT_TRUE(children[i]->isVisible());
    }
}

// Counts, for each parameter id, how many panel children carry it: each of the first 45 ids must
// appear once, and any parameter past index 44 must have no control at all.
TEST(FrontPanel, EveryParameterZeroToFortyFourHasExactlyOneControlAndNoOtherDoes)
{
    EditorFixture f;
    for (int i = 0; i < numParameters; ++i)
    {
        int found = 0;
        for (auto* child : f.panel().getChildren())
            found += child->getComponentID() == parameterTable[i].id ? 1 : 0;
        EXPECT_EQ(found, i < 45 ? 1 : 0) << parameterTable[i].id;
    }
}

TEST(FrontPanel, EveryControlCarriesItsParameterHelpAsTooltip)
{
    EditorFixture f;
    // The 45 front panel parameters include the effect switches, so their tooltips are also
    // checked against the help text here.
    for (int i = 0; i < 45; ++i)
    {
        auto* client = dynamic_cast<juce::TooltipClient*>(f.panel().findControl(parameterTable[i].id));
        ASSERT_NE(client, nullptr) << parameterTable[i].id;
        EXPECT_EQ(client->getTooltip(), getParameterHelpText(parameterTable[i].id)) << parameterTable[i].id;
    }
    // Pins the exact wording the equaliser switch shows, on top of the match with its help text
    // above.
    EXPECT_EQ(f.control<juce::SettableTooltipClient>("geq_byp")->getTooltip(), "Push to turn this effect on or off");
}

TEST(FrontPanel, EveryFaderAndKnobMovesItsParameterWithNotification)
{
    EditorFixture f;
    NotificationCounter counter(*f.processor);
    for (int i = 0; i < 45; ++i)
    {
        auto* slider = f.control<juce::Slider>(parameterTable[i].id);
        // Toggles and switches are not sliders and are skipped; only the 23 faders and 12 knobs
        // remain, which is where the total of 35 below comes from.
        if (slider == nullptr)
            continue;
        SCOPED_TRACE(parameterTable[i].id);
        // Moves the value well away from where it is, so setValue always changes it: at 0.9 it
        // goes to 0.125, at 0.2 to 0.875, and exactly one notification is expected.
        const double target = slider->getValue() > 0.5 ? 0.125 : 0.875;
        slider->setValue(target, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(f.processor->parameters[i]->getValue(), (float) target);
        EXPECT_EQ(counter.counts[(size_t) i], 1);
        EXPECT_FLOAT_EQ(counter.lastValues[(size_t) i], (float) target);
    }
    EXPECT_EQ(counter.total(), 35);
    EXPECT_EQ(counter.gestures, 0); // no change gestures around editor writes
}

TEST(FrontPanel, DraggingAFaderWritesItsParameter)
{
    EditorFixture f;
    auto* fader = f.control<ImgVerticalSlider>("com_mst");
    // Index 19 is the master fader; the timer tick that follows puts the 0 on the fader, so the
    // drag starts from the bottom and not from a stale position.
    f.processor->parameters[19]->setValue(0.0f);
    f.window().timerCallback();
    NotificationCounter counter(*f.processor);
    // A 33-pixel upward drag from 0 must end at exactly half the range.
    drag(*fader, { 18.0f, 90.0f }, { 18.0f, 57.0f });
    EXPECT_NEAR(f.processor->parameters[19]->getValue(), 0.5f, 1e-6f);
    EXPECT_GE(counter.counts[19], 1);
}

TEST(FrontPanel, EveryToggleButtonWritesItsNewStateWithNotification)
{
    EditorFixture f;
    NotificationCounter counter(*f.processor);
    for (const char* id : { "brs_tog", "sft_f16", "sft_f08", "mod_dst", "com_trs", "pha_typ" })
    {
        SCOPED_TRACE(id);
        const int index = findParameterIndex(id);
        auto* button = f.control<ImgToggleButton>(id);
        const bool wasOn = button->getToggleState();
        // Clicks 10 pixels in and 5 pixels above the bottom edge, clear of the upper part of
        // mod_dst that the modulation light covers.
        const juce::Point<float> lowerPart(10.0f, (float) button->getHeight() - 5.0f);
        click(*button, lowerPart);
        EXPECT_EQ(f.processor->parameters[index]->getValue(), wasOn ? 0.0f : 1.0f);
        click(*button, lowerPart);
        EXPECT_EQ(f.processor->parameters[index]->getValue(), wasOn ? 1.0f : 0.0f);
        // Two clicks give two writes, and the parameter ends where it started.
        EXPECT_EQ(counter.counts[(size_t) index], 2);
    }
}

TEST(FrontPanel, BrassOnOffClickedWhenOffWritesOneThenZero)
{
    EditorFixture f;
    // Index 4 is the brass on/off toggle; it is forced off and shown off by the tick before the
    // counter starts, so only the two clicks are counted.
    f.processor->parameters[4]->setValue(0.0f);
    f.window().timerCallback();
    NotificationCounter counter(*f.processor);
    auto* button = f.control<ImgToggleButton>("brs_tog");
    click(*button, centreOf(*button));
    EXPECT_EQ(f.processor->parameters[4]->getValue(), 1.0f);
    EXPECT_EQ(counter.lastValues[4], 1.0f);
    click(*button, centreOf(*button));
    EXPECT_EQ(f.processor->parameters[4]->getValue(), 0.0f);
    EXPECT_EQ(counter.lastValues[4], 0.0f);
}

TEST(FrontPanel, EffectSwitchesWriteTheOppositeOfWhatTheirLightShows)
{
    // Each switch writes 1 when its light shows 0 and 0 when it shows 1; the last case shows that
    // any non-zero value, here 0.3, is read as on and so writes 0.
    const struct { const char* id; int index; float light; float written; } cases[] = {
        { "geq_byp", 28, 0.0f, 1.0f }, { "geq_byp", 28, 1.0f, 0.0f },
        { "pha_byp", 34, 0.0f, 1.0f }, { "pha_byp", 34, 1.0f, 0.0f },
        { "cho_byp", 38, 0.0f, 1.0f }, { "cho_byp", 38, 1.0f, 0.0f },
        { "dly_byp", 44, 0.0f, 1.0f }, { "dly_byp", 44, 1.0f, 0.0f },
        { "pha_byp", 34, 0.3f, 0.0f }, // a fractional automation value counts as on
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " light " << c.light);
        // A fresh editor for each case, so no state carries over from the previous switch.
        EditorFixture f;
        f.processor->parameters[c.index]->setValue(c.light);
        f.window().timerCallback();
        NotificationCounter counter(*f.processor);
        auto* button = f.control<ImgToggleButton>(c.id);
        click(*button, centreOf(*button));
        EXPECT_EQ(f.processor->parameters[c.index]->getValue(), c.written);
        EXPECT_EQ(counter.counts[(size_t) c.index], 1);
        // A momentary switch never takes on a toggle state: with the light at 0 the button must
        // still be off after the click.
        EXPECT_FALSE(button->getToggleState() && c.light == 0.0f); // the switch itself never toggles
    }
}

TEST(FrontPanel, ASecondSwitchClickBeforeTheNextTickWritesTheSameValueAgain)
{
    EditorFixture f;
    f.processor->parameters[34]->setValue(0.0f);
    f.window().timerCallback();
    auto* button = f.control<ImgToggleButton>("pha_byp");
    // The switch reads its light, and the light changes only on the timer tick, so both clicks see
    // 0 and both write 1 rather than toggling back to 0.
    click(*button, centreOf(*button));
    click(*button, centreOf(*button));
    EXPECT_EQ(f.processor->parameters[34]->getValue(), 1.0f);
    EXPECT_EQ(f.panel().getPhaserLed()->getCurrentFrame(), 0); // the light waits for the tick
    f.window().timerCallback();
    EXPECT_EQ(f.panel().getPhaserLed()->getCurrentFrame(), 1);
}

TEST(FrontPanel, TheModulationLightCoversTheUpperPartOfTheDestinationButton)
{
    EditorFixture f;
    auto& panel = f.panel();
    auto* destination = f.control<ImgToggleButton>("mod_dst");
    // The light spans y 223 to 267 and is added after the button, so it is the one hit there; y
    // 268 is the first row where the button underneath is hit, down to its last row at 308.
    EXPECT_EQ(panel.getComponentAt(1110, 223), panel.getModulationLed());
    EXPECT_EQ(panel.getComponentAt(1110, 267), panel.getModulationLed());
    EXPECT_EQ(panel.getComponentAt(1110, 268), destination);
    EXPECT_EQ(panel.getComponentAt(1110, 308), destination);
}

TEST(FrontPanel, OverlappingEqualiserFadersGiveTheOverlapToTheHoveredOne)
{
    EditorFixture f;
    auto& panel = f.panel();
    auto* band1 = f.control<ImgVerticalSlider>("geq_b01");
    auto* band2 = f.control<ImgVerticalSlider>("geq_b02");
    // In the overlap band 2, added later, is hit by default; once the pointer has entered band 1,
    // band 1 takes the overlap.
    const juce::Point<int> overlap(150, 860); // band 1 is 114..157, band 2 138..181
    EXPECT_EQ(panel.getComponentAt(overlap), band2);
    band1->mouseEnter(mouseEvent(*band1, { 10.0f, 10.0f }, juce::ModifierKeys()));
    EXPECT_EQ(panel.getComponentAt(overlap), band1);
}

TEST(FrontPanel, FadersAndKnobsShowTheProcessorsValueTextWhileDragged)
{
    EditorFixture f;
    for (const char* id : { "geq_b03", "flt_atk", "dly_tim" })
    {
        SCOPED_TRACE(id);
        const int index = findParameterIndex(id);
        auto* slider = f.control<juce::Slider>(id);
        const auto from = centreOf(*slider);
        // The drag is not released, so the popup is still up to be inspected; the mouseUp below
        // ends it and the popup goes.
        drag(*slider, from, from + juce::Point<float>(10.0f, -10.0f), false);
        ASSERT_NE(slider->getCurrentPopupDisplay(), nullptr);
        // The popup is placed in the panel rather than on the desktop.
        EXPECT_EQ(slider->getCurrentPopupDisplay()->getParentComponent(), &f.panel());
        EXPECT_EQ(slider->getTextFromValue(slider->getValue()), f.processor->getParameterValueText(index));
        slider->mouseUp(mouseEvent(*slider, from, juce::ModifierKeys::leftButtonModifier, from, 1, true));
        EXPECT_EQ(slider->getCurrentPopupDisplay(), nullptr);
    }
}

TEST(FrontPanel, ADragStartRefreshesTheValueTextFromTheParameter)
{
    EditorFixture f;
    auto* slider = f.control<juce::Slider>("geq_b01");
    // Index 20 is geq_b01, changed without a timer tick, so the slider's suffix still holds the
    // old text until the press.
    f.processor->parameters[20]->setValue(1.0f); // changed by the host since the last drag
    const auto stale = slider->getTextValueSuffix();
    slider->mouseDown(mouseEvent(*slider, centreOf(*slider)));
    // The value text lives in the slider's text value suffix, and a press fetches it anew from the
    // processor.
    EXPECT_EQ(slider->getTextValueSuffix(), f.processor->getParameterValueText(20));
    EXPECT_NE(slider->getTextValueSuffix(), stale);
    slider->mouseUp(mouseEvent(*slider, centreOf(*slider)));
}

TEST(FrontPanel, HoveringShowsNoBubble)
{
    EditorFixture f;
    auto* slider = f.control<juce::Slider>("flt_atk");
    slider->mouseEnter(mouseEvent(*slider, centreOf(*slider), juce::ModifierKeys()));
    slider->mouseMove(mouseEvent(*slider, centreOf(*slider), juce::ModifierKeys()));
    EXPECT_EQ(slider->getCurrentPopupDisplay(), nullptr);
}

TEST(FrontPanel, DoubleClickOrAltClickReturnsAControlToItsDefault)
{
    // Defaults are stored as fractions of 127, e.g. sln_sus resets to 72 / 127, about 0.567; each
    // case starts from 0.5 so the reset is visible.
    const struct { const char* id; double expected; } cases[] = {
        { "flt_res", 0.0 }, { "sln_sus", 72.0 / 127.0 }, { "mod_rat", 80.0 / 127.0 }, { "com_mst", 1.0 }, { "dly_mrt", 16.0 / 127.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EditorFixture f;
        const int index = findParameterIndex(c.id);
        auto* slider = f.control<juce::Slider>(c.id);
        slider->setValue(0.5, juce::sendNotificationSync);

        slider->mouseDoubleClick(mouseEvent(*slider, centreOf(*slider), juce::ModifierKeys::leftButtonModifier, {}, 2));
        // The reset is checked only after the pending messages have run, so a value that arrives
        // through the message queue is still counted.
        drainMessages();
        EXPECT_NEAR(f.processor->parameters[index]->getValue(), c.expected, 1e-7);

        slider->setValue(0.5, juce::sendNotificationSync);
        const juce::ModifierKeys altClick(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        slider->mouseDown(mouseEvent(*slider, centreOf(*slider), altClick));
        slider->mouseUp(mouseEvent(*slider, centreOf(*slider), altClick));
        drainMessages();
        EXPECT_NEAR(f.processor->parameters[index]->getValue(), c.expected, 1e-7);
    }
}

TEST(FrontPanel, TheWheelOverAKnobChangesItsParameter)
{
    EditorFixture f;
    // Before the first tick the knob has not taken the parameter's value, so a wheel step could
    // start from the wrong place.
    f.window().timerCallback(); // the knob shows the parameter from the first tick on
    auto* knob = f.control<juce::Slider>("cho_dep");
    const float before = f.processor->parameters[36]->getValue();
    wheel(*knob, 0.2f);
    // Index 36 is cho_dep; an upward step must raise it.
    EXPECT_GT(f.processor->parameters[36]->getValue(), before);
}

namespace
{
/** The wheel bubbles the panel shows (the framework's drag bubbles are not of this class). */
std::vector<WheelValueBubble*> shownWheelBubbles(MainSection& panel)
{
    std::vector<WheelValueBubble*> shown;
    // Only visible bubbles count; a hidden one left among the children is not reported.
    for (auto* child : panel.getChildren())
        if (auto* bubble = dynamic_cast<WheelValueBubble*>(child); bubble != nullptr && bubble->isVisible())
            shown.push_back(bubble);
    return shown;
}
/** A wheel step with its own event time: the framework drops a step that repeats the last one's time. */
void wheelStep(juce::Component& target, float deltaY)
{
    // Static, so the time carries over from call to call and from test to test.
    static juce::int64 lastTime = juce::Time::currentTimeMillis();
    // Each step is at least 10 ms after the previous one even when called faster than the clock
    // moves: two calls in the same millisecond get times t and t + 10.
    lastTime = juce::jmax(lastTime + 10, juce::Time::currentTimeMillis());
    // Zero-initialised, so deltaX is 0 and the smooth, reversed and inertial flags are all off.
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    // A point inside every control, the smallest being 25 x 27.
    const juce::Point<float> pos(5.0f, 5.0f);
    const juce::Time when(lastTime);
    target.mouseWheelMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, &target, &target, when, pos, when, 1, false),
                          details);
}
} // namespace

TEST(FrontPanel, TheWheelOverAFaderOrKnobShowsTheValueBubbleUntilTwoSecondsAfterTheLastStep)
{
    EditorFixture f;
    f.window().timerCallback();
    for (const char* id : { "flt_atk", "geq_b03", "cho_dep", "dly_tim" })
    {
        SCOPED_TRACE(id);
        const int index = findParameterIndex(id);
        auto* slider = f.control<juce::Slider>(id);
        // Starting at 0.5 leaves room for the step up and the step down that follow.
        slider->setValue(0.5, juce::sendNotificationSync);
        ASSERT_TRUE(shownWheelBubbles(f.panel()).empty());

        wheelStep(*slider, 0.2f);
        auto shown = shownWheelBubbles(f.panel());
        ASSERT_EQ(shown.size(), 1u);
        auto* bubble = shown[0];
        EXPECT_GT(slider->getValue(), 0.5);
        EXPECT_EQ(bubble->getText(), f.processor->getParameterValueText(index));
        EXPECT_TRUE(bubble->isTimerRunning());
        EXPECT_EQ(bubble->getTimerInterval(), 2000);
        // The bubble must overlap the control's bounds grown by 30 pixels on each side.
        EXPECT_TRUE(slider->getBounds().expanded(30).intersects(bubble->getBounds())) << "beside its control";

        const auto firstText = bubble->getText();
        wheelStep(*slider, -0.4f); // the next step updates the same bubble and restarts the delay
        // Same vector, so the second step reused the one bubble rather than adding another.
        EXPECT_EQ(shownWheelBubbles(f.panel()), shown);
        EXPECT_EQ(bubble->getText(), f.processor->getParameterValueText(index));
        EXPECT_NE(bubble->getText(), firstText);
        EXPECT_EQ(bubble->getTimerInterval(), 2000);

        // Calling the timer directly stands for the 2000 ms passing; the bubble is hidden and
        // taken off the panel.
        bubble->timerCallback(); // 2000 ms after the last step
        EXPECT_TRUE(shownWheelBubbles(f.panel()).empty());
        EXPECT_EQ(bubble->getParentComponent(), nullptr);
    }
}

TEST(FrontPanel, AWheelStepThatChangesNothingShowsNoBubbleAndAPressHidesIt)
{
    EditorFixture f;
    auto* slider = f.control<juce::Slider>("com_mst");
    slider->setValue(1.0, juce::sendNotificationSync);
    // At 1.0 an upward step cannot change the value, and no bubble is shown for a step that
    // changes nothing.
    wheelStep(*slider, 0.3f); // already at the top
    EXPECT_TRUE(shownWheelBubbles(f.panel()).empty());

    wheelStep(*slider, -0.3f);
    ASSERT_EQ(shownWheelBubbles(f.panel()).size(), 1u);
    const auto centre = centreOf(*slider);
    // A press swaps the wheel bubble for the framework's drag popup.
    slider->mouseDown(mouseEvent(*slider, centre)); // the drag bubble takes over
    EXPECT_TRUE(shownWheelBubbles(f.panel()).empty());
    EXPECT_NE(slider->getCurrentPopupDisplay(), nullptr);
    slider->mouseUp(mouseEvent(*slider, centre));
}

TEST(FrontPanel, TheNamePlateOpensTheAboutScreen)
{
    // The cases bound the clickable name plate to x 104 to 427 and y 173 to 194, both ends
    // inclusive, each with a point one pixel outside.
    const struct { int x, y; bool opens; } cases[] = {
        { 104, 173, true }, { 427, 194, true }, { 250, 185, true },
        { 428, 180, false }, { 200, 195, false }, { 103, 180, false }, { 200, 172, false },
    };
    EditorFixture f;
    int opened = 0;
    f.panel().onLogoClicked = [&] { ++opened; };
    for (const auto& c : cases)
    {
        opened = 0;
        // Adds 0.5 so the point lies in the middle of the pixel.
        f.panel().mouseDown(mouseEvent(f.panel(), { (float) c.x + 0.5f, (float) c.y + 0.5f }));
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.x << ", " << c.y;
    }

    f.panel().onLogoClicked = nullptr; // nobody listening: nothing happens
    // With no callback set, the press inside the name plate must simply do nothing.
    f.panel().mouseDown(mouseEvent(f.panel(), { 200.0f, 180.0f }));
}

TEST(FrontPanel, TheWheelOverThePanelTheKeyboardOrAButtonTurnsThePage)
{
    EditorFixture f;
    auto& panel = f.panel();
    std::vector<int> requested;
    // The callback receives the page asked for: 1 for the effects page, 0 for the front.
    panel.onWheel = [&](int show) { requested.push_back(show); };

    wheel(panel, -0.3f);
    wheel(panel, 0.3f);
    wheel(panel, 0.0f, 0.5f);                             // horizontal only: the effects half
    wheel(*panel.getKeyboard(), -0.3f);                   // the keyboard hands it on
    wheel(*f.control<juce::Component>("brs_tog"), 0.3f);  // buttons pass it to their parent
    wheel(*panel.getEqLed(), -0.3f);                      // so do the lights
    // Down asks for 1 and up for 0; a purely horizontal move asks for 1, and the keyboard, the
    // button and the light forward their wheel to the panel.
    EXPECT_EQ(requested, (std::vector<int> { 1, 0, 1, 1, 0, 1 }));

    requested.clear();
    // A fader uses the wheel to change its own value, so no page is requested.
    wheel(*f.control<juce::Component>("flt_atk"), -0.3f); // a fader keeps the wheel for itself
    EXPECT_TRUE(requested.empty());
}

TEST(FrontPanel, TheWheelSlidesThePageAndIsIgnoredDuringTheSlide)
{
    EditorFixture f;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto& panel = f.panel();

    wheel(panel, -0.3f);
    EXPECT_TRUE(animator.isAnimating(&panel));
    // A downward step starts a slide whose destination is y = -313, and the shown page is stored
    // in the processor at once.
    EXPECT_EQ(animator.getComponentDestination(&panel).getY(), -313);
    EXPECT_EQ(f.processor->effectsPageShown.load(), 1);

    // While the slide runs a wheel step is dropped: destination and page stay as they were.
    wheel(panel, 0.3f); // during the slide: ignored
    EXPECT_EQ(animator.getComponentDestination(&panel).getY(), -313);
    EXPECT_EQ(f.processor->effectsPageShown.load(), 1);
    // Cancelling with true puts the panel at its destination, so the slide is over and the next
    // step is taken.
    animator.cancelAllAnimations(true);

    wheel(panel, 0.3f);
    EXPECT_EQ(animator.getComponentDestination(&panel).getY(), 0);
    EXPECT_EQ(f.processor->effectsPageShown.load(), 0);
    animator.cancelAllAnimations(true);
}
