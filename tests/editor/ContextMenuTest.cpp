// The parameter context menu and the MIDI learn window inside the real editor,
// with controllers sent through the processor's processBlock.
#include "PagesTestSupport.h"

#include "CContextMenu.h"
#include "CompositeSlider.h"
#include "MidiLearnWindow.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zvtest;

namespace
{
void sendController(ZorvanVeltraneAudioProcessor& p, int channel, int cc, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, value), 0);
    renderRms(p, midi, 64);
}

struct MenuLine { juce::String text; int id; bool header; bool separator; bool custom; bool sub; juce::Colour colour; };

std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back({ item.text, item.itemID, item.isSectionHeader, item.isSeparator, item.customComponent != nullptr,
                          item.subMenu != nullptr, item.colour });
    }
    return lines;
}

const MenuLine* findLine(const std::vector<MenuLine>& lines, int id)
{
    for (const auto& line : lines)
        if (line.id == id && !line.header && !line.separator)
            return &line;
    return nullptr;
}

juce::String subMenuTitle(const std::vector<MenuLine>& lines, int n) // n-th sub-menu, from 0
{
    for (const auto& line : lines)
        if (line.sub && n-- == 0)
            return line.text;
    return {};
}

CContextMenu& menuOf(EditorFixture& f) { return *f.window().getContextMenu(); }

/** A gate one thread waits at until another opens it; opening twice is harmless. */
struct Gate
{
    void open()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        isOpen = true;
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return isOpen; });
    }
    /** False when the gate was still shut after `limit` (a test that would otherwise hang). */
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [this] { return isOpen; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
};

/** Stops the audio thread inside its next controller capture, after it read
    the learn target and before it writes the mapping, until mayWrite opens. */
struct HeldCapture
{
    explicit HeldCapture(ZorvanVeltraneAudioProcessor& p) : processor(p)
    {
        p.learnCaptureHookForTesting = [this] {
            reached.open();
            mayWrite.wait();
        };
    }
    ~HeldCapture()
    {
        mayWrite.open();
        processor.learnCaptureHookForTesting = nullptr;
        processor.blockWaitHookForTesting = nullptr;
    }
    ZorvanVeltraneAudioProcessor& processor;
    Gate reached, mayWrite;
};

/** A learn started on Master Volume (19), which was mapped to `learnedFrom`. */
const MidiCcMapping learnedFrom { 7, 2, 10, 100 };
void startLearnOnMasterVolume(EditorFixture& f)
{
    f.processor->midiMap.set(19, learnedFrom);
    menuOf(f).handleMenuResult(19, CContextMenu::startLearnItem);
}

/** A host that holds the audio thread inside its parameter callback (a VST2
    host hearing of an automated parameter may wait for its own GUI thread
    there) until the test lets it go. */
struct HostHoldingTheAudioThread : juce::AudioProcessorParameter::Listener
{
    HostHoldingTheAudioThread(ZorvanVeltraneAudioProcessor& p, int index) : parameter(*p.parameters[index])
    {
        parameter.addListener(this);
    }
    ~HostHoldingTheAudioThread() override
    {
        letGo.open();
        parameter.removeListener(this);
    }
    void parameterValueChanged(int, float) override
    {
        holding.open();
        // Never longer than this: without the bound a wrong wait would hang the run.
        gaveUpHolding = !letGo.waitFor(std::chrono::seconds(20));
    }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    Gate holding, letGo;
    std::atomic<bool> gaveUpHolding { false };
};
} // namespace

TEST(ContextMenu, IsTheMainWindowsFirstChildAndNeverShown)
{
    EditorFixture f;
    EXPECT_EQ(f.window().getChildComponent(0), f.window().getContextMenu());
    EXPECT_FALSE(menuOf(f).isVisible());
    EXPECT_EQ(menuOf(f).getBounds(), juce::Rectangle<int>(0, 0, 1340, 700));
}

