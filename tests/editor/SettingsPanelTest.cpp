// The settings page inside the real editor: the five settings reach the
// processor, the map table edits the processor's map in place, and the map
// buttons reset, restore, import and export it through real files.
#include "PagesTestSupport.h"

#include "CContextMenu.h"
#include "MidiTable.h"
#include "SettingsPanel.h"

using namespace zvtest;

namespace
{
/** One controller message through processBlock. */
void sendController(ZorvanVeltraneAudioProcessor& p, int channel, int cc, int value)
{
    // The controller sits at sample offset 0, so the rendered block carries it. The level that
    // renderRms returns is dropped, because callers check only what the controller changed.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, value), 0);
    renderRms(p, midi, 64);
}
} // namespace

// The page exists from the start but is hidden. Each of the five rows is checked against
// globalSettingTable entry i. Rows step 35 pixels down from y 140, so row 2 has its label at (90,
// 210) and its control at (250, 210).
TEST(SettingsPanel, RowsAreBuiltFromTheSettingsTableAtTheirPlaces)
{
    EditorFixture f;
    auto& page = *f.window().getSettingsPanel();
    EXPECT_FALSE(page.isVisible());
    // These ids follow the index order of globalSettingTable, because label i is compared with
    // table entry i.
    const char* ids[] = { "glb_stt", "glb_wsz", "glb_ogl", "glb_mch", "glb_rpc" };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(ids[i]);
        auto* label = page.getSettingLabel(i);
        EXPECT_EQ(label->getName(), juce::String("lbl") + ids[i]);
        EXPECT_EQ(label->getText(), globalSettingTable[i].name);
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(90, 140 + 35 * i, 160, 25));
        auto* control = page.findSettingControl(ids[i]);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getBounds(), juce::Rectangle<int>(250, 140 + 35 * i, 80, 25));
        // A setting whose maxValue is 1 gets a rocker switch. Any other maximum gets another kind
        // of control, which is a combo box for the window size and the MIDI channel.
        EXPECT_EQ(dynamic_cast<QuvRockerSwitch*>(control) != nullptr, globalSettingTable[i].maxValue == 1);
    }
    auto* size = dynamic_cast<juce::ComboBox*>(page.findSettingControl("glb_wsz"));
    EXPECT_EQ(size->getText(), "Normal");
    auto* channel = dynamic_cast<juce::ComboBox*>(page.findSettingControl("glb_mch"));
    EXPECT_EQ(channel->getText(), "OMNI");
    // The 17 items are OMNI followed by channels 1 to 16.
    EXPECT_EQ(channel->getNumItems(), 17);

    EXPECT_EQ(page.getMidiTable().getBounds(), juce::Rectangle<int>(380, 135, 875, 430));
    const char* buttonTexts[] = { "Import Map", "Export Map", "Reset Selected", "Reset All", "Selected to Default", "All to Default" };
    // The six map buttons are 120 pixels wide and start 130 pixels apart along y 565. For example,
    // button 3 ("Reset All") starts at x 775.
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(page.getMapButton(k)->getButtonText(), buttonTexts[k]);
        EXPECT_EQ(page.getMapButton(k)->getBounds(), juce::Rectangle<int>(385 + 130 * k, 565, 120, 25));
    }
}

TEST(SettingsPanel, WindowSizeResizesTheEditorAtOnceAndIsStored)
{
    juce::File settingsFile;
    {
        EditorFixture f;
        auto& page = openSettings(f);
        auto* size = dynamic_cast<juce::ComboBox*>(page.findSettingControl("glb_wsz"));
        // Item id 5 is stored as setting value 4, one less than the id. The window is scaled by
        // 1.25, so a 1340 by 700 editor becomes 1675 by 875.
        size->setSelectedId(5, juce::sendNotificationSync); // "Larger"
        EXPECT_EQ(f.processor->globalSettings[settingWindowSize].load(), 4);
        EXPECT_EQ(f.editor->getWidth(), 1675);
        EXPECT_EQ(f.editor->getHeight(), 875);
        EXPECT_EQ(f.window().getTransform(), juce::AffineTransform::scale(1.25f));
        settingsFile = juce::File(f.processor->dataFolderPath + "Settings.xml");
        // The editor goes first because a JUCE editor must be deleted before its processor.
        f.editor.reset();
    } // the processor writes its settings when it goes

    // A fresh processor reads the settings file written by the first one, so the stored size
    // reaches a new editor without any page being opened.
    ZorvanVeltraneAudioProcessor again;
    EXPECT_EQ(again.globalSettings[settingWindowSize].load(), 4);
    std::unique_ptr<juce::AudioProcessorEditor> editor(again.createEditor());
    EXPECT_EQ(editor->getWidth(), 1675);
}

