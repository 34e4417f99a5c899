// The in-window message and question box: its two forms, the auto-close that
// belongs to one showing only, Escape, and answers that arrive after it is gone.
#include "TopBarTestSupport.h"

#include <memory>

using namespace zvtest;

namespace
{
// Records how many times the dialog answered and the last result; the dialog reports that result
// through the modal callback built by callback().
struct Answer
{
    // The counts live on the heap: a dialog still open when its Answer goes out
    // of scope may answer later (when the fixture closes it), and must not write
    // into a stack frame that is gone.
    struct Counts { int calls = 0; int result = -1; };
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    // These references point into the shared Counts, so a test can read a.calls and a.result
    // directly; they stay valid only while this Answer holds counts.
    int& calls = counts->calls;
    int& result = counts->result;
    juce::ModalComponentManager::Callback* callback()
    {
        // The lambda captures its own copy of the shared pointer, which keeps the Counts alive
        // even after this Answer is destroyed. Each call to callback() builds a new callback
        // object.
        return juce::ModalCallbackFunction::create([c = counts](int r) {
            ++c->calls;
            c->result = r;
        });
    }
};
} // namespace

TEST(InnerDialog, IsLaidOutAt600By210AndCentredInTheWindowWhenShown)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& d = f.dialog();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.getWidth(), 600);
    EXPECT_EQ(d.getHeight(), 210);
    // The title and message labels start 10 pixels in and are 590 wide; the message label begins
    // at y 35, overlapping the 30-pixel title.
    EXPECT_EQ(d.getTitleLabel().getBounds(), juce::Rectangle<int>(10, 10, 590, 30));
    EXPECT_EQ(d.getMessageLabel().getBounds(), juce::Rectangle<int>(10, 35, 590, 150));

    d.setTopLeftPosition(3, 4); // dragged away: the next showing is centred again
    Answer a;
    d.show("Title", "Text", "YES", "NO", a.callback());
    // Centred: a 600 by 210 dialog at (370, 245) implies a window of 370 * 2 + 600 = 1340 by 245 *
    // 2 + 210 = 700.
    EXPECT_EQ(d.getPosition(), juce::Point<int>(370, 245));
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_TRUE(d.getSecondaryButton().isVisible());
    // The two 120-pixel buttons sit 60 pixels apart around the dialog's centre x of 300: 150 + 120
    // = 270 and 330 - 270 = 60.
    EXPECT_EQ(d.getSecondaryButton().getBounds(), juce::Rectangle<int>(150, 160, 120, 40));
    EXPECT_EQ(d.getPrimaryButton().getBounds(), juce::Rectangle<int>(330, 160, 120, 40));
    EXPECT_EQ(d.getPrimaryButton().getButtonText(), "YES");
    EXPECT_EQ(d.getSecondaryButton().getButtonText(), "NO");
    // In JUCE the last child component is the frontmost one, so the dialog must be last.
    EXPECT_EQ(f.window().getIndexOfChildComponent(&d), f.window().getNumChildComponents() - 1) << "brought to the front";
}

TEST(InnerDialog, QuestionsAnswerOneForThePrimaryButtonAndZeroForTheSecondaryOrEscape)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    // The three ways of answering a question, each with its expected result.
    const struct { const char* how; int expected; } cases[] = { { "primary", 1 }, { "secondary", 0 }, { "escape", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        Answer a;
        f.dialog().show("Q", "?", "YES", "NO", a.callback());
        const juce::String how(c.how);
        if (how == "primary")
            f.answer(true);
        else if (how == "secondary")
            f.answer(false);
        else
        {
            // Escape with a modifier does nothing; Escape alone answers 0.
            f.dialog().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &f.dialog());
            // Answers are checked only after pending messages are delivered, so a result that
            // arrives late would still be counted.
            drainMessages();
            EXPECT_EQ(a.calls, 0);
            f.dialog().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &f.dialog());
            drainMessages();
        }
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.result, c.expected);
        EXPECT_FALSE(f.dialog().isVisible());
    }
}

