// The top bar: its buttons and pictures, the program name and its refresh,
// stepping, renaming and the quick store on a right click.
#include "TopBarTestSupport.h"

using namespace zvtest;

namespace
{
// Converts a whole value to the parameter's normalised 0..1 range by dividing by its maxValue, so
// 99 on a parameter whose maxValue is 99 becomes 1.0. setValueNotifying then informs the
// parameter's listeners, as a host edit would.
void setValueOf(ZorvanVeltraneAudioProcessor& p, int index, int value)
{
    p.parameters[index]->setValueNotifying((float) value / (float) p.parameters[index]->maxValue);
}

// Sends one key to the label's open text editor, then drains the message queue so any asynchronous
// handling of that key has finished before the caller checks. An ASSERT failure here returns only
// from this helper, so the calling test keeps running.
void pressKeyInEditor(juce::Label& label, int keyCode)
{
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->keyPressed(juce::KeyPress(keyCode));
    drainMessages();
}
} // namespace

TEST(TopSection, ButtonsSitWhereTheBarDrawsThemWithTheirTooltips)
{
    TopBarFixture f;
    auto& top = f.top();
    EXPECT_EQ(top.getBounds(), juce::Rectangle<int>(0, 0, 1340, 158));
    // One row per button: its expected bounds, its tooltip (empty where none is set) and whether
    // it is a toggle button. Only the page button is a toggle.
    const struct { ImgToggleButton* button; juce::Rectangle<int> bounds; const char* tooltip; bool toggle; } cases[] = {
        { top.getPageButton(), { 62, 12, 384, 42 }, "", true },
        { top.getWriteButton(), { 434, 12, 67, 42 },
          "Click to open the Write menu, right click to quickly overwrite current Program without notification.", false },
        { top.getFileButton(), { 501, 12, 60, 42 }, "Import/Export presets/banks and other functions.", false },
        { top.getPreviousButton(), { 842, 12, 32, 42 }, "Recall previous Program.", false },
        { top.getNextButton(), { 874, 12, 32, 42 }, "Recall next Program.", false },
        { top.getEditButton(), { 937, 12, 85, 42 }, "Click to edit more sound parameters.", false },
        { top.getSettingsButton(), { 1024, 12, 157, 42 }, "Click to set global settings.", false },
        { top.getHelpButton(), { 1183, 12, 87, 42 }, "", false },
    };
    for (const auto& c : cases)
    {
        // The bounds string labels a failure with the row it came from, since the rows carry no
        // name.
        SCOPED_TRACE(c.bounds.toString());
        EXPECT_EQ(c.button->getBounds(), c.bounds);
        EXPECT_EQ(c.button->getTooltip(), c.tooltip);
        EXPECT_EQ(c.button->isToggleButton(), c.toggle);
        // Each button picture is checked to hold two frames.
        EXPECT_EQ(c.button->getNumFrames(), 2);
    }
    EXPECT_EQ(f.nameLabel().getBounds(), juce::Rectangle<int>(565, 18, 265, 30));
    EXPECT_EQ(f.nameLabel().getTooltip(), "Click to open the Program list, right click to edit the Program name.");
    EXPECT_EQ(f.nameLabel().findColour(juce::Label::textColourId), juce::Colour(0xffabab2a));
    // The label opens on program 0's stored name, the same name the rename test later reads back
    // with getProgramName(0).
    EXPECT_EQ(f.nameLabel().getText(), "Welcome to Veltrane");

    // Stacking: the top bar lies above the front panel and the dialog below it until shown.
    auto& w = f.window();
    // A higher child index is painted above a lower one. Taken together, these four checks order
    // the children as main section, dialog, selector, top bar and program list, so the program
    // list covers the top bar.
    EXPECT_LT(w.getIndexOfChildComponent(w.getMainSection()), w.getIndexOfChildComponent(&f.dialog()));
    EXPECT_LT(w.getIndexOfChildComponent(&f.dialog()), w.getIndexOfChildComponent(&f.selector()));
    EXPECT_LT(w.getIndexOfChildComponent(&f.selector()), w.getIndexOfChildComponent(&top));
    EXPECT_LT(w.getIndexOfChildComponent(&top), w.getIndexOfChildComponent(&f.list()));
    // The selector is centred across the 1340-pixel width: 370 + 600 / 2 = 670 = 1340 / 2.
    EXPECT_EQ(f.selector().getBounds(), juce::Rectangle<int>(370, 250, 600, 200));
}

// The name is emptied before the editor is created, because the label is filled when the editor
// opens. An empty name at slot 0 is shown as a load failure, not as an empty label.
TEST(TopSection, AnEmptyProgramNameAtOpeningSaysTheProgramsCouldNotBeLoaded)
{
    auto processor = makeProcessor();
    processor->changeProgramName(0, "");
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    // A reference dynamic_cast throws std::bad_cast if the editor has another type, which fails
    // the test.
    auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
    EXPECT_EQ(window.getTopSection()->getProgramNameLabel().getText(), "Couldn't load Programs!");
}

