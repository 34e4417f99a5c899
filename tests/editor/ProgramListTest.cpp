// The program list: opening from the top bar, the grid and its colours,
// selection, drag-to-swap with its question, Escape, and program files dropped
// on an entry.
#include "TopBarTestSupport.h"

using namespace zvtest;

namespace
{
// The press point for a drag is the entry's own centre in its local coordinates, so it always
// lands inside the entry whatever its size.
juce::Point<float> centreOf(const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

/** Writes program files named after the given names (the record of program 1 renamed). */
juce::StringArray programFiles(ZorvanVeltraneAudioProcessor& p, const TempFolder& temp, std::initializer_list<const char*> names)
{
    juce::StringArray paths;
    for (const char* name : names)
    {
        // Every file starts from the bank's record of program 1 with only the name replaced, so
        // the files differ only in their names. The raw record bytes, sizeof record long, are the
        // program file that filesDropped reads.
        auto record = p.getBankProgram(1);
        writeProgramName(record, name);
        const auto file = temp.file(juce::String(name) + ".ZorvanProgram");
        file.replaceWithData(&record, sizeof record);
        paths.add(file.getFullPathName());
    }
    return paths;
}

// Adds opening the list and dragging entries to the top bar fixture. Every test goes through these
// helpers, so the list is reached the same way a click on the program name reaches it.
struct ListFixture : TopBarFixture
{
    // A press on the top bar's name label opens the list, at a point 10 pixels inside the label.
    void openList() { top().mouseDown(mouseEvent(nameLabel(), { 10.0f, 10.0f })); }

    /** Drags entry `from` and releases it over the centre of entry `to` (or a point of the list). */
    void dragEntry(int from, juce::Point<int> releaseInList)
    {
        // The drag has three steps: a press at the source entry's centre, a drag 30 pixels right
        // and down with the left button held, and a release. The later events also carry the
        // original press point `down`.
        auto& l = list();
        auto* source = l.getEntry(from);
        const auto down = centreOf(*source);
        l.mouseDown(mouseEvent(*source, down));
        l.mouseDrag(mouseEvent(*source, down + juce::Point<float>(30.0f, 30.0f), juce::ModifierKeys::leftButtonModifier, down, 1, true));
        // The release is reported where the entry now is, as the framework does.
        const auto up = source->getLocalPoint(&l, releaseInList).toFloat();
        l.mouseUp(mouseEvent(*source, up, juce::ModifierKeys::leftButtonModifier, down, 1, true));
    }
    // getBounds is relative to the list, so this centre is in list coordinates, which is what
    // dragEntry and filesDropped both take.
    juce::Point<int> centreOfEntry(int n) { return list().getEntry(n)->getBounds().getCentre(); }
};
} // namespace

TEST(ProgramList, OpensOverTheEditorWithTheBankInAGridAndTheCurrentProgramHighlighted)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    // The program is chosen before the list opens, so opening must pick it up as the selection and
    // the highlight.
    f.processor->setCurrentProgram(37);
    f.openList();
    auto& l = f.list();
    EXPECT_TRUE(l.isVisible());
    // The list covers the whole editor from its top left corner.
    EXPECT_EQ(l.getBounds(), juce::Rectangle<int>(0, 0, 1344, 700));
    ASSERT_EQ(l.getNumEntries(), 128);
    EXPECT_EQ(l.selectedProgram, 37);
    EXPECT_TRUE(l.hasKeyboardFocus(true));