TEST(InnerDialog, PrimaryTextSplitsIntoButtonTextAndAutoCloseDelay)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    DialogClock clock(f.dialog());
    // The primary text has the form "button|milliseconds". A missing, empty or non-numeric part
    // after the bar ("OK|", "OK|x50") means no auto-close, and "|100" gives empty button text with
    // a 100 ms delay.
    const struct { const char* primary; const char* button; int closesAfterMs; } cases[] = {
        { "OK", "OK", 0 }, { "OK|", "OK", 0 }, { "OK|x50", "OK", 0 }, { "OK|150", "OK", 150 }, { "|100", "", 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.primary);
        // A null callback selects the message form.
        f.dialog().show("Message", "Text", c.primary, "CANCEL", nullptr);
        EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), c.button);
        EXPECT_FALSE(f.dialog().getSecondaryButton().isVisible()) << "the message form shows one button";
        // The single button is centred: 240 + 120 / 2 = 300, the dialog's middle.
        EXPECT_EQ(f.dialog().getPrimaryButton().getBounds(), juce::Rectangle<int>(240, 160, 120, 40));
        if (c.closesAfterMs > 0)
        {
            // One millisecond short of the delay the dialog must still be open, and the next
            // millisecond must close it, which pins the exact boundary.
            clock.advance(c.closesAfterMs - 1);
            EXPECT_TRUE(f.dialogOpen());
            clock.advance(1);
            EXPECT_FALSE(f.dialogOpen());
        }
        else
        {
            // With no delay set, even 100000 ms leaves the dialog open; it is closed by hand so
            // the next case starts from a closed dialog.
            clock.advance(100000);
            EXPECT_TRUE(f.dialogOpen()) << "no auto-close";
            f.answer(true);
        }
    }
}

TEST(InnerDialog, TheAutoCloseRunsOnTheFrameworksTimer)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.dialog().show("Program stored.", "Text", "OK|50", "CANCEL", nullptr);
    // Here the real framework timer runs instead of the test clock, so the 50 ms close is waited
    // for by pumping messages.
    EXPECT_TRUE(pumpUntil([&] { return !f.dialogOpen(); }));
    EXPECT_FALSE(f.dialog().isVisible());
}

TEST(InnerDialog, AnAutoCloseWaitsItsDelayAndAnswersOne)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    DialogClock clock(f.dialog());
    f.dialog().show("Program stored.", "Text", "OK|1000", "CANCEL", nullptr);
    clock.advance(999);
    EXPECT_TRUE(f.dialogOpen()) << "open for the delay";
    clock.advance(1);
    EXPECT_FALSE(f.dialogOpen());
    EXPECT_FALSE(f.dialog().isVisible());

    // With a callback the delay is ignored: the question waits for its answer.
    Answer a;
    // Passing a callback makes this a question, so the 100 ms after the bar is ignored, but the
    // "|100" part is still removed from the button text.
    f.dialog().show("Q", "?", "OK|100", "NO", a.callback());
    clock.advance(10000);
    drainMessages();
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(f.dialog().getPrimaryButton().getButtonText(), "OK");
}

TEST(InnerDialog, AnAutoCloseNeverAnswersALaterShowing)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    DialogClock clock(f.dialog());

    // Closed by the user before its delay, then a question within the delay.
    f.dialog().show("Program stored.", "Text", "OK|200", "CANCEL", nullptr);
    f.answer(true);
    Answer question;
    f.dialog().show("Reset Bank?", "Sure?", "YES", "NO", question.callback());
    // 500 ms is past the first message's 200 ms delay, so its timer has had its chance to fire.
    clock.advance(500); // the earlier auto-close runs
    drainMessages();
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(question.calls, 0) << "the earlier auto-close confirmed a question nobody answered";
    f.answer(false);
    EXPECT_EQ(question.result, 0);

    // A message without auto-close shown after one with it.
    f.dialog().show("First", "Text", "OK|200", "CANCEL", nullptr);
    f.answer(true);
    f.dialog().show("Second", "Text", "OK", "CANCEL", nullptr);
    clock.advance(500);
    EXPECT_TRUE(f.dialogOpen());
    f.answer(true);

    // A message shown over a running question does not answer it.
    Answer open;
    f.dialog().show("Q", "?", "YES", "NO", open.callback());
    // A message shown while a question is open: its 100 ms auto-close must not close the question
    // or answer it.
    f.dialog().show("Program stored.", "Text", "OK|100", "CANCEL", nullptr);
    clock.advance(400);
    drainMessages();
    EXPECT_TRUE(f.dialogOpen());
    EXPECT_EQ(open.calls, 0);
    f.answer(true);
    // The question's callback fires only when the open dialog is answered.
    EXPECT_EQ(open.calls, 1);
}

