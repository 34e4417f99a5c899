// The program menu: its entries, the program and bank files through the real
// formats (the file chooser answered by a test seam), undo, reset, clipboard,
// randomize and the bank functions with their questions.
#include "TopBarTestSupport.h"

using namespace zvtest;

namespace
{
// Turns the normalised value back into the parameter's integer scale by multiplying by maxValue.
// The cast truncates toward zero.
int valueOf(ZorvanVeltraneAudioProcessor& p, int index)
{
    return (int) ((float) p.parameters[index]->maxValue * p.parameters[index]->getValue());
}

// The inverse of valueOf. It notifies, so listeners see the change the same way as a user's edit.
void setValueOf(ZorvanVeltraneAudioProcessor& p, int index, int value)
{
    p.parameters[index]->setValueNotifying((float) value / (float) p.parameters[index]->maxValue);
}

// One menu item flattened for comparison with a table of expectations.
struct MenuLine
{
    juce::String text;
    int id;
    juce::uint32 colour; // 0: the look and feel's
    bool header, separator, subMenu;
};

// MenuItemIterator built this way walks only the top level; submenus are read by calling this
// again on them. Every item must also be enabled and unticked.
std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back({ item.text, item.itemID, item.colour.isTransparent() ? 0u : item.colour.getARGB(),
                          item.isSectionHeader, item.isSeparator, item.subMenu != nullptr });
        EXPECT_TRUE(item.isEnabled) << item.text;
        EXPECT_FALSE(item.isTicked) << item.text;
    }
    return lines;
}
} // namespace

TEST(ProgramMenu, HoldsItsEntriesInOrderWithTheirIdsAndColours)
{
    TopBarFixture f;
    // Headers, separators and the submenu line carry id 0. The selectable entries are numbered 1
    // to 10 in menu order, which are the ids passed to programMenuItemChosen below.
    const std::vector<MenuLine> expected = {
        { "PROGRAM FILES", 0, 0, true, false, false },
        { "Import Program", 1, 0xfff0f0f0, false, false, false },
        { "Export Program", 2, 0xfff0f0f0, false, false, false },
        { "", 0, 0, false, true, false },
        { "BANK FILES", 0, 0, true, false, false },
        { "Import Bank", 3, 0xfff0f0f0, false, false, false },
        { "Export Bank", 4, 0xfff0f0f0, false, false, false },
        { "", 0, 0, false, true, false },
        { "PROGRAM FUNCTIONS", 0, 0, true, false, false },
        { "UNDO Editing", 5, 0xff11ee00, false, false, false },
        { "Reset Program", 6, 0xffee1100, false, false, false },
        { "Copy to clipboard", 7, 0xfff0f0f0, false, false, false },
        { "Paste from clipboard", 8, 0xfff0f0f0, false, false, false },
        { "Randomize Parameters", 0, 0, false, false, true },
        { "", 0, 0, false, true, false },
        { "BANK FUNCTIONS", 0, 0, true, false, false },
        { "Reset Whole Bank", 9, 0xffee1100, false, false, false },
        { "Reload Factory Bank", 10, 0xfff0f0f0, false, false, false },
    };
    const auto menu = f.top().buildProgramMenu();
    const auto lines = linesOf(menu);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].id, expected[i].id);
        EXPECT_EQ(lines[i].colour, expected[i].colour);
        EXPECT_EQ(lines[i].header, expected[i].header);
        EXPECT_EQ(lines[i].separator, expected[i].separator);
        EXPECT_EQ(lines[i].subMenu, expected[i].subMenu);
    }

    juce::PopupMenu::MenuItemIterator it(menu);
    // The walk stops at the first item with a submenu, the Randomize entry, whose submenu has a
    // header and four items with ids 101 to 104.
    while (it.next() && it.getItem().subMenu == nullptr) {}
    const auto sub = linesOf(*it.getItem().subMenu);
    ASSERT_EQ(sub.size(), 5u);
    EXPECT_TRUE(sub[0].header);
    EXPECT_EQ(sub[0].text, "RANDOMIZE PARAMETERS");
    const char* names[] = { "All parameters", "Synth parameters", "Effect parameters", "Edit parameters" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sub[(size_t) i + 1].text, names[i]);
        EXPECT_EQ(sub[(size_t) i + 1].id, 101 + i);
        EXPECT_EQ(sub[(size_t) i + 1].colour, 0u);
    }

    auto& lf = f.top().getMenuLookAndFeel();
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xf0101010));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xffa0a0a0));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xff000000));
}