TEST(SettingsPanel, MidiChannelSettingFiltersNotesInTheProcessor)
{
    EditorFixture f;
    auto& page = openSettings(f);
    auto* channel = dynamic_cast<juce::ComboBox*>(page.findSettingControl("glb_mch"));
    // Item id 1 is OMNI, stored as 0, and ids 2 to 17 are channels 1 to 16. So id 6 stores channel
    // 5.
    channel->setSelectedId(6, juce::sendNotificationSync); // "5"
    EXPECT_EQ(f.processor->globalSettings[settingMidiChannel].load(), 5);

    auto noteOn = [](int ch) {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(ch, 60, (juce::uint8) 100), 0);
        return midi;
    };
    // Silence is taken as an RMS below 1e-4 and sound as one above 1e-3. The gap between them
    // keeps the two checks apart.
    EXPECT_LT(renderRms(*f.processor, noteOn(1)), 1.0e-4f) << "a note on channel 1 is ignored";
    EXPECT_GT(renderRms(*f.processor, noteOn(5)), 1.0e-3f) << "a note on channel 5 plays";

    channel->setSelectedId(1, juce::sendNotificationSync); // "OMNI"
    EXPECT_EQ(f.processor->globalSettings[settingMidiChannel].load(), 0);
}

TEST(SettingsPanel, ProgramChangeSwitchDecidesWhetherTheProcessorObeys)
{
    EditorFixture f;
    auto& page = openSettings(f);
    auto* receive = dynamic_cast<QuvRockerSwitch*>(page.findSettingControl("glb_rpc"));
    // Receiving program changes starts switched off. That is why the first program change below
    // must leave program 0 in place.
    ASSERT_FALSE(receive->getToggleState());

    auto programChange = [&](int program) {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::programChange(1, program), 0);
        renderRms(*f.processor, midi, 64);
    };
    // The program change is ignored with the switch off, and currentProgram stays 0.
    programChange(5);
    EXPECT_EQ(f.processor->currentProgram.load(), 0);

    // A click on the switch flips it and writes the new state straight into the processor's
    // globalSettings.
    click(*receive, { 60.0f, 10.0f });
    EXPECT_EQ(f.processor->globalSettings[settingReceiveProgramChange].load(), 1);
    programChange(5);
    EXPECT_EQ(f.processor->currentProgram.load(), 5);

    click(*receive, { 20.0f, 10.0f });
    EXPECT_EQ(f.processor->globalSettings[settingReceiveProgramChange].load(), 0);
}

TEST(SettingsPanel, TooltipSwitchReachesTheTooltipWindow)
{
    EditorFixture f;
    auto& page = openSettings(f);
    auto* tips = dynamic_cast<QuvRockerSwitch*>(page.findSettingControl("glb_stt"));
    ASSERT_TRUE(tips->getToggleState());
    click(*tips, { 20.0f, 10.0f });
    // The tooltip switch acts on the tooltip window itself as well as on the stored setting.
    EXPECT_FALSE(f.window().getTooltipWindow().showTooltips);
    EXPECT_EQ(f.processor->globalSettings[settingShowTooltips].load(), 0);
}