TEST(ContextMenu, ARightReleaseOnAParameterControlOpensItsMenuAndALeftOneDoesNot)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto* fader = f.control<juce::Component>("com_mst");
    ASSERT_NE(fader, nullptr);

    fader->mouseUp(mouseEvent(*fader, { 5.0f, 5.0f })); // listeners see it too
    menuOf(f).mouseUp(mouseEvent(*fader, { 5.0f, 5.0f }));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    juce::Label notAParameter("x");
    notAParameter.setComponentID("nothing");
    menuOf(f).mouseUp(rightClickOn(notAParameter));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    menuOf(f).mouseUp(rightClickOn(*fader));
    ASSERT_NE(menuOf(f).getHelpEntry(), nullptr);
    EXPECT_EQ(menuOf(f).getHelpEntry()->helpText, "Master Volume");
    EXPECT_EQ(menuOf(f).getCcEntry()->getIntValue(), 7);

    // Closed without a choice: the moved channel field is stored with the others.
    menuOf(f).getChannelEntry()->getSlider().setValue(5.0);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    drainMessages();
    EXPECT_EQ(f.processor->midiMap.get(19), (MidiCcMapping { 7, 5, 0, 127 }));
}

TEST(ContextMenu, ALateCloseOfAnOlderMenuDoesNotStoreTheFieldsOfANewerOne)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto* fader = f.control<juce::Component>("com_mst");
    menuOf(f).mouseUp(rightClickOn(*fader));
    juce::PopupMenu::dismissAllActiveMenus(); // its close arrives later, as a message
    menuOf(f).buildParameterMenu(16);         // meanwhile another menu was opened
    menuOf(f).getCcEntry()->getSlider().setValue(99.0);
    drainMessages();
    EXPECT_EQ(f.processor->midiMap.get(19), MidiMap::defaultFor(19));
    EXPECT_EQ(f.processor->midiMap.get(16), MidiMap::defaultFor(16));
}

TEST(ContextMenu, EditPageRowsOpenTheMenuToo)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto* row = f.window().getEditPanel()->getRow(61);
    menuOf(f).mouseUp(rightClickOn(*row));
    ASSERT_NE(menuOf(f).getHelpEntry(), nullptr);
    EXPECT_EQ(menuOf(f).getHelpEntry()->helpText, "Adjusts the amount of chorus modulation");
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    drainMessages();
}

TEST(ContextMenu, HoldsTheItemsInOrderWithTheirIdsTitlesAndColours)
{
    EditorFixture f;
    const auto lines = linesOf(menuOf(f).buildParameterMenu(19)); // com_mst, controller 7
    ASSERT_GE(lines.size(), 17u);
    EXPECT_TRUE(lines[0].header);
    EXPECT_EQ(lines[0].text, "Master Volume");
    EXPECT_TRUE(lines[1].custom);
    EXPECT_EQ(lines[1].id, -1);
    EXPECT_TRUE(lines[2].separator);
    EXPECT_EQ(lines[3].text, "Start MIDI Learn");
    EXPECT_EQ(lines[3].colour, juce::Colour(0xffee1100));
    EXPECT_EQ(subMenuTitle(lines, 0), "MIDI CC (7)");
    EXPECT_EQ(subMenuTitle(lines, 1), "MIDI Channel (OMNI)");
    EXPECT_EQ(subMenuTitle(lines, 2), "Min. Value (0)");
    EXPECT_EQ(subMenuTitle(lines, 3), "Max. Value (127)");

    const struct { int id; const char* text; } commands[] = {
        { 1001, "Unassign this parameter" }, { 1002, "Assign default values" }, { 1003, "Unassign all parameters" },
        { 1004, "Assign all to default" },   { 1005, "Load MIDI Map from file" }, { 1006, "Save MIDI Map to file" },
    };
    for (const auto& c : commands)
    {
        const auto* line = findLine(lines, c.id);
        ASSERT_NE(line, nullptr) << c.id;
        EXPECT_EQ(line->text, c.text);
        EXPECT_EQ(line->colour, juce::Colour(0xff999900));
    }

    // The value fields sit in the sub-menus with their ranges.
    const struct { SliderMenuEntry* entry; double low, high; } fields[] = {
        { menuOf(f).getCcEntry(), -1, 127 }, { menuOf(f).getChannelEntry(), 0, 16 },
        { menuOf(f).getMinEntry(), 0, 127 }, { menuOf(f).getMaxEntry(), 0, 127 },
    };
    for (const auto& field : fields)
    {
        EXPECT_EQ(field.entry->getSlider().getMinimum(), field.low);
        EXPECT_EQ(field.entry->getSlider().getMaximum(), field.high);
        EXPECT_EQ(field.entry->getWidth(), 150);
    }
}

