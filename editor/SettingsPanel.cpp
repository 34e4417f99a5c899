/*
 * Builds the global settings page: a column of labelled rocker switches and combo boxes for the
 * global settings, the MIDI map table and six map buttons, all inside the frame drawn by
 * paintPanelFrame. Control changes go out through onSettingChanged as a setting index and a value.
 * Table edits and the reset and restore buttons write to midiMap one whole mapping at a time, and
 * refreshMidiTable then copies the map back into the table. Import and export go through
 * onImportMap and onExportMap after a file chooser, and resets and restores first ask a yes/no
 * question. A click outside the inner area, or Escape, closes the panel.
 */
#include "SettingsPanel.h"

#include "EditPanel.h"
#include "MidiCcMapping.h"
#include "PanelFrame.h"
#include "ParameterTable.h"
#include "WindowSizeOptions.h"

// The settings array is read only while the controls are built, indexed by setting number.
SettingsPanel::SettingsPanel(const std::atomic<int>* settings) : globalSettings(settings)
{
    setSize(1340, 700);
    // The panel listens to its own key presses so that keyPressed can close it on Escape.
    addKeyListener(this);
    setWantsKeyboardFocus(true);

    // These colours reach only the combo boxes given settingsLookAndFeel, and their pop-up menus.
    settingsLookAndFeel.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xf0202020));
    settingsLookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xf0202020));
    settingsLookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xf0606060));

    buildSettingControls();

    midiTable.setBounds(innerArea.getX() + 300, innerArea.getY() + 35, innerArea.getWidth() - 305, innerArea.getHeight() - 70);
    // Each committed table edit is written back into midiMap.
    midiTable.onEntryChanged = [this](int row, MidiTable::MidiMapEntry entry) { entryChangedCallback(row, entry); };
    addAndMakeVisible(midiTable);

    SquareButton* buttons[] = { &importButton, &exportButton, &resetSelectedButton,
                                &resetAllButton, &selectedToDefaultButton, &allToDefaultButton };
    for (int k = 0; k < 6; ++k)
    {
        // Button k sits 130 px right of button k-1 and is 120 px wide, leaving a 10 px gap: button
        // 2 starts at innerArea x + 565, 35 px above the inner area's bottom.
        buttons[k]->setBounds(innerArea.getX() + 305 + 130 * k, innerArea.getBottom() - 35, 120, 25);
        addAndMakeVisible(*buttons[k]);
    }
    importButton.onClick = [this] { importMidiMap(); };
    exportButton.onClick = [this] { exportMidiMap(); };
    resetSelectedButton.onClick = [this] { resetSelectedMapping(); };
    resetAllButton.onClick = [this] { resetAllMappings(); };
    selectedToDefaultButton.onClick = [this] { restoreSelectedMapping(); };
    allToDefaultButton.onClick = [this] { restoreAllMappings(); };
}

SettingsPanel::~SettingsPanel()
{
    removeKeyListener(this);
    // Detaches settingsLookAndFeel from the combo boxes before the panel's members are destroyed.
    for (auto* combo : settingComboBoxes)
        combo->setLookAndFeel(nullptr);
}