TEST(TopSection, AHostProgramChangeShowsTheNewNameAtTheNextTimerTick)
{
    TopBarFixture f;
    // A first tick records the program shown at opening, 0.
    f.window().timerCallback();
    EXPECT_EQ(f.top().shownProgram, 0);

    f.processor->setCurrentProgram(12); // as the host does
    // setCurrentProgram alone leaves the label as it was; only the next timer tick refreshes it.
    EXPECT_EQ(f.nameLabel().getText(), "Welcome to Veltrane");
    f.window().timerCallback();
    EXPECT_EQ(f.nameLabel().getText(), "Middle East Scream");
    EXPECT_EQ(f.top().shownProgram, 12);

    // The tick shows the edit buffer's name, not the bank's.
    f.processor->setEditBufferName("Renamed but not stored");
    // The tick compares the current program number with shownProgram. Both are 12, so the new
    // edit-buffer name is not picked up.
    f.window().timerCallback();
    EXPECT_EQ(f.nameLabel().getText(), "Middle East Scream") << "no refresh while the program stays";
}

TEST(TopSection, PreviousAndNextStepThroughTheProgramsAndStopAtTheEnds)
{
    TopBarFixture f;
    // Each row gives start, direction and expected result. For example, 0 previous stays at 0, 127
    // next stays at 127 and 126 next reaches 127, so the steps are clamped to programs 0..127.
    const struct { int start; bool forward; int expected; } cases[] = {
        { 0, true, 1 }, { 5, false, 4 }, { 0, false, 0 }, { 127, true, 127 }, { 126, true, 127 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + (c.forward ? " next" : " previous"));
        f.processor->setCurrentProgram(c.start);
        // Unsaved text is put in the label first. The check below then proves that a click
        // replaces it with the stored name, even at the ends where the program number does not
        // change.
        f.nameLabel().setText("Unsaved name", juce::dontSendNotification);
        auto* button = c.forward ? f.top().getNextButton() : f.top().getPreviousButton();
        click(*button, { 5.0f, 5.0f });
        EXPECT_EQ(f.processor->getCurrentProgram(), c.expected);
        EXPECT_EQ(f.nameLabel().getText(), f.processor->getProgramName(c.expected))
            << "the stored name, also at the ends";
        // Stepping also loads the stored name into the edit buffer, not only into the label.
        EXPECT_EQ(f.processor->getEditBufferName(), f.processor->getProgramName(c.expected));
    }
}

TEST(TopSection, ALeftClickOnTheNameOpensTheProgramListAndARightClickTheRenameEditor)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& label = f.nameLabel();
    const juce::Point<float> inside(20.0f, 10.0f);

    // The press is delivered to the top section, not to the label, because the top section handles
    // clicks on the name.
    f.top().mouseDown(mouseEvent(label, inside));
    EXPECT_TRUE(f.list().isVisible());
    EXPECT_FALSE(label.isBeingEdited());
    // The list is hidden so the right-click check below starts with it closed.
    f.list().setVisible(false);

    // No click of the label itself, single or double, opens the editor.
    static_cast<juce::Component&>(label).mouseUp(mouseEvent(label, inside));
    static_cast<juce::Component&>(label).mouseDoubleClick(mouseEvent(label, inside, juce::ModifierKeys::leftButtonModifier, {}, 2));
    EXPECT_FALSE(label.isBeingEdited());

    // Only the right button opens the rename editor, and it does not open the list.
    f.top().mouseDown(mouseEvent(label, inside, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(label.isBeingEdited());
    EXPECT_FALSE(f.list().isVisible());
}

TEST(TopSection, ARenameConfirmedWithReturnRenamesTheEditBufferOnlyAndEscapeDiscardsIt)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& label = f.nameLabel();

    label.showEditor();
    // The false argument sets the editor's text without sending a text-changed message.
    label.getCurrentTextEditor()->setText("Discarded", false);
    pressKeyInEditor(label, juce::KeyPress::escapeKey);
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_EQ(label.getText(), "Welcome to Veltrane");
    // Escape drops the typed text. Both the label and the edit buffer keep the old name.
    EXPECT_EQ(f.processor->getEditBufferName(), "Welcome to Veltrane");

    label.showEditor();
    label.getCurrentTextEditor()->setText(juce::String::fromUTF8("Pad \xc3\xa9t\xc3\xa9"), false);
    pressKeyInEditor(label, juce::KeyPress::returnKey);
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_EQ(f.processor->getEditBufferName(), juce::String::fromUTF8("Pad \xc3\xa9t\xc3\xa9"));
    // Return changes only the edit buffer. Program 0 in the bank is written only by a store.
    EXPECT_EQ(f.processor->getProgramName(0), "Welcome to Veltrane") << "the bank keeps its name until stored";

    // A name longer than the field is cut at a whole character within 127 bytes.
    label.showEditor();
    label.getCurrentTextEditor()->setText(juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 100), false);
    pressKeyInEditor(label, juce::KeyPress::returnKey);
    const auto stored = f.processor->getEditBufferName();
    // Each repeat is two bytes. So 63 repeats take 126 bytes, which fits within 127, while 64
    // would take 128. The cut therefore falls at 63 and never splits a character.
    EXPECT_EQ(stored, juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 63));
}