TEST(ContextMenu, AParameterWithoutControllerShowsNotAssignedAndTheTuningsHaveNoHelpItem)
{
    EditorFixture f;
    auto lines = linesOf(menuOf(f).buildParameterMenu(0));
    EXPECT_EQ(subMenuTitle(lines, 0), "MIDI CC (Not assigned)");
    EXPECT_EQ(menuOf(f).getCcEntry()->getIntValue(), -1);

    lines = linesOf(menuOf(f).buildParameterMenu(50)); // edt_t05: empty help text
    EXPECT_TRUE(lines[1].separator);
}

TEST(ContextMenu, FieldsAreStoredOnlyWhenTheMenuClosesWithoutAChoiceAndAreClampedToTheirRanges)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    ScopedFileChoice cancel { juce::File() };

    menuOf(f).buildParameterMenu(3);
    menuOf(f).getChannelEntry()->getSlider().setValue(5.0);
    menuOf(f).handleMenuResult(3, CContextMenu::saveMapItem);
    EXPECT_EQ(f.processor->midiMap.get(3).channel, 0);

    // An entry outside the fields' ranges, as a hand-edited map file may hold:
    // the fields show it clamped; closed unmoved they leave it as it is, and a
    // moved field stores all four as they show.
    f.processor->midiMap.set(3, { 300, 40, -2, 999 });
    f.processor->midiMap.takeEdited(3);
    menuOf(f).buildParameterMenu(3);
    EXPECT_EQ(menuOf(f).getCcEntry()->getIntValue(), 127);
    menuOf(f).handleMenuResult(3, 0);
    EXPECT_EQ(f.processor->midiMap.get(3), (MidiCcMapping { 300, 40, -2, 999 }));
    EXPECT_FALSE(f.processor->midiMap.isEdited(3));
    menuOf(f).buildParameterMenu(3);
    menuOf(f).getMinEntry()->getSlider().setValue(1.0);
    menuOf(f).handleMenuResult(3, 0);
    EXPECT_EQ(f.processor->midiMap.get(3), (MidiCcMapping { 127, 16, 1, 127 }));

    // Fields left as they were are no edit: the entry stays another instance's
    // to change in the shared map file. A moved field makes it this one's.
    menuOf(f).buildParameterMenu(16);
    menuOf(f).handleMenuResult(16, 0);
    EXPECT_FALSE(f.processor->midiMap.isEdited(16));
    menuOf(f).buildParameterMenu(16);
    menuOf(f).getChannelEntry()->getSlider().setValue(5.0);
    menuOf(f).handleMenuResult(16, 0);
    EXPECT_TRUE(f.processor->midiMap.isEdited(16));
}

TEST(ContextMenu, UnassignAndDefaultAskAndActOnOneOrAll)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto& map = f.processor->midiMap;
    const MidiCcMapping unassigned { -1, 0, 0, 127 };

    menuOf(f).handleMenuResult(19, CContextMenu::unassignItem);
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->getName(), "Reset parameter?");
    EXPECT_TRUE(answerAlert("NO"));
    EXPECT_EQ(map.get(19).cc, 7);
    menuOf(f).handleMenuResult(19, CContextMenu::unassignItem);
    EXPECT_TRUE(answerAlert("YES"));
    EXPECT_EQ(map.get(19), unassigned);
    EXPECT_EQ(map.get(16).cc, 1);

    menuOf(f).handleMenuResult(19, CContextMenu::defaultItem);
    EXPECT_EQ(currentAlert()->getName(), "Assign default values?");
    EXPECT_TRUE(answerAlert("YES"));
    EXPECT_EQ(map.get(19), MidiMap::defaultFor(19));

    menuOf(f).handleMenuResult(19, CContextMenu::unassignAllItem);
    EXPECT_EQ(currentAlert()->getName(), "Reset whole map?");
    EXPECT_TRUE(answerAlert("YES"));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(map.get(i), unassigned) << i;

    map.set(8, { 12, 3, 4, 5 });
    menuOf(f).handleMenuResult(8, CContextMenu::allDefaultItem);
    EXPECT_EQ(currentAlert()->getName(), "Revert to default?");
    EXPECT_TRUE(answerAlert("YES"));
    std::vector<int> assigned;
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ(map.get(i), MidiMap::defaultFor(i)) << i;
        if (map.get(i).cc >= 0)
            assigned.push_back(map.get(i).cc);
    }
    EXPECT_EQ(assigned, (std::vector<int> { 1, 7, 91 }));
}