void SettingsPanel::buildSettingControls()
{
    // Controls flow down in rows 35 px apart; once y passes 35 px above the inner area's bottom,
    // the next control starts at the top again, 90 px further right.
    int x = innerArea.getX() + 10, y = innerArea.getY() + 40;
    for (int i = 0; i < numGlobalSettings; ++i)
    {
        const auto& row = globalSettingTable[i];
        const int value = globalSettings[i].load();

        auto* label = settingLabels.add(new juce::Label(juce::String("lbl") + row.id, row.name));
        label->setEditable(false);
        label->setBounds(x, y, 160, 25);
        addAndMakeVisible(label);

        // A setting whose largest value is 1 gets an ON/OFF switch; any other setting gets a combo
        // box whose item ids are the values plus one.
        if (row.maxValue == 1)
        {
            auto* rocker = settingSwitches.add(new QuvRockerSwitch(row.id));
            rocker->setComponentID(row.id);
            rocker->offText = "OFF";
            rocker->onText = "ON";
            rocker->setToggleState(value > 0, juce::dontSendNotification);
            rocker->setBounds(x + 160, y, 80, 25);
            rocker->setTooltip(row.help);
            // Also called for hover and press changes: the unchanged value is re-applied.
            rocker->onStateChange = [this, i, rocker] {
                if (onSettingChanged)
                    onSettingChanged(i, rocker->getToggleState() ? 1 : 0);
            };
            addAndMakeVisible(rocker);
        }
        else
        {
            auto* combo = settingComboBoxes.add(new juce::ComboBox(row.id));
            combo->setComponentID(row.id);
            combo->setEditableText(false);
            combo->setLookAndFeel(&settingsLookAndFeel);
            combo->setBounds(x + 160, y, 80, 25);
            combo->setTooltip(row.help);
            if (i == settingWindowSize)
            {
                for (int k = 0; k < numWindowSizeOptions; ++k)
                    combo->addItem(windowSizeOptions[k].name, k + 1);
            }
            else if (i == settingMidiChannel)
            {
                // Id 1 is OMNI, value 0; channel n has id n + 1, so channel 10 is id 11 and is
                // stored as 10.
                combo->addItem("OMNI", 1);
                for (int channel = 1; channel <= 16; ++channel)
                    combo->addItem(juce::String(channel), channel + 1);
            }
            // A stored value with no item (a hand-edited file) leaves no selection.
            combo->setSelectedId(value + 1, juce::dontSendNotification);
            combo->onChange = [this, i, combo] {
                if (onSettingChanged)
                    onSettingChanged(i, combo->getSelectedId() - 1);
            };
            addAndMakeVisible(combo);
        }

        y += 35;
        if (y > innerArea.getBottom() - 35)
        {
            y = innerArea.getY() + 40;
            x += 90;
        }
    }
}

// Searches only the panel's direct children by component ID and returns the first match; each
// setting control carries its setting's id.
juce::Component* SettingsPanel::findSettingControl(const juce::String& id) const
{
    for (auto* child : getChildren())
        if (child->getComponentID() == id)
            return child;
    return nullptr;
}

SquareButton* SettingsPanel::getMapButton(int k) const
{
    const SquareButton* buttons[] = { &importButton, &exportButton, &resetSelectedButton,
                                      &resetAllButton, &selectedToDefaultButton, &allToDefaultButton };
    // k runs from 0 to 5 in the order above, and any other k gives null; the cast only removes the
    // const that the const method added.
    return k >= 0 && k < 6 ? const_cast<SquareButton*>(buttons[k]) : nullptr;
}

//==============================================================================
void SettingsPanel::refreshMidiTable()
{
    // With no map attached yet, the table keeps its rows.
    if (midiMap == nullptr)
        return;
    juce::Array<MidiTable::MidiMapEntry> entries;
    for (int i = 0; i < numParameters; ++i)
    {
        // Row i is parameter i, the same index entryChangedCallback writes back to.
        const auto m = midiMap->get(i);
        MidiTable::MidiMapEntry e;
        e.name = parameterTable[i].name;
        e.channel = m.channel;
        e.cc = m.cc;
        e.min = m.minValue;
        e.max = m.maxValue;
        entries.add(e);
    }
    midiTable.setRows(entries);
}

void SettingsPanel::entryChangedCallback(int row, const MidiTable::MidiMapEntry& entry)
{
    // Ignores a report when no map is attached or when the row has no parameter.
    if (midiMap == nullptr || row < 0 || row >= numParameters)
        return;
    MidiCcMapping m;
    m.cc = entry.cc;
    m.channel = entry.channel;
    m.minValue = entry.min;
    m.maxValue = entry.max;
    midiMap->set(row, m); // whole entry at once: the audio thread never sees half of it
}

void SettingsPanel::setEntry(int index, int cc)
{
    // Callers must have checked midiMap; every field but cc goes back to its default.
    MidiCcMapping m; // channel 0, range 0..127
    m.cc = cc;
    midiMap->set(index, m);
}