TEST(MidiTable, ShowsEveryParameterWithItsMapping)
{
    EditorFixture f;
    auto& page = openSettings(f);
    auto& table = page.getMidiTable();
    // There is one row per parameter. Asking for row 68, past the end, or for column 9, which does
    // not exist, gives empty text rather than an error.
    EXPECT_EQ(table.getNumRows(), 68);
    EXPECT_EQ(table.getText(MidiTable::nameColumn, 16), "Modulation Depth");
    EXPECT_EQ(table.getText(MidiTable::ccColumn, 16), "1");
    EXPECT_EQ(table.getText(MidiTable::channelColumn, 16), "OMNI");
    // Row 0 is unassigned: controller -1 shows as "Off" and channel 0 as "OMNI", with the full 0
    // to 127 value range.
    EXPECT_EQ(table.getText(MidiTable::ccColumn, 0), "Off");
    EXPECT_EQ(table.getText(MidiTable::minColumn, 0), "0");
    EXPECT_EQ(table.getText(MidiTable::maxColumn, 0), "127");
    EXPECT_EQ(table.getText(MidiTable::ccColumn, 68), "");
    EXPECT_EQ(table.getText(9, 0), "");

    auto& header = table.getTable().getHeader();
    // Five columns are visible and the table fits its width, so the horizontal scroll bar never
    // shows.
    EXPECT_EQ(header.getNumColumns(true), 5);
    EXPECT_EQ(header.getColumnName(3), "Control Change Number");
    EXPECT_FALSE(table.getTable().getViewport()->getHorizontalScrollBar().isVisible());
}