TEST(ProgramMenu, ExportAndImportAProgramFileRoundTripThroughTheRealFormat)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    f.processor->setCurrentProgram(1);
    // The label's text holds ':' and '/', which createLegalFileName rewrites; the first proposal
    // is built from that rewritten name.
    f.nameLabel().setText("Piano: new/name", juce::dontSendNotification); // proposed as the file name

    // Typed without the extension: it is appended.
    f.chooserAnswers(temp.file("piano"));
    f.top().programMenuItemChosen(2);
    EXPECT_EQ(f.chooserTitles[0], "Export Program File...");
    EXPECT_EQ(f.chooserStarts[0],
              juce::File::getSpecialLocation(juce::File::userDesktopDirectory)
                  .getChildFile(juce::File::createLegalFileName("Piano: new/name") + ".ZorvanProgram").getFullPathName())
        << "the first chooser starts on the desktop with the label's name";
    const auto file = temp.file("piano.ZorvanProgram");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(f.dialogTitle(), "Export Program");
    EXPECT_EQ(f.dialogText(), "Program exported successfully.");
    EXPECT_TRUE(pumpUntil([&] { return !f.dialogOpen(); })) << "the success message closes itself";
    // The folder of the chosen file is kept, with a trailing separator, as the start of the next
    // chooser.
    EXPECT_EQ(f.top().getLastBrowseDirectory(), temp.folder.getFullPathName() + "/");

    // The file holds the program as stored in the bank, not the edits since.
    const auto stored = f.processor->getBankProgram(1);
    EXPECT_EQ(readFile(file), juce::MemoryBlock(&stored, sizeof stored));

    // Import it over another program: it plays under the current number, the bank stays.
    f.processor->setCurrentProgram(7);
    const auto bankBefore = f.processor->getBankProgram(7);
    f.chooserAnswers(file);
    f.top().programMenuItemChosen(1);
    EXPECT_EQ(f.chooserTitles[0], "Import Program File...");
    EXPECT_EQ(f.chooserStarts[0], temp.folder.getFullPathName()) << "the next chooser opens where the last file was";
    EXPECT_FALSE(f.dialog().isVisible()) << "a successful import shows no message";
    EXPECT_EQ(f.nameLabel().getText(), "Veltrane Piano");
    EXPECT_EQ(f.processor->getCurrentProgram(), 7);
    EXPECT_EQ(valueOf(*f.processor, 2), 120) << "flt_rng of Veltrane Piano";
    const auto bankAfter = f.processor->getBankProgram(7);
    EXPECT_EQ(juce::MemoryBlock(&bankAfter, sizeof bankAfter), juce::MemoryBlock(&bankBefore, sizeof bankBefore));
}

TEST(ProgramMenu, RefusedFilesAndFailedWritesShowTheirMessages)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    // A 4-byte file is too short for any record; "blocker" is a plain file, so no path beneath it
    // can be created and both exports fail.
    temp.file("short.ZorvanProgram").replaceWithData("ZVT0", 4);
    temp.file("blocker").replaceWithText("x");
    const struct { int id; juce::File answer; const char* title; const char* text; } cases[] = {
        { 1, temp.file("short.ZorvanProgram"), "Import Program", "This was not a valid Program file." },
        { 1, temp.file("missing.ZorvanProgram"), "Import Program", "This was not a valid Program file." },
        { 3, temp.file("short.ZorvanProgram"), "Import Bank", "This was not a valid Program Bank file." },
        { 2, temp.file("blocker/sub/x.ZorvanProgram"), "Export Program", "There was an error trying to write the requested file." },
        { 4, temp.file("blocker/sub/x.ZorvanBank"), "Export Bank", "There was an error trying to write the requested file." },
    };
    const auto nameBefore = f.nameLabel().getText();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        f.chooserAnswers(c.answer);
        f.top().programMenuItemChosen(c.id);
        EXPECT_TRUE(f.dialogOpen());
        EXPECT_EQ(f.dialogTitle(), c.title);
        EXPECT_EQ(f.dialogText(), c.text);
        EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), "OK");
        // Failures, unlike the success message, must still be open after 200 ms.
        pumpFor(200);
        EXPECT_TRUE(f.dialogOpen()) << "failures do not close themselves";
        f.answer(true);
        EXPECT_EQ(f.nameLabel().getText(), nameBefore);
    }

    // A cancelled chooser ends the action silently.
    f.chooserAnswers({});
    for (int id : { 1, 2, 3, 4 })
    {
        f.top().programMenuItemChosen(id);
        EXPECT_FALSE(f.dialog().isVisible());
    }
}