TEST(ContextMenu, MapSaveAndLoadRoundTripThroughARealFile)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    const auto file = juce::File(f.processor->dataFolderPath).getChildFile("menu-map.xml");
    file.deleteFile();
    f.processor->midiMap.set(30, { 74, 2, 10, 90 });
    {
        ScopedFileChoice choice(file);
        menuOf(f).handleMenuResult(30, CContextMenu::saveMapItem);
        EXPECT_EQ(choice.lastProposed.getFileName(), "MidiMap.xml");
    }
    ASSERT_TRUE(file.existsAsFile());

    f.processor->midiMap.setDefaults();
    {
        ScopedFileChoice choice(file);
        menuOf(f).handleMenuResult(30, CContextMenu::loadMapItem);
    }
    EXPECT_EQ(f.processor->midiMap.get(30), (MidiCcMapping { 74, 2, 10, 90 }));
    EXPECT_EQ(currentAlert(), nullptr);

    const auto bad = file.getSiblingFile("bad-map.xml");
    bad.replaceWithText("<PRESET/>");
    {
        ScopedFileChoice choice(bad);
        menuOf(f).handleMenuResult(30, CContextMenu::loadMapItem);
    }
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(alertMessage(*currentAlert()), "This file does not contain a valid MIDI map");
    EXPECT_TRUE(answerAlert("Ouch..."));
}

TEST(MidiLearn, AControllerArrivingOnTheAudioThreadIsShownAndKeptByDone)
{
    EditorFixture f;
    auto* row = f.window().getEditPanel()->getRow(61); // edt_chw, no controller
    menuOf(f).buildParameterMenu(61);
    menuOf(f).handleMenuResult(61, CContextMenu::startLearnItem);

    auto* learn = menuOf(f).getLearnWindow();
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(f.processor->midiLearnTarget.load(), 61);
    EXPECT_EQ(learn->getParentComponent(), &f.window());
    EXPECT_TRUE(learn->isVisible());
    EXPECT_TRUE(learn->isCurrentlyModal(false));
    EXPECT_EQ(learn->getBounds(), juce::Rectangle<int>(470, 270, 400, 160));
    EXPECT_EQ(learn->getParameterName(), "Chorus Width");
    f.window().timerCallback();
    EXPECT_EQ(learn->getStatusText(), "Waiting...");

    sendController(*f.processor, 3, 20, 100);
    f.window().timerCallback();
    EXPECT_EQ(learn->getStatusText(), "Received CC # 20 on Channel 3");
    EXPECT_FLOAT_EQ(f.processor->parameters[61]->getValue(), 100.0f / 127.0f); // the captured message drives it at once
    EXPECT_EQ(row->getValue(), 100.0);

    sendController(*f.processor, 4, 21, 5); // a second controller replaces the first
    f.window().timerCallback();
    EXPECT_EQ(learn->getStatusText(), "Received CC # 21 on Channel 4");

    click(learn->getDoneButton(), { 10.0f, 10.0f });
    EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
    EXPECT_FALSE(learn->isVisible());
    EXPECT_FALSE(learn->isCurrentlyModal(false));
    EXPECT_EQ(f.processor->midiMap.get(61), (MidiCcMapping { 21, 4, 0, 127 }));

    // Learned: the controller now drives the parameter, other controllers do not.
    sendController(*f.processor, 4, 21, 64);
    EXPECT_FLOAT_EQ(f.processor->parameters[61]->getValue(), 64.0f / 127.0f);
    sendController(*f.processor, 4, 22, 1);
    EXPECT_FLOAT_EQ(f.processor->parameters[61]->getValue(), 64.0f / 127.0f);
}