TEST(MidiTable, TypedValuesAreClampedToTheirColumn)
{
    // The controller column clamps to -1..127, so "200" becomes 127 and "-5" becomes -1 (Off).
    // "--" reads as 0 and "7-" as 7. Channels clamp to 0..16, and minimum and maximum to 0..127.
    const struct { const char* typed; int column; int stored; } cases[] = {
        { "200", MidiTable::ccColumn, 127 }, { "-5", MidiTable::ccColumn, -1 },  { "--", MidiTable::ccColumn, 0 },
        { "7-", MidiTable::ccColumn, 7 },    { "-1", MidiTable::channelColumn, 0 }, { "17", MidiTable::channelColumn, 16 },
        { "999", MidiTable::minColumn, 127 }, { "128", MidiTable::maxColumn, 127 }, { "12", MidiTable::minColumn, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(MidiTable::parseCellValue(c.typed, c.column), c.stored);
    }
}

TEST(MidiTable, EditingACellChangesTheMapAndAControllerThenDrivesTheParameter)
{
    EditorFixture f;
    auto& page = openSettings(f);
    // Row index and parameter index are the same, so the cell, the map entry and parameters[row]
    // all refer to one parameter.
    constexpr int row = 64; // rev_lev, controller 91 by default
    auto* ccCell = cell(page, MidiTable::ccColumn, row);
    ASSERT_NE(ccCell, nullptr);
    EXPECT_EQ(ccCell->getText(), "91");

    // Typing a value changes the processor's map entry at once. The table edits that map in place
    // rather than a copy.
    typeIntoCell(*ccCell, "20");
    EXPECT_EQ(f.processor->midiMap.get(row).cc, 20);
    typeIntoCell(*cell(page, MidiTable::channelColumn, row), "3");
    EXPECT_EQ(f.processor->midiMap.get(row).channel, 3);

    // Controller 20 on channel 3 with value 100 sets the parameter to 100 / 127, about 0.787.
    sendController(*f.processor, 3, 20, 100);
    EXPECT_FLOAT_EQ(f.processor->parameters[row]->getValue(), 100.0f / 127.0f);
    // The entry is bound to channel 3 now, so controller 20 on channel 4 leaves the value as it
    // was.
    sendController(*f.processor, 4, 20, 10); // another channel: ignored
    EXPECT_FLOAT_EQ(f.processor->parameters[row]->getValue(), 100.0f / 127.0f);

    // Out of range: clamped in the row, the map and so the map file.
    typeIntoCell(*cell(page, MidiTable::minColumn, row), "9999"); // only three characters can be typed
    // Only "999" gets into the cell, and that is clamped to 127 both in the map and in the shown
    // text.
    EXPECT_EQ(f.processor->midiMap.get(row).minValue, 127);
    EXPECT_EQ(cell(page, MidiTable::minColumn, row)->getText(), "127");
    // Letters cannot be typed, so the edit ends empty and the stored 127 stays.
    typeIntoCell(*cell(page, MidiTable::minColumn, row), "abc"); // nothing typeable: the value stays
    EXPECT_EQ(f.processor->midiMap.get(row).minValue, 127);

    // The saved line shows the clamped Min of 127 next to the untouched default Max of 127.
    const auto file = juce::File(f.processor->dataFolderPath).getChildFile("check.xml");
    f.processor->saveMidiMap(file.getFullPathName());
    EXPECT_TRUE(file.loadFileAsString().contains("ID=\"rev_lev\" CC=\"20\" Channel=\"3\" Min=\"127\" Max=\"127\""));
}

TEST(MidiTable, ClickingACellSelectsItsRow)
{
    EditorFixture f;
    auto& page = openSettings(f);
    auto* c = cell(page, MidiTable::channelColumn, 3);
    ASSERT_NE(c, nullptr);
    // A press on a cell selects its row, just as a press on the table row would.
    c->mouseDown(mouseEvent(*c, { 5.0f, 5.0f }));
    EXPECT_EQ(page.getMidiTable().getTable().getLastRowSelected(), 3);
}

TEST(MidiTable, AnEmptyEditEndedByReturnOrFocusLossStoresNothingAndShowsTheValueAgain)
{
    EditorFixture f;
    // The check on keyboard focus below needs a real desktop window.
    ZV_REQUIRE_DESKTOP(f); // the cell's editor holds the keyboard focus, as a user's does
    auto& page = openSettings(f);
    const struct { int row; int column; const char* shown; } cells[] = {
        { 0, MidiTable::ccColumn, "Off" },        // Brass Filter Attack: no controller
        { 64, MidiTable::channelColumn, "OMNI" }, // Reverb Level: any channel
        { 64, MidiTable::ccColumn, "91" },
    };
    // Three cells, two ways to end the edit and two ways to empty the editor give twelve edits,
    // each starting from the default map.
    for (const auto& c : cells)
        for (const bool byReturn : { true, false })
            for (const bool deleted : { true, false }) // the text deleted, or a refused character typed over it
            {
                SCOPED_TRACE(juce::String(c.shown) + (byReturn ? ", Return" : ", focus lost")
                             + (deleted ? ", Backspace" : ", 'x' typed"));
                auto* edited = cell(page, c.column, c.row);
                ASSERT_NE(edited, nullptr);
                edited->mouseDown(mouseEvent(*edited, { 5.0f, 5.0f })); // the row stays selected throughout
                edited->showEditor();
                auto* editor = edited->getCurrentTextEditor();
                ASSERT_NE(editor, nullptr);
                ASSERT_TRUE(editor->hasKeyboardFocus(false));
                editor->selectAll();
                // Typing over the selection removes the selected text even though the 'x' itself
                // is refused. So both routes leave the editor empty.
                editor->keyPressed(deleted ? juce::KeyPress(juce::KeyPress::backspaceKey) : juce::KeyPress('x', 0, 'x'));
                EXPECT_TRUE(editor->isEmpty());
                if (byReturn)
                {
                    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                }
                else
                {
                    f.editor->getPeer()->handleFocusLoss(); // the user clicks another window
                }
                // Both Return and focus loss arrive as posted messages, so the edit ends only
                // after the queue is drained.
                drainMessages(); // the text editor posts its Return and its focus loss
                // Focus is given back so that the next edit's editor can take the keyboard again.
                f.editor->getPeer()->handleFocusGain();

                EXPECT_EQ(cell(page, c.column, c.row)->getCurrentTextEditor(), nullptr) << "the edit has ended";
                EXPECT_EQ(cell(page, c.column, c.row)->getText(), c.shown);
                EXPECT_EQ(page.getMidiTable().getTable().getLastRowSelected(), c.row);
                // An empty edit stores nothing. The entry keeps its default and is not marked as
                // edited, so a later save has nothing of it to write.
                EXPECT_EQ(f.processor->midiMap.get(c.row), MidiMap::defaultFor(c.row));
                EXPECT_FALSE(f.processor->midiMap.isEdited(c.row)) << "nothing stored, so nothing to save";
            }
}

TEST(SettingsPanel, ResetAndRestoreAskFirstAndChangeOneEntryOrAll)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto& page = openSettings(f);
    auto& map = f.processor->midiMap;
    // An unassigned entry means no controller, any channel, and the full 0 to 127 range.
    const MidiCcMapping unassigned { -1, 0, 0, 127 };

    // No selection: an error box, nothing changes.
    page.resetSelectedMapping();
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->getName(), "Error");
    EXPECT_EQ(alertMessage(*currentAlert()), "Please select a parameter from the list.");
    EXPECT_TRUE(answerAlert("OK"));
    EXPECT_EQ(map.get(16).cc, 1);

    page.getMidiTable().getTable().selectRow(16);
    page.resetSelectedMapping();
    EXPECT_EQ(currentAlert()->getName(), "Reset parameter Modulation Depth?");
    // Answering NO leaves the entry as it was. The reset is asked again below and answered YES.
    EXPECT_TRUE(answerAlert("NO"));
    EXPECT_EQ(map.get(16).cc, 1);
    page.resetSelectedMapping();
    EXPECT_TRUE(answerAlert("YES"));
    EXPECT_EQ(map.get(16), unassigned);
    EXPECT_EQ(page.getMidiTable().getText(MidiTable::ccColumn, 16), "Off");
    EXPECT_EQ(page.getMidiTable().getText(MidiTable::channelColumn, 16), "OMNI");

    page.getMidiTable().getTable().selectRow(16);
    page.restoreSelectedMapping();
    EXPECT_EQ(currentAlert()->getName(), "Restore default setting?");
    EXPECT_TRUE(answerAlert("YES"));
    EXPECT_EQ(map.get(16).cc, 1);

    // Reset All needs no selection and, once confirmed, clears every entry.
    page.resetAllMappings();
    EXPECT_EQ(currentAlert()->getName(), "Reset whole map?");
    EXPECT_TRUE(answerAlert("YES"));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(map.get(i), unassigned) << i;

    // A non-default entry is set first, to show that restoring all defaults overwrites it.
    map.set(5, { 33, 2, 10, 20 });
    page.restoreAllMappings();
    EXPECT_EQ(currentAlert()->getName(), "Restore all settings?");
    EXPECT_TRUE(answerAlert("YES"));
    int assigned = 0;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto m = map.get(i);
        EXPECT_EQ(m, MidiMap::defaultFor(i)) << i;
        assigned += m.cc >= 0 ? 1 : 0;
    }
    // Only three parameters have a controller by default. Row 16 (controller 1) and row 64
    // (controller 91) are two of them.
    EXPECT_EQ(assigned, 3);
}