    // The grid holds eight entries per row: 158 by 34 cells, 162 pixels apart across and 38 down,
    // starting at (24, 64). For example, 37 = 4 * 8 + 5 sits in row 4, column 5, at x = 24 + 810 =
    // 834 and y = 64 + 152 = 216. Row 0 (entries 0 and 7) uses one background, rows 1 and 15
    // (entries 8 and 127) another, and the current program's colour replaces its row's.
    const struct { int n; const char* text; juce::Rectangle<int> bounds; juce::uint32 colour; } cases[] = {
        { 0, "000: Welcome to Veltrane", { 24, 64, 158, 34 }, 0xff353540 },
        { 7, "007: Paow Lead", { 24 + 162 * 7, 64, 158, 34 }, 0xff353540 },
        { 8, "008: Thin Ice Pad", { 24, 102, 158, 34 }, 0xff202030 },
        { 37, "037: Strings Psycho", { 24 + 162 * 5, 64 + 38 * 4, 158, 34 }, 0xffaa1010 },
        { 127, "127: Init Program 127", { 24 + 162 * 7, 64 + 38 * 15, 158, 34 }, 0xff202030 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        auto* entry = l.getEntry(c.n);
        EXPECT_EQ(entry->getName(), "Entry_" + juce::String(c.n));
        EXPECT_EQ(entry->getText(), c.text);
        EXPECT_EQ(entry->getBounds(), c.bounds);
        EXPECT_EQ(entry->findColour(juce::Label::backgroundColourId), juce::Colour(c.colour));
    }
}

TEST(ProgramList, OpeningShowsOtherInstancesStoresAndKeepsProgramsDroppedHereUntilSaved)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    const auto files = programFiles(*f.processor, temp, { "First", "Second" });
    f.openList();
    const auto at = f.centreOfEntry(20);
    // Two files dropped on entry 20 fill slots 20 and 21 in the order given, once the question is
    // answered yes.
    f.list().filesDropped(files, at.x, at.y);
    f.answer(true);
    EXPECT_EQ(f.list().getEntry(21)->getText(), "021: Second");
    // Escape closes the list. The next opening must then show what it reads, not what it still had
    // on screen.
    f.list().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &f.list());

    // Another instance stores into a slot this one did not change.
    {
        // A second processor stores into slot 9 and is destroyed before the list reopens, so its
        // store is finished by then.
        ZorvanVeltraneAudioProcessor other;
        other.storeProgram(9, "Stored Elsewhere");
    }
    f.openList();
    // Opening merges both sources: slot 9 from the other instance's store, slots 20 and 21 from
    // this instance's unsaved drop, and slot 22 untouched.
    const struct { int n; const char* text; } listed[] = {
        { 9, "009: Stored Elsewhere" }, { 20, "020: First" }, { 21, "021: Second" }, { 22, "022: Omni Crescendo" },
    };
    for (const auto& e : listed)
        EXPECT_EQ(f.list().getEntry(e.n)->getText(), e.text);
    EXPECT_EQ(f.processor->getEditBufferName(), "Welcome to Veltrane") << "the sound is not changed";

    // The next save (here a swap from the list) writes them beside the other instance's store.
    f.dragEntry(40, f.centreOfEntry(41));
    f.answer(true);
    {
        ZorvanVeltraneAudioProcessor later;
        EXPECT_EQ(later.getProgramName(9), "Stored Elsewhere");
        EXPECT_EQ(later.getProgramName(20), "First");
        EXPECT_EQ(later.getProgramName(21), "Second");
        EXPECT_EQ(later.getProgramName(40), "Big Horns") << "swapped with 41";
    }

    // A bank file that cannot be read leaves the bank in memory.
    f.processor->changeProgramName(4, juce::String::fromUTF8("N\xc3\xa4me"));
    f.processor->bankFilePath = temp.file("missing.ZorvanBank").getFullPathName();
    f.openList();
    EXPECT_EQ(f.list().getEntry(4)->getText(), juce::String::fromUTF8("004: N\xc3\xa4me"));
}