TEST(ProgramMenu, ANameTypedWithoutTheExtensionDoesNotOverwriteAnExistingFileUnasked)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    const auto existing = temp.file("mine.ZorvanBank");
    existing.replaceWithText("the user's own file");

    // The chooser's own overwrite check saw "mine", which does not exist. Only after the extension
    // is appended does the name hit the existing file, so the code itself must ask.
    f.chooserAnswers(temp.file("mine"));
    f.top().programMenuItemChosen(4);
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_TRUE(f.dialogText().contains("mine.ZorvanBank")) << f.dialogText();
    EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), "YES");
    f.answer(false);
    EXPECT_EQ(existing.loadFileAsString(), "the user's own file");

    f.top().programMenuItemChosen(4);
    f.answer(true);
    // After the yes, the user's text file is replaced by a full-size bank.
    EXPECT_EQ(existing.getSize(), (juce::int64) bankFileSize) << "replaced once the user said yes";
    EXPECT_EQ(f.dialogText(), "Program Bank exported successfully.");
    f.answer(true);

    // A name that already ends in the extension was checked by the chooser itself.
    f.chooserAnswers(existing);
    f.top().programMenuItemChosen(4);
    EXPECT_EQ(f.dialogText(), "Program Bank exported successfully.");
}

TEST(ProgramMenu, AnExtensionInAnotherLetterCaseIsAppendedAgain)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    // The extension check is case-sensitive: ".ZORVANBANK" does not count, so ".ZorvanBank" is
    // appended after it.
    f.chooserAnswers(temp.file("upper.ZORVANBANK"));
    f.top().programMenuItemChosen(4);
    EXPECT_TRUE(temp.file("upper.ZORVANBANK.ZorvanBank").existsAsFile());
    f.answer(true);
}

TEST(ProgramMenu, ExportAndImportABankRoundTripAndSelectProgramZero)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    f.processor->changeProgramName(9, "Exported Nine");
    f.chooserAnswers(temp.file("all.ZorvanBank"));
    f.top().programMenuItemChosen(4);
    EXPECT_EQ(f.chooserTitles[0], "Export Bank File...");
    EXPECT_EQ(temp.file("all.ZorvanBank").getSize(), (juce::int64) bankFileSize);
    f.answer(true);

    // The bank is reset in memory and another program selected, so the import must both restore
    // slot 9's name and move back to program 0.
    f.processor->initBank();
    f.processor->setCurrentProgram(4);
    f.top().programMenuItemChosen(3);
    EXPECT_EQ(f.chooserTitles[1], "Import Bank File...");
    EXPECT_EQ(f.processor->getProgramName(9), "Exported Nine");
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);
    EXPECT_EQ(f.nameLabel().getText(), "Welcome to Veltrane");
    EXPECT_EQ(f.top().shownProgram, 0);
    // In memory only: the data folder's bank file still holds the reset bank.
    ZorvanVeltraneAudioProcessor other;
    EXPECT_EQ(other.getProgramName(9), "Init Program 9");
}

TEST(ProgramMenu, UndoReturnsToTheProgramAsLastLoaded)
{
    TopBarFixture f;
    f.processor->setCurrentProgram(1);
    setValueOf(*f.processor, 2, 7);
    f.nameLabel().setText("Typed name", juce::dontSendNotification);
    // Undo reloads program 1 as last loaded: parameter 2 goes from 7 back to the stored 120, and
    // the typed label text is left as it is.
    f.top().programMenuItemChosen(5);
    EXPECT_EQ(valueOf(*f.processor, 2), 120);
    EXPECT_EQ(f.nameLabel().getText(), "Typed name") << "the label is not touched";
}

TEST(ProgramMenu, CopyTakesTheStoredProgramAndPasteReplacesOnlyTheEditBuffer)
{
    TopBarFixture f;
    // Paste with an empty clipboard leaves the edit buffer as it is.
    f.top().programMenuItemChosen(8); // nothing copied yet: nothing happens
    EXPECT_EQ(f.processor->getEditBufferName(), "Welcome to Veltrane");

    f.processor->setCurrentProgram(1);
    setValueOf(*f.processor, 2, 7); // an edit: not part of the copy
    // Copy takes program 1 as stored in the bank, so the edit to 7 made above is not in the
    // clipboard.
    f.top().programMenuItemChosen(7);
    EXPECT_TRUE(f.processor->programClipboardValid);

    f.processor->setCurrentProgram(20);
    // Paste into program 20 replaces only the edit buffer: name and values of program 1, number
    // 20, bank slot 20 unchanged.
    f.top().programMenuItemChosen(8);
    EXPECT_EQ(f.processor->getEditBufferName(), "Veltrane Piano");
    EXPECT_EQ(f.nameLabel().getText(), "Veltrane Piano");
    EXPECT_EQ(valueOf(*f.processor, 2), 120);
    EXPECT_EQ(f.processor->getProgramName(20), "Meditation") << "the bank is not changed";
    EXPECT_EQ(f.processor->getCurrentProgram(), 20);
}