TEST(MidiLearn, AbortRestoresTheMappingSavedAtTheStart)
{
    EditorFixture f;
    f.processor->midiMap.set(19, { 7, 2, 10, 100 });
    menuOf(f).handleMenuResult(19, CContextMenu::startLearnItem);
    auto* learn = menuOf(f).getLearnWindow();
    f.window().timerCallback(); // an earlier mapping with a channel shows at once
    EXPECT_EQ(learn->getStatusText(), "Received CC # 7 on Channel 2");

    sendController(*f.processor, 3, 20, 100);
    EXPECT_EQ(f.processor->midiMap.get(19).cc, 20);
    click(learn->getAbortButton(), { 10.0f, 10.0f });
    EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
    EXPECT_EQ(f.processor->midiMap.get(19), (MidiCcMapping { 7, 2, 10, 100 }));
    EXPECT_FALSE(learn->isVisible());
}

TEST(MidiLearn, EscapeCancelsLikeAbortAndASecondLearnReplacesTheWindow)
{
    EditorFixture f;
    menuOf(f).handleMenuResult(16, CContextMenu::startLearnItem);
    auto* first = menuOf(f).getLearnWindow();
    sendController(*f.processor, 3, 20, 100);
    first->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), first));
    EXPECT_FALSE(first->isVisible());
    // A hidden learn would go on rewriting the mapping with every controller moved.
    EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
    EXPECT_EQ(f.processor->midiMap.get(16), MidiMap::defaultFor(16));
    sendController(*f.processor, 3, 21, 5);
    EXPECT_EQ(f.processor->midiMap.get(16), MidiMap::defaultFor(16));

    menuOf(f).handleMenuResult(16, CContextMenu::startLearnItem);
    first = menuOf(f).getLearnWindow();

    juce::Component::SafePointer<MidiLearnWindow> old(first);
    menuOf(f).handleMenuResult(17, CContextMenu::startLearnItem);
    EXPECT_EQ(old.getComponent(), nullptr);
    EXPECT_EQ(menuOf(f).getLearnWindow()->getParameterName(), "Modulation Destination");
    EXPECT_EQ(f.processor->midiLearnTarget.load(), 17);
    click(menuOf(f).getLearnWindow()->getDoneButton(), { 10.0f, 10.0f });
}