TEST(ProgramList, ABankImportedFromTheProgramMenuIsListedAndSelectableAfterOpening)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    const int fltRes = findParameterIndex("flt_res");
    // A complete bank file is built in memory: bankFileSize bytes viewed as numPrograms records.
    // Record n is the init program n named "Imported n", with flt_res at raw value n, so selecting
    // program 12 must give 12 / 127.
    juce::MemoryBlock imported(bankFileSize);
    auto* records = static_cast<ProgramRecord*>(imported.getData());
    for (int n = 0; n < numPrograms; ++n)
    {
        records[n] = ZorvanVeltraneAudioProcessor::makeInitProgram(n);
        writeProgramName(records[n], "Imported " + juce::String(n));
        records[n].slots[fltRes].value = n;
    }
    const auto chosen = temp.file("imported.ZorvanBank");
    chosen.replaceWithData(imported.getData(), imported.getSize());
    f.chooserAnswers(chosen);
    // Item 3 of the program menu imports the bank through the chooser seam, which answers with the
    // file written above.
    f.top().programMenuItemChosen(3); // Import Bank

    f.openList();
    for (const int n : { 0, 12, 127 })
        EXPECT_EQ(f.list().getEntry(n)->getText(), juce::String::formatted("%03d: Imported %d", n, n));
    // A press and a release at the same point of entry 12 make a click, which selects that
    // program.
    f.list().mouseDown(mouseEvent(*f.list().getEntry(12), { 5.0f, 5.0f }));
    f.list().mouseUp(mouseEvent(*f.list().getEntry(12), { 5.0f, 5.0f }));
    EXPECT_EQ(f.processor->getCurrentProgram(), 12);
    EXPECT_EQ(f.processor->parameters[fltRes]->getValue(), 12.0f / 127.0f);
    // The label follows the processor only on the editor's timer tick, so the test runs one tick
    // by hand.
    f.window().timerCallback();
    EXPECT_EQ(f.nameLabel().getText(), "Imported 12");

    // Still the imported bank at the next opening; the plug-in's closing writes it to the bank file.
    f.openList();
    EXPECT_EQ(f.list().getEntry(127)->getText(), "127: Imported 127");
    // The editor goes first because it refers to the processor; destroying the processor is what
    // writes the bank file that `later` reads.
    f.editor.reset();
    f.processor.reset();
    ZorvanVeltraneAudioProcessor later;
    EXPECT_EQ(later.getProgramName(127), "Imported 127");
}

TEST(ProgramList, AClickSelectsAndReloadsTheProgramAndClosesTheList)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.processor->setCurrentProgram(5);
    f.processor->parameters[0]->setValueNotifying(0.9f); // unsaved change, dropped by the reload
    f.openList();
    f.list().mouseDown(mouseEvent(*f.list().getEntry(5), { 5.0f, 5.0f }));
    f.list().mouseUp(mouseEvent(*f.list().getEntry(5), { 5.0f, 5.0f }));
    EXPECT_EQ(f.processor->getCurrentProgram(), 5);
    // The reload restores the stored raw value divided by 127, which drops the unsaved 0.9.
    EXPECT_EQ(f.processor->parameters[0]->getValue(), f.processor->getBankProgram(5).slots[0].value / 127.0f);
    EXPECT_FALSE(f.list().isVisible());

    f.openList();
    f.list().mouseDown(mouseEvent(*f.list().getEntry(60), { 5.0f, 5.0f }));
    f.list().mouseUp(mouseEvent(*f.list().getEntry(60), { 5.0f, 5.0f }));
    EXPECT_EQ(f.processor->getCurrentProgram(), 60);
    // Another timer tick is needed for the label to show the newly selected program's name.
    f.window().timerCallback();
    EXPECT_EQ(f.nameLabel().getText(), "Steel Drum Brass");
}

TEST(ProgramList, DraggingOneEntryOntoAnotherAsksAndSwapsOnYes)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.openList();
    // Entry 3 released over entry 10 raises the swap question and leaves the list open while it
    // waits.
    f.dragEntry(3, f.centreOfEntry(10));
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "SWAP PROGRAMS?");
    EXPECT_EQ(f.dialogText(), "Are you sure you want to swap these programs?\n\nSource: 3 [Call from Another Place]\n"
                              "Destination: 10 [Bird Pad]");
    EXPECT_TRUE(f.list().isVisible());

    f.answer(false);
    EXPECT_EQ(f.processor->getProgramName(3), "Call from Another Place");
    // After a no, the dragged entry returns to column 3 of row 0: x = 24 + 486 = 510.
    EXPECT_EQ(f.list().getEntry(3)->getBounds(), juce::Rectangle<int>(24 + 162 * 3, 64, 158, 34)) << "back in its cell";
    EXPECT_TRUE(f.list().isVisible());

    f.dragEntry(3, f.centreOfEntry(10));
    // A yes swaps both names and updates the entry's text. The current program stays 0, so a swap
    // selects nothing.
    f.answer(true);
    EXPECT_EQ(f.processor->getProgramName(3), "Bird Pad");
    EXPECT_EQ(f.processor->getProgramName(10), "Call from Another Place");
    EXPECT_EQ(f.list().getEntry(3)->getText(), "003: Bird Pad");
    EXPECT_TRUE(f.list().isVisible());
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);
    ZorvanVeltraneAudioProcessor other; // written to the bank file at once
    EXPECT_EQ(other.getProgramName(10), "Call from Another Place");
}

