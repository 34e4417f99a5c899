// The write menu (rename, overwrite, write elsewhere through the program-location
// panel), the store message, and the help menu's pages and about entry.
#include "TopBarTestSupport.h"

using namespace zvtest;

namespace
{
// Scales a whole value by the parameter's maxValue, as in the top-section tests, so slot values
// can be checked as whole numbers.
void setValueOf(ZorvanVeltraneAudioProcessor& p, int index, int value)
{
    p.parameters[index]->setValueNotifying((float) value / (float) p.parameters[index]->maxValue);
}

// Flattens each item to "text|id|colour", using "---" for a separator, "-" for no colour and a
// trailing "|header" for section headers. A whole menu then compares as one StringArray; for
// example, a separator with id 0 gives "---|0|-".
juce::StringArray itemTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add((item.isSeparator ? juce::String("---") : item.text) + "|" + juce::String(item.itemID) + "|"
                  + (item.colour.isTransparent() ? juce::String("-") : item.colour.toString()) + (item.isSectionHeader ? "|header" : ""));
    }
    return texts;
}
} // namespace

TEST(WriteMenu, HoldsRenameOverwriteAndWriteElsewhere)
{
    TopBarFixture f;
    // The header has id 0. Only the overwrite item carries a colour; the other items have none.
    EXPECT_EQ(itemTexts(f.top().buildWriteMenu()),
              juce::StringArray({ "WRITE PROGRAM|0|-|header", "Rename program|1|-", "Overwrite current program|2|ffff0000",
                                  "Write to different location|3|-" }));
}

TEST(WriteMenu, OverwriteStoresAtOnceAndTheMessageClosesItselfAfterOneSecond)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.processor->setCurrentProgram(5);
    setValueOf(*f.processor, 2, 33);
    f.nameLabel().setText("Strings 2", juce::dontSendNotification);

    // With the dialog's clock under test control, advancing 999 ms and then 1 ms brackets the
    // one-second self-close exactly.
    DialogClock clock(f.dialog());
    // Item 2 is overwrite. It stores at once into the current program 5, using the label's text
    // and the current parameter values.
    f.top().writeMenuItemChosen(2);
    EXPECT_EQ(f.processor->getProgramName(5), "Strings 2");
    EXPECT_EQ(f.processor->getBankProgram(5).slots[2].value, 33);
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "Program stored.");
    EXPECT_EQ(f.dialogText(), "Program <<Strings 2>> Stored to location n. 5");
    EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), "OK");
    // A store message offers only the OK button.
    EXPECT_FALSE(f.dialog().getSecondaryButton().isVisible());
    clock.advance(999);
    EXPECT_TRUE(f.dialogOpen());
    clock.advance(1);
    EXPECT_FALSE(f.dialogOpen()) << "closes itself after one second";

    // The program list then lists entry 5 under that name.
    f.top().mouseDown(mouseEvent(f.nameLabel(), { 10.0f, 10.0f }));
    // List entries show the slot number padded to three digits, then the name.
    EXPECT_EQ(f.list().getEntry(5)->getText(), "005: Strings 2");
}

TEST(WriteMenu, RenameOpensTheLabelsEditor)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.top().writeMenuItemChosen(1);
    EXPECT_TRUE(f.nameLabel().isBeingEdited());
    // Id 0 (a dismissed menu) and id 7 (an unknown one) must do nothing. The test passes if
    // neither call crashes.
    f.top().writeMenuItemChosen(0); // dismissed menu
    f.top().writeMenuItemChosen(7); // unknown id
}

TEST(WriteProgramSelector, ListsTheStoredNamesAndWritesIntoTheChosenSlot)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    // Emptying slot 40 removes its entry. From slot 41 on, the item index is one less than the
    // slot and the item id is the slot plus one, so index 40 holds slot 41 with id 42.
    f.processor->changeProgramName(40, "");             // no entry for an empty name
    f.processor->changeProgramName(41, "Ensemble");     // the same name twice appears twice
    f.processor->setCurrentProgram(2);
    auto& s = f.selector();
    auto& combo = s.getProgramCombo();
    EXPECT_EQ(s.getTitleLabel().getText(), "CHOOSE PROGRAM LOCATION");
    EXPECT_EQ(combo.getBounds(), juce::Rectangle<int>(24, 100, 552, 32));
    EXPECT_EQ(s.getCancelButton().getBounds(), juce::Rectangle<int>(128, 150, 150, 40));
    EXPECT_EQ(s.getWriteButton().getBounds(), juce::Rectangle<int>(320, 150, 150, 40));

    f.top().writeMenuItemChosen(3);
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.isCurrentlyModal(false));
    EXPECT_EQ(s.result, -1);
    // 128 slots minus the one emptied slot leave 127 items.
    EXPECT_EQ(combo.getNumItems(), 127);
    // The current program 2 is preselected as id 3, its slot plus one.
    EXPECT_EQ(combo.getSelectedId(), 3);
    EXPECT_EQ(combo.getItemText(0), "Welcome to Veltrane");
    EXPECT_EQ(combo.getItemId(40), 42) << "slot 40 has no entry";
    EXPECT_EQ(combo.getItemText(40), "Ensemble");
    // Index 30 is below the gap, so it is slot 30. Its stored name matches slot 41's, and both
    // entries are kept.
    EXPECT_EQ(combo.getItemText(30), "Ensemble");

    // A rename confirmed before, then WRITE into slot 41.
    f.processor->setEditBufferName("Renamed");
    // A confirmed rename leaves the edit buffer and the label with the same name; this step sets
    // both by hand.
    f.nameLabel().setText("Renamed", juce::dontSendNotification);
    setValueOf(*f.processor, 0, 77);
    combo.setSelectedId(42);
    s.getWriteButton().triggerClick();
    drainMessages();
    // The result is the chosen id minus one: 42 gives slot 41.
    EXPECT_EQ(s.result, 41);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(f.processor->getProgramName(41), "Renamed");
    EXPECT_EQ(f.processor->getBankProgram(41).slots[0].value, 77);
    // Writing elsewhere also makes the written slot the current program.
    EXPECT_EQ(f.processor->getCurrentProgram(), 41);
    EXPECT_EQ(f.dialogTitle(), "Program stored.");
    EXPECT_EQ(f.dialogText(), "Program <<Renamed>> Stored to location n. 41");
    // Closes the store message so the fixture ends with no dialog open.
    f.answer(true);
}