TEST(TopSection, ARightClickOnWriteStoresUnderTheShownNameWithoutAMessage)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.processor->setCurrentProgram(3);
    // Parameter 2 is set to 99 so the store can be checked below through slots[2].value.
    setValueOf(*f.processor, 2, 99);
    f.nameLabel().setText("Quick Store", juce::dontSendNotification);

    auto& write = *f.top().getWriteButton();
    write.mouseDown(mouseEvent(write, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    // The release is what stores: the failure test below sends a release alone and still gets a
    // store.
    write.mouseUp(mouseEvent(write, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    // The store is checked only after queued messages have run.
    drainMessages();

    EXPECT_EQ(f.processor->getProgramName(3), "Quick Store");
    EXPECT_EQ(f.processor->getBankProgram(3).slots[2].value, 99);
    EXPECT_FALSE(f.dialog().isVisible());
    // Written to the bank file at once.
    ZorvanVeltraneAudioProcessor other;
    // A second processor created afterwards sees the new name. It can only have come from the bank
    // file, since it shares no memory with the first.
    EXPECT_EQ(other.getProgramName(3), "Quick Store");
}

TEST(TopSection, AStoreWhoseBankFileCannotBeWrittenIsReportedAsKeptInMemory)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    // A plain file named blocker makes any path below blocker/ impossible to create, so writing
    // the bank file there fails.
    temp.file("blocker").replaceWithText("a file where a folder should be");
    f.processor->bankFilePath = temp.file("blocker/bank.ZorvanBank").getFullPathName();
    f.nameLabel().setText("Lost?", juce::dontSendNotification);

    const juce::String failure = "Program <<Lost?>> Stored to location n. 5,\nbut the bank file could not be written.\n\n"
                                 "The program is kept in memory only.";
    // The store goes to location 5 with the label's text, and that location appears in the
    // expected message.
    f.top().writeProgram(5, true);
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "Bank file not written!");
    EXPECT_EQ(f.dialogText(), failure);
    // 1300 ms is longer than the one-second self-close of a success message, yet the failure
    // message stays open.
    pumpFor(1300);
    EXPECT_TRUE(f.dialogOpen()) << "a failure stays until read";
    f.answer(true);
    // After the failed file write, the program still holds the new name in memory.
    EXPECT_EQ(f.processor->getProgramName(5), "Lost?");

    // The quick store is silent only when it worked.
    auto& write = *f.top().getWriteButton();
    // A release with no press is enough to trigger the quick store. It shows the same failure
    // dialog and text as writeProgram.
    write.mouseUp(mouseEvent(write, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(f.dialogTitle(), "Bank file not written!");
    EXPECT_EQ(f.dialogText(), failure); // one sentence, as from the write menu
}

TEST(TopSection, ThePageToggleAndTheEditSettingsButtonsCallTheMainWindow)
{
    TopBarFixture f;
    // pages starts at -1, so a value of 0 later can only come from the callback.
    int edits = 0, settings = 0, pages = -1;
    f.top().onEdit = [&] { ++edits; };
    f.top().onSettings = [&] { ++settings; };
    click(*f.top().getEditButton(), { 5.0f, 5.0f });
    click(*f.top().getSettingsButton(), { 5.0f, 5.0f });
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(settings, 1);

    // onPageToggled is still unset here, so the window's handler runs and sets effectsPageShown in
    // the processor.
    click(*f.top().getPageButton(), { 5.0f, 5.0f }); // the main window's own handler slides the panel
    EXPECT_EQ(f.processor->effectsPageShown.load(), 1);
    EXPECT_TRUE(f.top().getPageButton()->getToggleState());
    // Once the test's own lambda replaces the handler, the second click turns the toggle off and
    // passes 0.
    f.top().onPageToggled = [&](int show) { pages = show; };
    click(*f.top().getPageButton(), { 5.0f, 5.0f });
    EXPECT_EQ(pages, 0);

    f.window().showEffectsPage(1, 0);
    // showEffectsPage drives the toggle state both ways, not only the reverse path through a
    // click.
    EXPECT_TRUE(f.top().getPageButton()->getToggleState());
    f.window().showEffectsPage(0, 0);
    EXPECT_FALSE(f.top().getPageButton()->getToggleState());

    // Callbacks left unset are skipped.
    f.top().onEdit = nullptr;
    f.top().onSettings = nullptr;
    // These clicks must not invoke an empty std::function; calling one would throw
    // std::bad_function_call.
    click(*f.top().getEditButton(), { 5.0f, 5.0f });
    click(*f.top().getSettingsButton(), { 5.0f, 5.0f });
}

TEST(TopSection, OpeningWithTheEffectsHalfShownSetsThePageToggle)
{
    auto processor = makeProcessor();
    // The flag is set before the editor exists, so the toggle must read it during construction.
    processor->effectsPageShown = 1;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
    EXPECT_TRUE(window.getTopSection()->getPageButton()->getToggleState());
}