TEST(SettingsPanel, MapExportAndImportRoundTripThroughARealFile)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto& page = openSettings(f);
    const auto folder = juce::File(f.processor->dataFolderPath);
    const auto file = folder.getChildFile("My Map"); // no extension is added
    file.deleteFile();

    f.processor->midiMap.set(2, { 44, 6, 5, 100 });
    {
        // ScopedFileChoice answers the file chooser with the given file and records how it was
        // asked: for saving or not, and which file it proposed.
        ScopedFileChoice choice(file);
        page.exportMidiMap();
        EXPECT_TRUE(choice.lastForSaving);
        EXPECT_EQ(choice.lastProposed.getFileName(), "MidiMap.xml");
    }
    ASSERT_TRUE(file.existsAsFile());
    // A new file is written without any question or alert.
    EXPECT_EQ(currentAlert(), nullptr);

    // The defaults are set first, so the import has to bring entry 2 back from the file.
    f.processor->midiMap.setDefaults();
    {
        ScopedFileChoice choice(file);
        page.importMidiMap();
        EXPECT_FALSE(choice.lastForSaving);
    }
    EXPECT_EQ(f.processor->midiMap.get(2), (MidiCcMapping { 44, 6, 5, 100 }));
    EXPECT_EQ(page.getMidiTable().getText(MidiTable::ccColumn, 2), "44");
    EXPECT_EQ(currentAlert(), nullptr);

    // Exporting over an existing file asks first; "NO" keeps the file as it was.
    f.processor->midiMap.setDefaults();
    const auto before = file.loadFileAsString();
    {
        ScopedFileChoice choice(file);
        page.exportMidiMap();
    }
    // The file exists now, so the export asks before overwriting it.
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_TRUE(answerAlert("NO"));
    EXPECT_EQ(file.loadFileAsString(), before);
    {
        ScopedFileChoice choice(file);
        page.exportMidiMap();
    }
    EXPECT_TRUE(answerAlert("YES"));
    EXPECT_NE(file.loadFileAsString(), before);
}