TEST(InnerDialog, ACallbackGivenWhileAlreadyOpenIsNeverCalled)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    Answer first, second;
    f.dialog().show("First", "?", "YES", "NO", first.callback());
    // The second show replaces the title, but the open question keeps its first callback; the
    // second callback is dropped and never called.
    f.dialog().show("Second", "!", "YES", "NO", second.callback());
    EXPECT_EQ(f.dialogTitle(), "Second");
    f.answer(true);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST(InnerDialog, ClosingTheEditorEndsAnOpenQuestionWithZeroAndAPendingAutoCloseReachesNothing)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    Answer a;
    f.dialog().show("Q", "?", "YES", "NO", a.callback());
    // Destroying the editor while a question is open answers it with 0 once pending messages are
    // delivered.
    f.editor.reset();
    drainMessages();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.result, 0);

    // Reopens the editor on the desktop so a second dialog can be shown.
    f.open();
    ASSERT_TRUE(f.showOnDesktop());
    f.dialog().show("Program stored.", "Text", "OK|100", "CANCEL", nullptr);
    f.editor.reset();
    pumpPastDelay(300); // the auto-close fires into a dialog that no longer exists
    // Reaching this point with no crash is what the test checks.
    SUCCEED();
}

TEST(MainWindow, NoticesAboutTheUsersFilesAreShownOnceInTheMessageDialog)
{
    auto processor = makeProcessor();
    // Two notices queued on the processor before any editor exists.
    processor->addFileNoticeForTesting("Settings.xml could not be read and was kept aside.");
    processor->addFileNoticeForTesting("MidiMap.xml could not be read and was kept aside.");

    std::unique_ptr<ZorvanVeltraneAudioProcessorEditor> editor(
        dynamic_cast<ZorvanVeltraneAudioProcessorEditor*>(processor->createEditor()));
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto& window = *editor->getMainWindow();
    // With the window's timer stopped, the notice dialog still appears once pending messages are
    // drained.
    window.stopTimer();
    drainMessages();

    auto& d = window.getMessageDialog();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.getMessageLabel().getText(),
              "Settings.xml could not be read and was kept aside.\nMidiMap.xml could not be read and was kept aside.");
    EXPECT_EQ(d.getPrimaryButton().getButtonText(), "OK");
    EXPECT_FALSE(d.getSecondaryButton().isVisible());
    // Real time passes and the dialog stays open, because a notice has no auto-close.
    pumpFor(300);
    EXPECT_TRUE(d.isVisible()) << "no auto-close";
    d.getPrimaryButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(d.isVisible());

    // Taken: the next editor shows nothing.
    editor.reset();
    // A second editor from the same processor shows no dialog, so the notices were used up by the
    // first editor.
    editor.reset(dynamic_cast<ZorvanVeltraneAudioProcessorEditor*>(processor->createEditor()));
    editor->getMainWindow()->stopTimer();
    drainMessages();
    EXPECT_FALSE(editor->getMainWindow()->getMessageDialog().isVisible());
}

TEST(InnerDialog, TakesPressesForDraggingOnlyWhereNoLabelOrButtonLies)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& d = f.dialog();
    d.show("Message", "Text", "OK", "CANCEL", nullptr);
    // The labels and buttons take their own presses: the dialog (and its dragger)
    // sees one only at the edges and beside the buttons.
    EXPECT_EQ(d.getComponentAt(3, 200), &d);
    EXPECT_EQ(d.getComponentAt(100, 195), &d);
    EXPECT_EQ(d.getComponentAt(300, 20), &d.getTitleLabel());
    EXPECT_EQ(d.getComponentAt(300, 100), &d.getMessageLabel());
    EXPECT_EQ(d.getComponentAt(300, 180), &d.getPrimaryButton());
    f.answer(true);
}