TEST(ProgramMenu, TheThreeQuestionsChangeNothingOnNoAndActOnYes)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    const struct { int id; const char* title; const char* text; } cases[] = {
        { 6, "Reset Program?", "Are you sure you want to reset this Program to its default value?" },
        { 9, "Reset Bank?", "Are you sure you want to reset the whole Bank?" },
        { 10, "Reload Factory Bank?", "Are you sure you want to reload the Factory Bank?" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Before each question, program 12 is loaded and parameter 0 is set to 3, so any action
        // taken would show as a changed value.
        f.processor->setCurrentProgram(12);
        setValueOf(*f.processor, 0, 3);
        f.top().programMenuItemChosen(c.id);
        EXPECT_EQ(f.dialogTitle(), c.title);
        EXPECT_EQ(f.dialogText(), c.text);
        EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), "YES");
        EXPECT_EQ(f.dialog().getSecondaryButton().getButtonText(), "NO");
        f.answer(false);
        EXPECT_EQ(valueOf(*f.processor, 0), 3);
        EXPECT_EQ(f.processor->getCurrentProgram(), 12);
        EXPECT_EQ(f.processor->getProgramName(12), "Middle East Scream");

        f.top().programMenuItemChosen(c.id);
        // Escape on the dialog must act as a no.
        f.dialog().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &f.dialog());
        drainMessages();
        EXPECT_EQ(valueOf(*f.processor, 0), 3) << "Escape is a no";
    }

    // Reset Program: defaults under "Init Program 12", the bank slot untouched.
    f.top().programMenuItemChosen(6);
    f.answer(true);
    EXPECT_EQ(f.processor->getEditBufferName(), "Init Program 12");
    EXPECT_EQ(f.nameLabel().getText(), "Init Program 12");
    // After Reset Program, every parameter is back at its table default.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(*f.processor, i), parameterTable[i].defaultValue) << parameterTable[i].id;
    EXPECT_EQ(f.processor->getProgramName(12), "Middle East Scream");

    // Reset Whole Bank: program 0 "Init Program 0" applied at once, saved.
    f.top().programMenuItemChosen(9);
    f.answer(true);
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);
    EXPECT_EQ(f.nameLabel().getText(), "Init Program 0");
    EXPECT_EQ(f.processor->getProgramName(85), "Init Program 85");
    {
        // A fresh instance sees the reset bank, so Reset Whole Bank writes the bank file.
        ZorvanVeltraneAudioProcessor other;
        EXPECT_EQ(other.getProgramName(85), "Init Program 85");
    }

    // Reload Factory Bank.
    f.processor->setCurrentProgram(3);
    f.top().programMenuItemChosen(10);
    f.answer(true);
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);
    EXPECT_EQ(f.nameLabel().getText(), "Welcome to Veltrane");
    EXPECT_EQ(f.processor->getProgramName(85), "The sin");
}

TEST(ProgramMenu, AResetAnsweredAfterAHostProgramChangeResetsTheProgramCurrentThen)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.processor->setCurrentProgram(12);
    f.top().programMenuItemChosen(6);
    // The question stays open while the host changes the program. The reset acts on the program
    // current when the answer comes, which is 30, not 12.
    f.processor->setCurrentProgram(30); // the host, while the question is open
    f.answer(true);
    EXPECT_EQ(f.processor->getEditBufferName(), "Init Program 30");
}

TEST(ProgramMenu, AnAnswerAfterTheEditorClosedTouchesNothing)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    setValueOf(*f.processor, 0, 3);
    f.top().programMenuItemChosen(6);
    // The question for item 9 opens over the one for item 6; only the first question's callback is
    // live.
    f.top().programMenuItemChosen(9); // shown over the open question: its callback is never attached
    f.editor.reset(); // the framework ends the question with 0 after the top bar is gone
    drainMessages();
    EXPECT_EQ(valueOf(*f.processor, 0), 3);
    EXPECT_EQ(f.processor->getProgramName(12), "Middle East Scream");
}