TEST(WriteProgramSelector, CancelEscapeAndWriteWithoutASelectionStoreNothing)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.nameLabel().setText("Must not be stored", juce::dontSendNotification);
    // Each way of ending must leave every slot without the label's text.
    const juce::String ends[] = { "cancel", "escape", "no selection", "shift escape then cancel", "editor closed" };
    for (const auto& how : ends)
    {
        SCOPED_TRACE(how);
        if (how == "no selection")
        {
            f.processor->changeProgramName(6, "");
            // With no item for the current slot, the combo opens with id 0 selected.
            f.processor->setCurrentProgram(6); // the current slot has no entry: nothing is selected
        }
        f.top().writeMenuItemChosen(3);
        auto& s = f.selector();
        if (how == "cancel")
            s.getCancelButton().triggerClick();
        else if (how == "escape")
            s.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &s);
        else if (how == "no selection")
        {
            EXPECT_EQ(s.getProgramCombo().getSelectedId(), 0);
            s.getWriteButton().triggerClick();
        }
        else if (how == "shift escape then cancel")
        {
            // Escape with shift does not end the selector, which stays modal until Cancel.
            s.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &s);
            EXPECT_TRUE(s.isCurrentlyModal(false));
            s.getCancelButton().triggerClick();
        }
        else
        {
            f.editor.reset(); // the framework ends the showing with 0: slot 0 must not be written
        }
        drainMessages();
        // Resetting the editor destroys the fixture's window, so it is reopened for the checks and
        // for the next round.
        if (f.editor == nullptr)
        {
            f.open();
            ASSERT_TRUE(f.showOnDesktop());
        }
        EXPECT_FALSE(f.dialog().isVisible());
        // All slots are scanned, because a wrong write could land in any of them, slot 0 included.
        for (int slot = 0; slot < numPrograms; ++slot)
            ASSERT_NE(f.processor->getProgramName(slot), "Must not be stored") << slot;
    }
}

TEST(HelpMenu, OpensTheMakersTwoPagesAndTheAboutScreen)
{
    TopBarFixture f;
    // The entries use ids 1, 2 and 5. The separator has id 0, and the three entries share one
    // colour.
    EXPECT_EQ(itemTexts(f.top().buildHelpMenu()),
              juce::StringArray({ "HELP|0|-|header", "User's manual|1|fff0f0f0", "Support and F.A.Q.|2|fff0f0f0", "---|0|-",
                                  "About|5|fff0f0f0" }));
    juce::StringArray opened;
    int abouts = 0;
    f.top().openUrl = [&](const juce::URL& url) { opened.add(url.toString(true)); };
    f.top().onAbout = [&] { ++abouts; };
    // Ids 0 and 3 appear in no entry and must do nothing. The two URLs and single about call below
    // count only ids 1, 2 and 5.
    for (int id : { 1, 2, 5, 0, 3 })
        f.top().helpMenuItemChosen(id);
    const juce::String site(TopSection::makerWebSite);
    ASSERT_EQ(opened.size(), 2);
    // The manual and support pages are the site address plus each one's own query.
    EXPECT_EQ(opened[0], site + "/?a=downloads&d=pdf&PID=ZVT0");
    EXPECT_EQ(opened[1], site + "/?a=support");
    EXPECT_TRUE(juce::String(TopSection::makerWebSite).startsWith("https://"));
    EXPECT_EQ(abouts, 1);
    f.top().onAbout = nullptr;
    // With onAbout cleared, id 5 must return without calling it.
    f.top().helpMenuItemChosen(5); // unset: skipped
}

TEST(TopSection, ClickingFileWriteAndHelpOpensTheirMenusAndAChoiceArrivingLaterReachesNoTopBar)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    for (auto* button : { f.top().getFileButton(), f.top().getWriteButton(), f.top().getHelpButton() })
    {
        click(*button, { 5.0f, 5.0f });
        drainMessages();
        // dismissAllActiveMenus returns true only if a menu was open, which proves each click
        // opened one.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
        drainMessages();
    }
    click(*f.top().getFileButton(), { 5.0f, 5.0f });
    f.editor.reset(); // the menu is answered (dismissed) after the top bar is gone
    // The file menu is dismissed after its top bar is destroyed. Its callback must reach no
    // destroyed object, so the test passes by not crashing.
    juce::PopupMenu::dismissAllActiveMenus();
    drainMessages();
    SUCCEED();
}