TEST(SettingsPanel, AMapExportThatCannotBeWrittenSaysSo)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto& page = openSettings(f);
    auto& dialog = f.window().getMessageDialog();
    const auto folder = juce::File(f.processor->dataFolderPath);
    // A plain file named "blocker" means "blocker/MidiMap.xml" can never be created, so the write
    // fails.
    folder.getChildFile("blocker").replaceWithText("a file where a folder should be");
    const auto unwritable = folder.getChildFile("blocker/MidiMap.xml");
    const juce::String message = "The MIDI map could not be written to\n" + unwritable.getFullPathName()
                                 + "\n\nThe map was not saved.";

    // From the settings page and from a control's context menu alike.
    const std::function<void()> exports[] = {
        [&] { page.exportMidiMap(); },
        [&] { f.window().getContextMenu()->handleMenuResult(16, CContextMenu::saveMapItem); },
    };
    // Both routes have to end in the same dialog with the same message.
    for (const auto& exportMap : exports)
    {
        {
            ScopedFileChoice choice(unwritable);
            exportMap();
        }
        EXPECT_FALSE(unwritable.exists());
        ASSERT_TRUE(dialog.isCurrentlyModal(false));
        EXPECT_EQ(dialog.getTitleLabel().getText(), "MIDI map not written!");
        EXPECT_EQ(dialog.getMessageLabel().getText(), message);
        EXPECT_EQ(dialog.getPrimaryButton().getButtonText(), "OK");
        EXPECT_FALSE(dialog.getSecondaryButton().isVisible());
        // Pressing OK closes the dialog, so the next route starts with no modal dialog open.
        dialog.buttonClicked(&dialog.getPrimaryButton());
        EXPECT_FALSE(dialog.isCurrentlyModal(false));
    }

    // A written export says nothing.
    const auto written = folder.getChildFile("written-map.xml");
    {
        ScopedFileChoice choice(written);
        page.exportMidiMap();
    }
    EXPECT_TRUE(written.existsAsFile());
    // After a successful export the dialog stays closed.
    EXPECT_FALSE(dialog.isCurrentlyModal(false));
}

TEST(SettingsPanel, ImportOfAnInvalidFileWarnsAndACancelDoesNothing)
{
    ZV_REQUIRE_DISPLAY();
    EditorFixture f;
    auto& page = openSettings(f);
    const auto bad = juce::File(f.processor->dataFolderPath).getChildFile("bad.xml");
    // The file is well-formed XML but holds no map, so the import refuses it and the map keeps its
    // defaults.
    bad.replaceWithText("<PRESET/>");
    {
        ScopedFileChoice choice(bad);
        page.importMidiMap();
    }
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->getName(), "MIDI Map");
    EXPECT_EQ(alertMessage(*currentAlert()), "This file does not contain a valid MIDI map");
    EXPECT_TRUE(answerAlert("Ouch..."));
    EXPECT_EQ(f.processor->midiMap.get(16).cc, 1);

    {
        // An empty file stands for a cancelled chooser. The chooser is asked exactly once, and no
        // alert follows.
        ScopedFileChoice cancel { juce::File() };
        page.importMidiMap();
        EXPECT_EQ(cancel.calls, 1);
    }
    EXPECT_EQ(currentAlert(), nullptr);
}

TEST(SettingsPanel, ClosesOnTheMarginOrPlainEscape)
{
    EditorFixture f;
    auto& page = openSettings(f);
    EXPECT_TRUE(page.isVisible());
    // Clicks on the page's own area keep it open. Only the margin outside it, as in the next
    // click, closes it.
    click(page, { 200.0f, 500.0f }); // inside, on the black background
    EXPECT_TRUE(page.isVisible());
    click(page, { 1300.0f, 650.0f });
    EXPECT_FALSE(page.isVisible());

    page.setVisible(true);
    // Escape with Shift held is ignored, and only a plain Escape hides the page.
    page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &page);
    EXPECT_TRUE(page.isVisible());
    page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &page);
    EXPECT_FALSE(page.isVisible());
}