int SettingsPanel::selectedRowOrComplain()
{
    // Takes the last selected row, which is -1 when none is selected, and warns the user in that
    // case or when the row is out of range.
    const int row = midiTable.getTable().getLastRowSelected();
    if (row < 0 || row >= numParameters)
    {
        MapDialogs::showWarning(this, "Error", "Please select a parameter from the list.", "OK");
        return -1;
    }
    return row;
}

void SettingsPanel::importMidiMap()
{
    if (!onImportMap)
        return;
    juce::Component::SafePointer<SettingsPanel> self(this);
    // The chooser answers later; the safe pointer drops the answer if the panel has gone.
    dialogs.chooseFileToOpen(this, [self](const juce::File& file) {
        if (self == nullptr || !self->onImportMap)
            return;
        if (!self->onImportMap(file.getFullPathName()))
            MapDialogs::showWarning(self.getComponent(), "MIDI Map", "This file does not contain a valid MIDI map", "Ouch...");
        // The table is refreshed after a failure too, so it shows whatever map the import left.
        self->refreshMidiTable();
    });
}

void SettingsPanel::exportMidiMap()
{
    if (!onExportMap)
        return;
    juce::Component::SafePointer<SettingsPanel> self(this);
    dialogs.chooseFileToSave(this, [self](const juce::File& file) {
        if (self != nullptr && self->onExportMap)
            self->onExportMap(file.getFullPathName());
    });
}

void SettingsPanel::resetSelectedMapping()
{
    if (midiMap == nullptr)
        return;
    const int row = selectedRowOrComplain();
    if (row < 0)
        return;
    // A row index resets that parameter only; -1 resets all of them.
    askThenSetMappings(juce::String("Reset parameter ") + parameterTable[row].name + "?",
                       "Are you sure you want to reset this parameter?", row, false);
}

void SettingsPanel::resetAllMappings()
{
    if (midiMap == nullptr)
        return;
    askThenSetMappings("Reset whole map?", "Are you sure you want to reset all parameters?", -1, false);
}

void SettingsPanel::restoreSelectedMapping()
{
    if (midiMap == nullptr)
        return;
    const int row = selectedRowOrComplain();
    if (row < 0)
        return;
    askThenSetMappings("Restore default setting?",
                       "Are you sure you want to restore the selected parameter to its default values?", row, true);
}

void SettingsPanel::restoreAllMappings()
{
    if (midiMap == nullptr)
        return;
    askThenSetMappings("Restore all settings?", "Are you sure you want to reload the default Midi map?", -1, true);
}

void SettingsPanel::askThenSetMappings(const juce::String& title, const juce::String& message, int row,
                                       bool toDefaults)
{
    // askYesNo answers only while its owner, this panel, exists.
    MapDialogs::askYesNo(this, title, message, [this, row, toDefaults] {
        // Row -1 covers every parameter; row 5 covers parameter 5 only, with first 5 and end 6.
        const int first = row < 0 ? 0 : row;
        const int end = row < 0 ? numParameters : row + 1;
        for (int i = first; i < end; ++i)
            setEntry(i, toDefaults ? parameterTable[i].defaultCc : -1);
        refreshMidiTable();
    });
}

//==============================================================================
void SettingsPanel::paint(juce::Graphics& g) { paintPanelFrame(g, innerArea, "GLOBAL SETTINGS & MIDI MAP"); }

void SettingsPanel::close()
{
    // Fades only while the panel is on screen; it is hidden in both cases.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, EditPanel::fadeMs);
    setVisible(false);
}

void SettingsPanel::mouseDown(const juce::MouseEvent& event)
{
    // The truncated position is tested against the inner area in panel coordinates, so a click on
    // the dimmed margin closes the panel.
    if (!innerArea.contains((int) event.position.x, (int) event.position.y))
        close();
}

bool SettingsPanel::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Returns false in every case, so the key is not consumed here.
    if (isPlainEscape(key))
        close();
    return false;
}