TEST(MidiLearn, TheWindowCanBeDraggedBeyondTheMainWindow)
{
    EditorFixture f;
    menuOf(f).handleMenuResult(16, CContextMenu::startLearnItem);
    auto* learn = menuOf(f).getLearnWindow();
    const auto start = learn->getPosition();
    learn->mouseDown(mouseEvent(*learn, { 100.0f, 10.0f }));
    learn->mouseDrag(mouseEvent(*learn, { 100.0f + 1000.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, { 100.0f, 10.0f }, 1, true));
    EXPECT_EQ(learn->getX(), start.x + 1000);
    click(learn->getAbortButton(), { 10.0f, 10.0f });
}

TEST(MidiLearn, ClosingTheEditorDuringALearnEndsItAndRestoresTheMapping)
{
    EditorFixture f;
    menuOf(f).handleMenuResult(19, CContextMenu::startLearnItem);
    sendController(*f.processor, 3, 20, 100);
    EXPECT_EQ(f.processor->midiMap.get(19).cc, 20);
    f.editor.reset();
    EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
    EXPECT_EQ(f.processor->midiMap.get(19), MidiMap::defaultFor(19));
    sendController(*f.processor, 5, 30, 1);
    EXPECT_EQ(f.processor->midiMap.get(19), MidiMap::defaultFor(19));
}

TEST(MidiLearn, AControllerBeforeTheLearnStartsIsNotTakenForTheMappingToRestore)
{
    EditorFixture f;
    const MidiCcMapping original { 7, 2, 10, 100 };
    f.processor->midiMap.set(19, original);
    // A controller handled between the steps of "Start MIDI Learn".
    menuOf(f).betweenLearnStepsForTesting = [&] { sendController(*f.processor, 3, 20, 100); };
    menuOf(f).handleMenuResult(19, CContextMenu::startLearnItem);
    menuOf(f).betweenLearnStepsForTesting = nullptr;
    EXPECT_EQ(f.processor->midiMap.get(19), original) << "it came before the learn";

    sendController(*f.processor, 4, 21, 5);
    EXPECT_EQ(f.processor->midiMap.get(19).cc, 21);
    click(menuOf(f).getLearnWindow()->getAbortButton(), { 10.0f, 10.0f });
    EXPECT_EQ(f.processor->midiMap.get(19), original);
}

TEST(MidiLearn, AbortAndClosingTheEditorRestoreOnlyAfterACaptureUnderWayHasWritten)
{
    for (bool closeEditor : { false, true })
    {
        SCOPED_TRACE(closeEditor ? "editor closed" : "Abort");
        EditorFixture f;
        startLearnOnMasterVolume(f);

        // The capture goes on once the abort waits for it (or, where nothing
        // waits, once the abort has returned).
        HeldCapture capture(*f.processor);
        f.processor->blockWaitHookForTesting = [&] { capture.mayWrite.open(); };
        std::thread audio([&] { sendController(*f.processor, 3, 20, 100); });
        capture.reached.wait();

        if (closeEditor)
            f.editor.reset();
        else
            click(menuOf(f).getLearnWindow()->getAbortButton(), { 10.0f, 10.0f });
        capture.mayWrite.open();
        audio.join();

        EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
        EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom);
        sendController(*f.processor, 5, 30, 1); // the learn has ended
        EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom);
    }
}

TEST(MidiLearn, AbortGivesTheMappingBackAfterASecondWhenTheHostHoldsABlock)
{
    EditorFixture f;
    startLearnOnMasterVolume(f);

    // The block captures controller 20 for the learn, then the host holds it
    // in the callback for the parameter the new mapping moves.
    HostHoldingTheAudioThread host(*f.processor, 19);
    std::thread audio([&] { sendController(*f.processor, 3, 20, 100); });
    host.holding.wait();
    EXPECT_EQ(f.processor->midiMap.get(19).cc, 20);

    click(menuOf(f).getLearnWindow()->getAbortButton(), { 10.0f, 10.0f });
    EXPECT_FALSE(host.letGo.isOpen) << "Abort returned while the block was still held";
    EXPECT_EQ(f.processor->midiLearnTarget.load(), -1);
    EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom);

    host.letGo.open();
    audio.join();
    EXPECT_FALSE(host.gaveUpHolding);
    EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom) << "the held block had written its capture before";
}

TEST(MidiLearn, AbortWaitsOnlyForTheBlocksBegunBeforeTheLearnEnded)
{
    EditorFixture f;
    startLearnOnMasterVolume(f);

    // Block 1 reads the target and stops before it writes its capture. While
    // Abort waits for it, it finishes, and block 2 begins (a host rendering
    // back to back) and is held by the host on Modulation Depth (controller 1).
    HostHoldingTheAudioThread host(*f.processor, 16);
    HeldCapture capture(*f.processor);
    std::thread first([&] { sendController(*f.processor, 3, 20, 100); });
    std::thread second;
    f.processor->blockWaitHookForTesting = [&] {
        capture.mayWrite.open();
        first.join();
        second = std::thread([&] { sendController(*f.processor, 1, 1, 64); });
        host.holding.wait();
    };
    capture.reached.wait();

    // What the learn window's Abort calls: true when it did not give up waiting.
    EXPECT_TRUE(f.processor->abortMidiLearn(learnedFrom, true));
    EXPECT_FALSE(host.letGo.isOpen) << "Abort returned while block 2 was still held";
    EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom) << "given back after block 1's capture";

    host.letGo.open();
    second.join();
    EXPECT_FALSE(host.gaveUpHolding);
    EXPECT_EQ(f.processor->midiMap.get(19), learnedFrom);
}