TEST(ProgramList, ReleasingOverTheTitleOrTheOwnCellClosesAndChangesNothing)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    // There are two release points. (600, 45) lies above the first row, which starts at y = 64;
    // (520, 70) lies inside entry 3's own cell. Both must close the list with no question and no
    // change.
    for (const auto release : { juce::Point<int>(600, 45), juce::Point<int>(24 + 162 * 3 + 10, 70) })
    {
        SCOPED_TRACE(release.toString());
        f.openList();
        f.dragEntry(3, release);
        EXPECT_FALSE(f.dialog().isVisible());
        EXPECT_FALSE(f.list().isVisible());
        EXPECT_EQ(f.processor->getProgramName(3), "Call from Another Place");
        EXPECT_EQ(f.processor->getCurrentProgram(), 0);
    }
}

TEST(ProgramList, EscapeClosesButNotWithShiftAndTheKeyIsPassedOn)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.openList();
    auto& l = f.list();
    // keyPressed returns false in both cases, so the key is passed on. Only Escape without Shift
    // closes the list.
    EXPECT_FALSE(l.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &l));
    EXPECT_TRUE(l.isVisible());
    EXPECT_FALSE(l.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &l));
    EXPECT_FALSE(l.isVisible());
}

TEST(ProgramList, ThreeFilesDroppedOnEntry126FillSlots126127And0AfterTheQuestion)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    const auto files = programFiles(*f.processor, temp, { "First", "Second", "Third" });
    f.openList();
    auto& l = f.list();
    // The list must accept these paths for a drag, or the framework would never deliver the drop.
    EXPECT_TRUE(l.isInterestedInFileDrag(files));
    const auto at = f.centreOfEntry(126);

    l.filesDropped(files, at.x, at.y);
    EXPECT_EQ(f.dialogTitle(), "IMPORT PROGRAMS?");
    // Slots wrap past 127: three files from 126 fill 126, 127 and 0, so the question names # 126
    // to # 0.
    EXPECT_EQ(f.dialogText(), "Are you sure you want to import 3 Program files?\n\nAll programs from # 126 to # 0 will be overwritten.\n");
    f.answer(false);
    EXPECT_EQ(f.processor->getProgramName(126), "Init Program 126");
    // After a no, no drop target stays pending.
    EXPECT_EQ(l.getDropTarget(), -1);
    // After a no, a click on the background closes without selecting.
    const auto background = juce::Point<float>(5.0f, 690.0f);
    l.mouseDown(mouseEvent(l, background));
    l.mouseUp(mouseEvent(l, background));
    EXPECT_FALSE(l.isVisible());
    EXPECT_EQ(f.processor->getCurrentProgram(), 0);

    f.openList();
    l.filesDropped(files, at.x, at.y);
    f.answer(true);
    EXPECT_FALSE(f.dialog().isVisible());
    EXPECT_EQ(f.processor->getProgramName(126), "First");
    EXPECT_EQ(f.processor->getProgramName(127), "Second");
    EXPECT_EQ(f.processor->getProgramName(0), "Third");
    EXPECT_EQ(l.getEntry(0)->getText(), "000: Third");
    EXPECT_EQ(f.processor->getEditBufferName(), "Welcome to Veltrane") << "the sound is not changed";
    EXPECT_TRUE(l.isVisible());
}

