// The edit page inside the real editor: its 23 rows write their parameters and
// follow the parameters, and the page opens and closes.
#include "EditorTestSupport.h"

#include "EditPanel.h"

using namespace zvtest;

namespace
{
// A row's parameter index, component ID, number of steps, default value, ARGB colour and the
// top-left corner of its 350x35 bounds.
struct RowCase { int index; const char* id; int steps; int defaultValue; juce::uint32 colour; int x, y; };
// Three columns at x 100, 470 and 840 hold 8, 8 and 7 rows, spaced 55 px apart from y 150.
const RowCase rowCases[] = {
    { 45, "edt_tgl", 127, 64, 0xff922820, 100, 150 },  { 46, "edt_t01", 127, 64, 0xffe9e1b9, 100, 205 },
    { 47, "edt_t02", 127, 64, 0xffe9e1b9, 100, 260 },  { 48, "edt_t03", 127, 64, 0xffe9e1b9, 100, 315 },
    { 49, "edt_t04", 127, 64, 0xffe9e1b9, 100, 370 },  { 50, "edt_t05", 127, 64, 0xffe9e1b9, 100, 425 },
    { 51, "edt_t06", 127, 64, 0xffe9e1b9, 100, 480 },  { 52, "edt_t07", 127, 64, 0xffe9e1b9, 100, 535 },
    { 53, "edt_t08", 127, 64, 0xffe9e1b9, 470, 150 },  { 54, "edt_t09", 127, 64, 0xffe9e1b9, 470, 205 },
    { 55, "edt_t10", 127, 64, 0xffe9e1b9, 470, 260 },  { 56, "edt_t11", 127, 64, 0xffe9e1b9, 470, 315 },
    { 57, "edt_t12", 127, 64, 0xffe9e1b9, 470, 370 },  { 58, "edt_nsl", 127, 32, 0xff87500f, 470, 425 },
    { 59, "edt_smd", 1, 0, 0xff87500f, 470, 480 },     { 60, "edt_bvt", 1, 0, 0xff87500f, 470, 535 },
    { 61, "edt_chw", 127, 127, 0xff8b699b, 840, 150 }, { 62, "edt_chf", 127, 100, 0xff8b699b, 840, 205 },
    { 63, "edt_chb", 1, 0, 0xff8b699b, 840, 260 },     { 64, "rev_lev", 127, 24, 0xff4895ca, 840, 315 },
    { 65, "rev_dcy", 127, 64, 0xff4895ca, 840, 370 },  { 66, "rev_dmp", 127, 64, 0xff4895ca, 840, 425 },
    { 67, "rev_rsz", 127, 64, 0xff4895ca, 840, 480 },
};
} // namespace

TEST(EditPanel, EveryRowWritesItsParameterAndFollowsAutomation)
{
    EditorFixture f;
    auto& page = *f.window().getEditPanel();
    // Counts host notifications per parameter for the whole test, so each row's count stays
    // separate.
    NotificationCounter notifications(*f.processor);
    // Guards the table against losing or gaining a row.
    ASSERT_EQ((int) std::size(rowCases), 23);

    for (const auto& c : rowCases)
    {
        SCOPED_TRACE(c.id);
        auto* row = page.getRow(c.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getComponentID(), c.id);
        EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(c.x, c.y, 350, 35));
        EXPECT_EQ(row->steps, c.steps);
        EXPECT_EQ(row->name, parameterTable[c.index].name);
        EXPECT_EQ(row->colour, juce::Colour(c.colour));
        // The double-click value is the row's table default, for example 64 for most tuning rows.
        EXPECT_EQ(row->getDoubleClickReturnValue(), (double) c.defaultValue);

        // The user moves the row: the parameter takes step / max and the host hears it.
        f.window().timerCallback(); // the row shows the parameter: a move below is a change
        // The step always differs from the shown value. A switch flips. Any other row goes to 37,
        // or to 38 if it already shows 37; for example, 64 becomes 37.
        const int step = c.steps == 1 ? 1 - (int) row->getValue() : ((int) row->getValue() == 37 ? 38 : 37);
        row->setValue(step, juce::sendNotificationSync);
        // The normalised value is step / steps, for example 37 / 127 ≈ 0.291.
        EXPECT_FLOAT_EQ(f.processor->parameters[c.index]->getValue(), (float) step / (float) c.steps);
        // Exactly one notification: the move reaches the host once.
        EXPECT_EQ(notifications.counts[(size_t) c.index], 1);

        // Host automation moves the row and its text at the next tick, writing nothing back.
        const int automated = c.steps == 1 ? 0 : 100;
        // This writes the parameter directly, as host automation would: 100 / 127 for stepped
        // rows, 0 for switches.
        f.processor->parameters[c.index]->setValue((float) automated / (float) c.steps);
        // The timer tick copies the parameter into the row and its text.
        f.window().timerCallback();
        EXPECT_EQ(row->getValue(), (double) automated);
        EXPECT_EQ(row->valueText, f.processor->getParameterValueText(c.index));
        // The count stays at 1, so the tick's update of the row sent nothing back to the
        // parameter.
        EXPECT_EQ(notifications.counts[(size_t) c.index], 1);
    }
}