TEST(ProgramMenu, RandomizeFollowsItsRulesForEachGroup)
{
    TopBarFixture f;
    // Groups as parameter ranges: 101 covers 0 to 67, 102 covers 0 to 19, 103 covers 20 to 44 and
    // 104 covers 45 to 67. The switch parameters must end at exactly 0 or 1.
    const struct { int id; int first, last; } groups[] = { { 101, 0, 67 }, { 102, 0, 19 }, { 103, 20, 44 }, { 104, 45, 67 } };
    constexpr int switches[] = { 4, 9, 10, 17, 18, 28, 33, 34, 38, 44, 59, 60, 63 };
    for (const auto& g : groups)
    {
        SCOPED_TRACE(g.id);
        std::vector<std::set<int>> seen(numParameters);
        int brassChosen = 0, strings16Chosen = 0;
        for (int run = 0; run < 60; ++run)
        {
            // Resetting currentProgram to -1 makes the requested number differ from the current
            // one before the second call. The run then starts from that program loaded again,
            // alternating between programs 0 and 1.
            f.processor->setCurrentProgram(run % 2); // 0 and 1 differ in many values
            f.processor->currentProgram = -1;
            f.processor->setCurrentProgram(run % 2);
            // All three sound sections off, so the rule must switch one on.
            for (int i : { 4, 9, 10 })
                setValueOf(*f.processor, i, 0);
            std::vector<int> before(numParameters);
            for (int i = 0; i < numParameters; ++i)
                before[(size_t) i] = valueOf(*f.processor, i);

            f.top().programMenuItemChosen(g.id);

            for (int i = 0; i < numParameters; ++i)
            {
                const int v = valueOf(*f.processor, i);
                seen[(size_t) i].insert(v);
                // Parameter 19 and 45 to 57 never change. Outside the chosen group only 4 and 9
                // may change, through the section rule.
                const bool untouchable = i == 19 || (i >= 45 && i <= 57);
                const bool inGroup = i >= g.first && i <= g.last;
                if (untouchable || (!inGroup && i != 4 && i != 9))
                {
                    EXPECT_EQ(v, before[(size_t) i]) << parameterTable[i].id;
                }
            }
            for (int i : switches)
            {
                const float x = f.processor->parameters[i]->getValue();
                EXPECT_TRUE(x == 0.0f || x == 1.0f) << parameterTable[i].id << " " << x;
            }
            // For the groups starting at 0 (101 and 102), parameters 5 and 13 stay at or above 0.4
            // and parameter 16 below 0.5.
            if (g.first == 0)
            {
                EXPECT_GE(f.processor->parameters[5]->getValue(), 0.4f);
                EXPECT_GE(f.processor->parameters[13]->getValue(), 0.4f);
                EXPECT_LT(f.processor->parameters[16]->getValue(), 0.5f);
            }
            const bool brass = valueOf(*f.processor, 4) > 0, s16 = valueOf(*f.processor, 9) > 0,
                       s8 = valueOf(*f.processor, 10) > 0;
            EXPECT_TRUE(brass || s16 || s8) << "a sound section stays on";
            if (g.first != 0) // the three switches lie outside the group: exactly one of brass or 16' goes on
            {
                EXPECT_NE(brass, s16);
                EXPECT_FALSE(s8) << "8' is never the one switched on";
                brassChosen += brass ? 1 : 0;
                strings16Chosen += s16 ? 1 : 0;
            }
        }
        // Over 60 runs, every drawable parameter in the group must take more than one value.
        for (int i = g.first; i <= g.last; ++i)
            if (!(i == 19 || (i >= 45 && i <= 57)))
            {
                EXPECT_GT(seen[(size_t) i].size(), 1u) << parameterTable[i].id << " is drawn afresh each time";
            }
        // Both switch choices must occur at least once over the runs.
        if (g.first != 0)
        {
            EXPECT_GT(brassChosen, 0);
            EXPECT_GT(strings16Chosen, 0);
        }
    }
    // The name, the edit buffer and the bank stay.
    EXPECT_EQ(f.processor->getProgramName(1), "Veltrane Piano");
}

TEST(ProgramMenu, TheFrameworksOwnChooserOpensAndAnEditorClosedUnderItTouchesNothing)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    // Without chooser answers, the framework's own chooser opens as a modal window of its own.
    f.top().programMenuItemChosen(3); // Import Bank, no test seam: the real chooser
    drainMessages();
    EXPECT_GT(desktop.getNumComponents(), windowsBefore) << "the chooser opened in a window of its own";
    EXPECT_NE(juce::Component::getCurrentlyModalComponent(0), nullptr);
    f.editor.reset();
    drainMessages();
    // windowsBefore already counted the editor's window, so removing both the editor and the
    // chooser leaves one fewer than before. The cancelled import leaves the program at 0.
    EXPECT_EQ(desktop.getNumComponents(), windowsBefore - 1) << "only the editor's window and the chooser's are gone";
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);
}
