// Two or three instances on one data folder, the first driven through its
// editor as a user drives it: what an instance changed explicitly is written at
// its next save whatever the value, a save that finds its content already in
// the file counts as saved, an export writes the whole bank or map (the data
// folder's own files included), a refused import or an unreadable bank file
// changes nothing, and a failed export leaves no file behind.
#include "PagesTestSupport.h"
#include "TopBarTestSupport.h"

#include "CContextMenu.h"
#include "MidiTable.h"
#include "QuvRockerSwitch.h"
#include "SettingsPanel.h"

#if JUCE_LINUX
 #include <csignal>
 #include <sys/resource.h>
#endif

using namespace zvtest;

namespace
{
using Processor = ZorvanVeltraneAudioProcessor;

juce::File dataFile(const char* name) { return dataFolder().getChildFile(name); }
juce::File bankFile() { return dataFile("Veltrane_DefaultBank.ZorvanBank"); }
juce::File mapFile() { return dataFile("MidiMap.xml"); }
juce::File settingsFile() { return dataFile("Settings.xml"); }

/** Another instance on the same data folder, as a second plug-in in the host. */
std::unique_ptr<Processor> anotherInstance() { return std::make_unique<Processor>(); }

/** The instance with the editor closes, as when the host removes the plug-in. */
void closeInstance(EditorFixture& f)
{
    f.editor.reset();
    f.processor.reset();
}

/** An attribute of the element with this ID in a map or settings file, read
    without opening an instance (which would write the file when it closes). */
int valueInFile(const juce::File& file, const char* id, const char* attribute)
{
    const auto xml = juce::XmlDocument::parse(file);
    if (xml == nullptr)
        return -1000;
    for (const auto* e : xml->getChildIterator())
        if (e->getStringAttribute("ID") == id)
            return e->getIntAttribute(attribute, -1000);
    return -1000;
}
int ccInMapFile(const char* id) { return valueInFile(mapFile(), id, "CC"); }

/** Types into the controller cell of a map table row and presses Return. */
void typeController(SettingsPanel& page, int row, const juce::String& typed)
{
    auto* c = cell(page, MidiTable::ccColumn, row);
    ASSERT_NE(c, nullptr);
    typeIntoCell(*c, typed);
}

/** The map page's buttons: 0 Import, 1 Export, 2 Reset Selected, 3 Reset All,
    4 Selected to Default, 5 All to Default. */
void clickMapButton(SettingsPanel& page, int k)
{
    page.getMapButton(k)->triggerClick();
    drainMessages(); // the click arrives as a message
}

/** A quick store: the right click on WRITE stores the shown name into the current slot. */
void quickStore(TopBarFixture& f, int slot, const juce::String& name)
{
    f.processor->setCurrentProgram(slot);
    f.nameLabel().setText(name, juce::dontSendNotification);
    auto& write = *f.top().getWriteButton();
    write.mouseDown(mouseEvent(write, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    write.mouseUp(mouseEvent(write, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    drainMessages();
}

/** Opens the program list from the top bar (it reads the bank file back) and closes it. */
void openAndCloseTheList(TopBarFixture& f)
{
    f.top().mouseDown(mouseEvent(f.nameLabel(), { 10.0f, 10.0f }));
    f.list().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &f.list());
}

/** The pointer of the window system moved to the centre of `target` (the X
    server's own pointer, whose motion reaches the editor as X events), with
    `buttons` then pressed or released there through the editor's peer, as the
    X server's button events arrive. JUCE finds the component under the
    pointer and sends it enter, exit, press and release. */
void pointerAt(EditorFixture& f, juce::Component& target, juce::ModifierKeys buttons = {})
{
    auto* peer = f.editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto screen = target.localPointToGlobal(target.getLocalBounds().getCentre());
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    if (source.getScreenPosition().roundToInt() != screen)
    {
        juce::Desktop::setMousePosition(screen);
        ASSERT_TRUE(pumpUntil([&] { return source.getScreenPosition().roundToInt() == screen; }, 20000))
            << "the X server's pointer motion never arrived";
    }
    const auto inPeer = peer->globalToLocal(screen.toFloat());
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
    drainMessages();
}

/** A press and release of `button` at the centre of `target`, through the peer. */
void pointerClick(EditorFixture& f, juce::Component& target, juce::ModifierKeys button)
{
    pointerAt(f, target, button);
    pointerAt(f, target);
}

/** Reopens the first instance on what the data folder holds now, with its editor. */
void reopenInstance(EditorFixture& f)
{
    closeInstance(f);
    f.processor = std::make_unique<Processor>();
    f.processor->prepareToPlay(44100.0, 512);
    f.open();
}

#if JUCE_LINUX
/** A full disk for the life of the object: no file of this process grows past 0 bytes. */
struct ScopedFullDisk
{
    ScopedFullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of ending the process
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~ScopedFullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    rlimit saved {};
    void (*previous)(int) = nullptr;
};
#endif
} // namespace

TEST(SharedFilesFromTheEditor, ABankSaveThatFindsTheFileAlreadyIdenticalCountsAsSaved)
{
    // Each command leaves the file holding exactly what this instance has,
    // without writing it; from then on only its later changes are its to write.
    const struct { const char* what; std::function<void(TopBarFixture&, const TempFolder&)> command; } cases[] = {
        { "Reload Factory Bank over the factory bank",
          [](TopBarFixture& f, const TempFolder&) {
              f.top().programMenuItemChosen(10);
              f.answer(true);
          } },
        { "Reset Whole Bank twice",
          [](TopBarFixture& f, const TempFolder&) {
              for (int n = 0; n < 2; ++n)
              {
                  f.top().programMenuItemChosen(9);
                  f.answer(true);
              }
          } },
        { "Import Bank of a copy, then Export Bank over the data folder's file",
          [](TopBarFixture& f, const TempFolder& temp) {
              const auto copy = temp.file("copy.ZorvanBank");
              ASSERT_TRUE(bankFile().copyFileTo(copy));
              f.chooserAnswers(copy);
              f.top().programMenuItemChosen(3);
              f.chooserAnswers(bankFile());
              f.top().programMenuItemChosen(4);
              EXPECT_EQ(f.dialogText(), "Program Bank exported successfully.");
              f.answer(true);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TopBarFixture f;
        ZV_REQUIRE_TOP_BAR_DESKTOP(f);
        TempFolder temp;
        auto b = anotherInstance();
        c.command(f, temp);

        b->storeProgram(7, "Stored in B");
        closeInstance(f);
        EXPECT_EQ(programNameInFile(7), "Stored in B");
        ASSERT_TRUE(b->loadBankFile(b->bankFilePath, false)); // B's list opening
        EXPECT_EQ(b->getProgramName(7), "Stored in B");
    }
}

TEST(SharedFilesFromTheEditor, AMapExportThatFindsTheDataFoldersFileIdenticalCountsAsSaved)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& page = openSettings(f);
    typeController(page, 0, "20");
    {
        auto b = anotherInstance();
        b->midiMap.set(0, { 20, 0, 0, 127 });
    } // B closes: the file holds A's map already
    const auto before = readFile(mapFile());
    {
        ScopedFileChoice choice(mapFile());
        clickMapButton(page, 1);
    }
    EXPECT_TRUE(answerAlert("YES")) << "the chooser asks before it overwrites";
    EXPECT_EQ(readFile(mapFile()), before) << "identical content is not rewritten";
    EXPECT_FALSE(f.window().getMessageDialog().isVisible()) << "and no failure is reported";

    {
        auto c = anotherInstance();
        c->midiMap.set(0, { 30, 0, 0, 127 });
    }
    closeInstance(f); // A's entry 0 is saved already: C's later change stays
    EXPECT_EQ(ccInMapFile("flt_atk"), 30);
}

TEST(SharedFilesFromTheEditor, AStoreRenameOrDropGivingTheRecordLastReadStillWinsOverAnotherInstancesEarlierSave)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    auto b = anotherInstance();

    // Store: A's second "Same" is the record A last wrote, but B stored since.
    quickStore(f, 4, "Same");
    b->storeProgram(4, "Other");
    quickStore(f, 4, "Same");
    EXPECT_FALSE(f.dialog().isVisible()) << "reported as stored";
    EXPECT_EQ(programNameInFile(4), "Same");
    openAndCloseTheList(f);
    EXPECT_EQ(f.processor->getProgramName(4), "Same");

    // A program file holding exactly A's record 20, dropped on entry 20, and a
    // host renaming program 9 to the name A has for it: B stores into both
    // slots between A's reading of the file and A's change.
    const auto nine = f.processor->getProgramName(9);
    const auto twenty = f.processor->getBankProgram(20);
    const auto dropped = temp.file("twenty.ZorvanProgram");
    ASSERT_TRUE(dropped.replaceWithData(&twenty, sizeof twenty));
    f.top().mouseDown(mouseEvent(f.nameLabel(), { 10.0f, 10.0f })); // the list reads the file
    b->storeProgram(9, "Other Nine");
    b->storeProgram(20, "Other Twenty");
    const auto at = f.list().getEntry(20)->getBounds().getCentre();
    f.list().filesDropped({ dropped.getFullPathName() }, at.x, at.y);
    f.answer(true);
    EXPECT_EQ(f.list().getEntry(20)->getText(), "020: " + readProgramName(twenty));
    f.list().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &f.list());
    f.processor->changeProgramName(9, nine);

    closeInstance(f); // the later save
    EXPECT_EQ(programNameInFile(9), nine);
    EXPECT_EQ(programNameInFile(20), readProgramName(twenty));
    EXPECT_EQ(programNameInFile(4), "Same");
}

TEST(SharedFilesFromTheEditor, AMapEntrySetToWhatWasReadStillWinsOverAnotherInstancesEarlierSave)
{
    // Row 16 (Modulation Depth) is controller 1 by default, row 0 unassigned;
    // each act leaves the row as this instance read it at its start.
    const struct { const char* what; int row; const char* id; int ours; std::function<void(EditorFixture&, SettingsPanel&)> act; } cases[] = {
        { "typed, then typed back", 16, "mod_dep", 1,
          [](EditorFixture&, SettingsPanel& page) {
              typeController(page, 16, "5");
              typeController(page, 16, "1");
          } },
        { "Reset Selected", 0, "flt_atk", -1,
          [](EditorFixture&, SettingsPanel& page) {
              page.getMidiTable().getTable().selectRow(0);
              clickMapButton(page, 2);
              EXPECT_TRUE(answerAlert("YES"));
          } },
        { "Selected to Default", 16, "mod_dep", 1,
          [](EditorFixture&, SettingsPanel& page) {
              page.getMidiTable().getTable().selectRow(16);
              clickMapButton(page, 4);
              EXPECT_TRUE(answerAlert("YES"));
          } },
        { "All to Default", 16, "mod_dep", 1,
          [](EditorFixture&, SettingsPanel& page) {
              clickMapButton(page, 5);
              EXPECT_TRUE(answerAlert("YES"));
          } },
        { "Assign default values, from the control's menu", 16, "mod_dep", 1,
          [](EditorFixture& f, SettingsPanel&) {
              f.window().getContextMenu()->handleMenuResult(16, CContextMenu::defaultItem);
              EXPECT_TRUE(answerAlert("YES"));
          } },
        { "Import", 16, "mod_dep", 1,
          [](EditorFixture& f, SettingsPanel& page) {
              const auto chosen = juce::File(f.processor->dataFolderPath).getSiblingFile("chosen-map.xml");
              ASSERT_TRUE(chosen.replaceWithText("<MIDIMAP><PARAM ID=\"mod_dep\" CC=\"1\" Channel=\"0\" Min=\"0\" Max=\"127\"/></MIDIMAP>"));
              ScopedFileChoice choice(chosen);
              clickMapButton(page, 0);
              EXPECT_EQ(currentAlert(), nullptr) << "accepted";
              chosen.deleteFile();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TopBarFixture f;
        ZV_REQUIRE_TOP_BAR_DESKTOP(f);
        auto& page = openSettings(f);
        {
            auto b = anotherInstance();
            b->midiMap.set(c.row, { 21, 0, 0, 127 });
        } // B closes first
        ASSERT_EQ(ccInMapFile(c.id), 21);

        c.act(f, page);
        EXPECT_EQ(f.processor->midiMap.get(c.row).cc, c.ours);
        closeInstance(f); // A closes last: its act is the later save
        EXPECT_EQ(ccInMapFile(c.id), c.ours);
    }
}

TEST(SharedFilesFromTheEditor, ASettingChangedAndChangedBackWinsOverAnEarlierSaveAndAloneWritesNothing)
{
    for (const bool otherInstanceSavedFirst : { true, false })
    {
        SCOPED_TRACE(otherInstanceSavedFirst ? "B saved another value first" : "nobody else wrote");
        TopBarFixture f;
        ZV_REQUIRE_TOP_BAR_DESKTOP(f);
        anotherInstance().reset(); // a start and a close: the settings file exists
        const juce::Time old(2001, 0, 1, 0, 0);
        ASSERT_TRUE(settingsFile().setLastModificationTime(old));
        if (otherInstanceSavedFirst)
        {
            auto b = anotherInstance();
            b->setGlobalSetting(settingShowTooltips, 0);
        }
        ASSERT_EQ(valueInFile(settingsFile(), "glb_stt", "Value"), otherInstanceSavedFirst ? 0 : 1);
        const auto before = settingsFile().getLastModificationTime();

        auto& page = openSettings(f);
        auto* tips = dynamic_cast<QuvRockerSwitch*>(page.findSettingControl("glb_stt"));
        ASSERT_NE(tips, nullptr);
        click(*tips, { 20.0f, 10.0f }); // off
        click(*tips, { 20.0f, 10.0f }); // and on again
        EXPECT_EQ(f.processor->globalSettings[settingShowTooltips].load(), 1);
        closeInstance(f);

        EXPECT_EQ(valueInFile(settingsFile(), "glb_stt", "Value"), 1);
        if (!otherInstanceSavedFirst)
        {
            EXPECT_EQ(settingsFile().getLastModificationTime(), before) << "the file already held it: not rewritten";
        }
    }
}

TEST(SharedFilesFromTheEditor, AGlanceAtASettingsSwitchClaimsNothingAndAClickStillWins)
{
    // B's user sets each switch against its default and closes B; A's user
    // opens the settings page with the pointer resting where a switch appears,
    // moves over the switches, right-clicks them (no flip) and, in the second
    // round, clicks two of them off and on again.
    const struct { const char* id; int index; int fromB; } switches[] = {
        { "glb_stt", settingShowTooltips, 0 },
        { "glb_ogl", settingUseOpenGl, 0 },
        { "glb_rpc", settingReceiveProgramChange, 1 },
    };
    for (const bool clicked : { false, true })
    {
        SCOPED_TRACE(clicked ? "then clicked off and on again" : "only a glance");
        TopBarFixture f;
        ZV_REQUIRE_TOP_BAR_DESKTOP(f);
        anotherInstance().reset(); // the settings file exists
        {
            auto b = anotherInstance();
            for (const auto& sw : switches)
                b->setGlobalSetting(sw.index, sw.fromB);
        }

        auto& page = *f.window().getSettingsPanel();
        std::vector<QuvRockerSwitch*> controls;
        for (const auto& sw : switches)
        {
            controls.push_back(dynamic_cast<QuvRockerSwitch*>(page.findSettingControl(sw.id)));
            ASSERT_NE(controls.back(), nullptr) << sw.id;
        }
        pointerAt(f, *controls[0]); // over the front panel, where the switch will appear
        openSettings(f);
        EXPECT_TRUE(pumpUntil([&] { return controls[0]->getState() == juce::Button::buttonOver; }))
            << "the opening page sent the switch under the pointer its enter";

        for (auto* control : controls)
        {
            pointerAt(f, *control); // enter (and exit from the one before)
            pointerClick(f, *control, juce::ModifierKeys::rightButtonModifier);
        }
        pointerAt(f, page.getMidiTable()); // exit
        for (size_t k = 0; k < controls.size(); ++k)
            EXPECT_EQ(controls[k]->getToggleState(), switches[k].fromB == 0) << "a right click does not flip";

        if (clicked)
            for (auto* control : { controls[0], controls[2] })
            {
                pointerClick(f, *control, juce::ModifierKeys::leftButtonModifier);
                pointerClick(f, *control, juce::ModifierKeys::leftButtonModifier);
            }
        closeInstance(f);

        EXPECT_EQ(valueInFile(settingsFile(), "glb_stt", "Value"), clicked ? 1 : 0);
        EXPECT_EQ(valueInFile(settingsFile(), "glb_ogl", "Value"), 0) << "glanced at only";
        EXPECT_EQ(valueInFile(settingsFile(), "glb_rpc", "Value"), clicked ? 0 : 1);
    }
}

TEST(SharedFilesFromTheEditor, AControlsMenuClosedUntouchedLeavesAnEntryOutsideItsFieldsAlone)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    // The data folder's map holds a maximum of 300 for Modulation Depth (a
    // hand-edited or older file); A starts on it and keeps what it says.
    closeInstance(f);
    auto map = juce::XmlDocument::parse(mapFile());
    ASSERT_NE(map, nullptr);
    for (auto* e : map->getChildIterator())
        if (e->getStringAttribute("ID") == "mod_dep")
            e->setAttribute("Max", 300);
    ASSERT_TRUE(map->writeTo(mapFile()));
    reopenInstance(f);
    ASSERT_EQ(f.processor->midiMap.get(16).maxValue, 300);

    {
        auto b = anotherInstance();
        auto m = b->midiMap.get(16);
        m.cc = 21;
        b->midiMap.set(16, m);
    } // B closes: its controller 21 is in the file
    ASSERT_EQ(ccInMapFile("mod_dep"), 21);

    // A's user right-clicks the control, reads the menu and clicks away.
    auto& menu = *f.window().getContextMenu();
    auto* control = f.panel().findControl("mod_dep");
    ASSERT_NE(control, nullptr);
    menu.mouseUp(rightClickOn(*control));
    ASSERT_NE(menu.getMaxEntry(), nullptr);
    EXPECT_EQ(menu.getMaxEntry()->getIntValue(), 127) << "the field shows the entry within its range";
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    drainMessages();
    EXPECT_EQ(f.processor->midiMap.get(16), (MidiCcMapping { 1, 0, 0, 300 })) << "nothing was set";

    closeInstance(f);
    EXPECT_EQ(ccInMapFile("mod_dep"), 21) << "B's controller stays";
    EXPECT_EQ(valueInFile(mapFile(), "mod_dep", "Max"), 300);
}

TEST(SharedFilesFromTheEditor, ARefusedImportOfTheDataFoldersMapKeepsTheEditsNotSavedYet)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& page = openSettings(f);
    anotherInstance().reset(); // the map file exists
    typeController(page, 0, "20");

    ASSERT_TRUE(mapFile().replaceWithData("", 0)); // emptied
    {
        ScopedFileChoice choice(mapFile());
        clickMapButton(page, 0);
    }
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(alertMessage(*currentAlert()), "This file does not contain a valid MIDI map");
    EXPECT_TRUE(answerAlert("Ouch..."));
    EXPECT_EQ(f.processor->midiMap.get(0).cc, 20);

    {
        auto b = anotherInstance();
        b->midiMap.set(5, { 45, 0, 0, 127 });
    }
    closeInstance(f);
    EXPECT_EQ(ccInMapFile("flt_atk"), 20) << "A's edit is written";
    EXPECT_EQ(ccInMapFile(parameterTable[5].id), 45) << "and B's stays";
}

TEST(SharedFilesFromTheEditor, AnExportOverTheDataFoldersOwnFileWritesItWholeAndCountsAsSaved)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto& page = openSettings(f);
    {
        auto b = anotherInstance();
        b->midiMap.set(5, { 33, 0, 0, 127 });
        b->storeProgram(7, "Stored in B");
    }
    ASSERT_EQ(ccInMapFile(parameterTable[5].id), 33);

    // The map: what A shows, every entry of it.
    {
        ScopedFileChoice choice(mapFile());
        clickMapButton(page, 1);
    }
    EXPECT_TRUE(answerAlert("YES"));
    const auto exported = juce::File(f.processor->dataFolderPath).getSiblingFile("a-map.xml");
    ASSERT_TRUE(f.processor->saveMidiMap(exported.getFullPathName()));
    EXPECT_EQ(readFile(mapFile()), readFile(exported));
    EXPECT_EQ(ccInMapFile(parameterTable[5].id), MidiMap::defaultFor(5).cc);
    exported.deleteFile();

    // The bank: A's program 7, not B's store.
    const auto ours7 = f.processor->getProgramName(7);
    f.chooserAnswers(bankFile());
    f.top().programMenuItemChosen(4);
    EXPECT_EQ(f.dialogText(), "Program Bank exported successfully.");
    f.answer(true);
    EXPECT_EQ(programNameInFile(7), ours7);

    // Saved: another instance's later changes survive A's close.
    {
        auto c = anotherInstance();
        c->midiMap.set(5, { 44, 0, 0, 127 });
        c->storeProgram(7, "Stored in C");
    }
    closeInstance(f);
    EXPECT_EQ(ccInMapFile(parameterTable[5].id), 44);
    EXPECT_EQ(programNameInFile(7), "Stored in C");
}

TEST(SharedFilesFromTheEditor, AListOpenedWhileTheBankFileIsMissingOrUnreadableKeepsEveryRecord)
{
    const struct { const char* what; std::function<void()> spoil; bool whileRead; } cases[] = {
        { "deleted", [] { bankFile().deleteFile(); }, false },
        { "100 bytes", [] { bankFile().replaceWithData(juce::MemoryBlock(100, true).getData(), 100); }, false },
        { "another first byte",
          [] {
              auto bytes = readFile(bankFile());
              static_cast<char*>(bytes.getData())[0] ^= 0x01;
              bankFile().replaceWithData(bytes.getData(), bytes.getSize());
          },
          false },
        { "cut to half between its size check and its read",
          [] {
              const auto bytes = readFile(bankFile());
              bankFile().replaceWithData(bytes.getData(), bytes.getSize() / 2);
          },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TopBarFixture f;
        ZV_REQUIRE_TOP_BAR_DESKTOP(f);
        const auto nine = f.processor->getProgramName(9);
        const auto last = f.processor->getProgramName(127);
        if (c.whileRead)
            f.processor->bankReadHookForTesting = c.spoil;
        else
            c.spoil();

        openAndCloseTheList(f);
        f.processor->bankReadHookForTesting = nullptr;
        EXPECT_EQ(f.processor->getProgramName(9), nine);
        EXPECT_EQ(f.processor->getProgramName(127), last);
        EXPECT_EQ(f.list().getEntry(127)->getText(), "127: " + last);

        // The next save puts the bank in memory in the file's place.
        quickStore(f, 3, "Stored After");
        EXPECT_EQ(programNameInFile(3), "Stored After");
        EXPECT_EQ(programNameInFile(9), nine);
        EXPECT_EQ(programNameInFile(127), last);
    }
}

#if JUCE_LINUX
TEST(SharedFilesFromTheEditor, AnExportThatFailsOnAFullDiskLeavesNoFileBehind)
{
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    TempFolder temp;
    auto& page = openSettings(f);
    auto& dialog = f.window().getMessageDialog();

    const struct { const char* what; const char* file; std::function<void(const juce::File&)> exportTo; const char* title; } cases[] = {
        { "map, from the settings page", "map.xml",
          [&](const juce::File& file) {
              ScopedFileChoice choice(file);
              clickMapButton(page, 1);
          },
          "MIDI map not written!" },
        { "map, from a control's menu", "menu-map.xml",
          [&](const juce::File& file) {
              ScopedFileChoice choice(file);
              f.window().getContextMenu()->handleMenuResult(16, CContextMenu::saveMapItem);
          },
          "MIDI map not written!" },
        { "program, from the program menu", "one.ZorvanProgram",
          [&](const juce::File& file) {
              f.chooserAnswers(file);
              f.top().programMenuItemChosen(2);
          },
          "Export Program" },
        { "bank, from the program menu", "all.ZorvanBank",
          [&](const juce::File& file) {
              f.chooserAnswers(file);
              f.top().programMenuItemChosen(4);
          },
          "Export Bank" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = temp.file(c.file);
        {
            ScopedFullDisk full;
            c.exportTo(file);
        }
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(temp.folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*").isEmpty())
            << "no temporary file either";
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.getTitleLabel().getText(), c.title);
        dialog.buttonClicked(&dialog.getPrimaryButton());
        drainMessages();

        // With room on the disk, the same export works.
        c.exportTo(file);
        EXPECT_GT(file.getSize(), 0);
        if (dialog.isVisible())
            dialog.buttonClicked(&dialog.getPrimaryButton());
        drainMessages();
        file.deleteFile();
    }
}
#endif