// For every integer 0..127, a set followed by a tick must give the same step back after the trip
// through step / 127 as a float.
TEST(EditPanel, EveryStepSurvivesTheRoundTripThroughTheParameter)
{
    EditorFixture f;
    auto* row = f.window().getEditPanel()->getRow(61);
    f.window().timerCallback();
    for (int v = 0; v <= 127; ++v)
    {
        row->setValue(v, juce::sendNotificationSync);
        // The tick overwrites the row with the parameter's value, so any step lost in the
        // conversion shows up at once.
        f.window().timerCallback();
        ASSERT_EQ(row->getValue(), (double) v) << v;
    }
}

TEST(EditPanel, DoubleClickAndAltClickSetTheTableDefault)
{
    EditorFixture f;
    // Row 45 defaults to 64.
    auto* row = f.window().getEditPanel()->getRow(45);
    for (auto mods : { juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                       juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier) })
    {
        // The row starts at 3 so that a reset to 64 can be seen.
        row->setValue(3, juce::sendNotificationSync);
        const bool alt = mods.isAltDown();
        // A click count of 2 marks the double click; the alt press uses 1.
        const auto e = mouseEvent(*row, { 200.0f, 17.0f }, mods, {}, alt ? 1 : 2);
        if (alt)
            row->mouseDown(e);
        else
            row->mouseDoubleClick(e);
        // Runs any posted messages before checking, so a reset delivered asynchronously is also
        // seen.
        drainMessages();
        EXPECT_EQ(row->getValue(), 64.0);
        EXPECT_FLOAT_EQ(f.processor->parameters[45]->getValue(), 64.0f / 127.0f);
        if (alt)
            row->mouseUp(e);
    }
}

TEST(EditPanel, DraggingARowMovesItsParameter)
{
    EditorFixture f;
    auto* row = f.window().getEditPanel()->getRow(64);
    row->setValue(0, juce::sendNotificationSync);
    drag(*row, { 150.0f, 17.0f }, { 300.0f, 17.0f });
    EXPECT_GT(row->getValue(), 100.0);
    // After the drag the parameter holds exactly the row's value / 127.
    EXPECT_FLOAT_EQ(f.processor->parameters[64]->getValue(), (float) row->getValue() / 127.0f);
}

TEST(EditPanel, ASwitchRowTurnsOffOnItsDrawnLeftHalfAndOnOnItsRightHalf)
{
    EditorFixture f;
    for (int index : { 59, 60, 63 }) // Sustain Mod, Brass VCF Type, Chorus Bypass
    {
        SCOPED_TRACE(index);
        auto* row = f.window().getEditPanel()->getRow(index);
        // The inner edges of the two halves of the bar (x 140..310, middle 225).
        click(*row, { 225.0f, 17.0f });
        EXPECT_EQ(f.processor->parameters[index]->getValue(), 1.0f);
        click(*row, { 224.0f, 17.0f });
        EXPECT_EQ(f.processor->parameters[index]->getValue(), 0.0f);
        click(*row, { 309.0f, 17.0f });
        EXPECT_EQ(f.processor->parameters[index]->getValue(), 1.0f);
        click(*row, { 141.0f, 17.0f });
        EXPECT_EQ(f.processor->parameters[index]->getValue(), 0.0f);
        click(*row, { 225.0f, 17.0f });
        // The row is first turned on at 225, so the 0 that follows comes from the press on the
        // name.
        click(*row, { 60.0f, 17.0f }); // on the name: off, as before
        EXPECT_EQ(f.processor->parameters[index]->getValue(), 0.0f);
    }
}

TEST(EditPanel, OpensHiddenFadesInAndClosesOnTheMarginOrPlainEscape)
{
    EditorFixture f;
    auto& page = *f.window().getEditPanel();
    EXPECT_FALSE(page.isVisible());
    // The page covers the full 1340x700 area even while hidden.
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 1340, 700));

    f.window().openEditPanelForTesting();
    EXPECT_TRUE(page.isVisible());

    // A click on the black inner area leaves the page open. A click on the margin at (40, 40)
    // closes it.
    click(page, { 600.0f, 580.0f }); // black inner area, no row
    EXPECT_TRUE(page.isVisible());
    click(page, { 40.0f, 40.0f }); // dimmed margin
    EXPECT_FALSE(page.isVisible());

    // Escape with shift, ctrl or alt held leaves the page open.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        page.setVisible(true);
        page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(mods), 0), &page);
        EXPECT_TRUE(page.isVisible());
    }
    // Plain Escape hides the page even though keyPressed returns false.
    EXPECT_FALSE(page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &page));
    EXPECT_FALSE(page.isVisible());
}

TEST(EditPanel, RowsCarryTheHelpTextAsTooltip)
{
    EditorFixture f;
    EXPECT_EQ(f.window().getEditPanel()->getRow(45)->getTooltip(), "Middle position is A=440Hz");
    EXPECT_EQ(f.window().getEditPanel()->getRow(67)->getTooltip(), "Adjusts the amount of the virtual reverb chamber");
}