TEST(ProgramList, ADroppedFileThatIsNoProgramShowsTheErrorAfterTheQuestion)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    auto files = programFiles(*f.processor, temp, { "Good" });
    // The second file is plain text, so the import fails there after the first file has been
    // taken.
    temp.file("notes.txt").replaceWithText("not a program");
    files.add(temp.file("notes.txt").getFullPathName());
    f.openList();
    const auto at = f.centreOfEntry(20);
    f.list().filesDropped(files, at.x, at.y);
    // Two files dropped at 20 span slots 20 to 21.
    EXPECT_EQ(f.dialogText(), "Are you sure you want to import 2 Program files?\n\nAll programs from # 20 to # 21 will be overwritten.\n");
    f.answer(true);
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "ERROR!");
    EXPECT_EQ(f.dialogText(), "There was an error while importing your Programs.");
    // The error offers only one button, so there is nothing to cancel.
    EXPECT_FALSE(f.dialog().getSecondaryButton().isVisible());
    // Failures are not timed: after 200 ms the error must still be open.
    pumpFor(200);
    EXPECT_TRUE(f.dialogOpen()) << "the error stays until read";
    EXPECT_EQ(f.list().getEntry(20)->getText(), "020: Good") << "the file before the bad one stays imported";
    f.answer(true);

    // A drop outside every entry with no target pending does nothing.
    f.list().filesDropped(files, 2, 2);
    EXPECT_FALSE(f.dialog().isVisible());
}

TEST(ProgramList, AQuestionAnsweredAfterTheEditorClosedReachesNoList)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.openList();
    f.dragEntry(3, f.centreOfEntry(10));
    ASSERT_TRUE(f.dialogOpen());
    // The editor is destroyed while the swap question is open. Draining the messages lets the
    // framework end the question, and its answer must not reach the freed list or swap anything.
    f.editor.reset();
    drainMessages();
    EXPECT_EQ(f.processor->getProgramName(3), "Call from Another Place");
}

TEST(ProgramList, ADragFromTheBackgroundEndingOnAnEntrySelectsIt)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.openList();
    auto& l = f.list();
    // The press starts on the background below the grid, not on an entry, so no entry is dragged
    // and no swap question can follow.
    const juce::Point<float> from(5.0f, 690.0f);
    const auto to = f.centreOfEntry(17).toFloat();
    l.mouseDown(mouseEvent(l, from));
    l.mouseDrag(mouseEvent(l, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
    l.mouseUp(mouseEvent(l, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
    EXPECT_FALSE(f.dialog().isVisible());
    EXPECT_EQ(f.processor->getCurrentProgram(), 17);
    EXPECT_FALSE(l.isVisible());
}

TEST(ProgramList, ASwapWhoseBankWriteFailsSaysSoAndIsWrittenAtTheNextSave)
{
    ListFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    // The default bank file in the data folder is made read-only after the list opens, so the swap
    // below cannot be written.
    const auto bank = dataFolder().getChildFile("Veltrane_DefaultBank.ZorvanBank");
    f.openList();
    ASSERT_TRUE(bank.setReadOnly(true)); // the user's file may not be written

    f.dragEntry(3, f.centreOfEntry(10));
    f.answer(true);
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "Bank file not written!");
    EXPECT_EQ(f.dialogText(), "Programs 3 and 10 were swapped,\nbut the bank file could not be written.\n\n"
                              "The swap is kept in memory only.");
    EXPECT_EQ(f.list().getEntry(3)->getText(), "003: Bird Pad") << "the swap stays in memory";
    // programNameInFile reads the file itself, which still holds the name from before the swap.
    EXPECT_EQ(programNameInFile(3), "Call from Another Place");
    f.answer(true);

    // A swap that is written says nothing.
    ASSERT_TRUE(bank.setReadOnly(false));
    f.dragEntry(5, f.centreOfEntry(6));
    f.answer(true);
    EXPECT_FALSE(f.dialogOpen());
    EXPECT_EQ(programNameInFile(3), "Bird Pad") << "the failed swap is written with the next save";
    EXPECT_EQ(programNameInFile(10), "Call from Another Place");
    EXPECT_EQ(programNameInFile(5), "The Monk");
}
