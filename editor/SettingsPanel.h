#pragma once
// The settings page, "GLOBAL SETTINGS & MIDI MAP": an overlay over the whole
// editor with the five global settings at the left and the MIDI controller map
// at the right (the MidiTable and six map buttons). It never calls the
// processor: it reads the settings array and edits the map through pointers and
// reports setting changes and map files through callbacks. A click outside the
// inner area, or Escape, fades it out. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

#include "MapDialogs.h"
#include "MidiTable.h"
#include "QuvRockerSwitch.h"
#include "SquareButton.h"

class MidiMap;

class SettingsPanel : public juce::Component, public juce::KeyListener
{
public:
    /** globalSettings: the processor's five settings, read once here. */
    explicit SettingsPanel(const std::atomic<int>* globalSettings);
    ~SettingsPanel() override;

    /** The processor's map (68 entries, parameter order); null until set. */
    MidiMap* midiMap = nullptr;

    std::function<void(int index, int value)> onSettingChanged;
    /** Loads a map file; false for a missing or invalid file. */
    std::function<bool(juce::String path)> onImportMap;
    std::function<void(juce::String path)> onExportMap;

    /** Rebuilds the table's 68 rows from midiMap. */
    void refreshMidiTable();

    // The six map buttons' actions. Questions and file choosers are asynchronous.
    void importMidiMap();
    void exportMidiMap();
    void resetSelectedMapping();
    void resetAllMappings();
    void restoreSelectedMapping();
    void restoreAllMappings();

    void paint(juce::Graphics& g) override;
    /** A press outside the inner area closes the page. */
    void mouseDown(const juce::MouseEvent& event) override;
    /** Escape without Shift, Ctrl or Alt closes the page. Never consumes the key. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    /** Fades out over 200 ms when showing, and hides. */
    void close();

    MidiTable& getMidiTable() noexcept { return midiTable; }
    /** The setting control whose component ID is the setting id, e.g. "glb_wsz". */
    juce::Component* findSettingControl(const juce::String& id) const;
    juce::Label* getSettingLabel(int index) const { return settingLabels[index]; }
    SquareButton* getMapButton(int k) const; // 0 Import .. 5 All to Default

    const juce::Rectangle<int> innerArea { 80, 100, 1180, 500 };

private:
    void buildSettingControls();
    void entryChangedCallback(int row, const MidiTable::MidiMapEntry& entry);
    /** The table's selected row, or -1 after telling the user to select one. */
    int selectedRowOrComplain();
    // Asks "YES"/"NO"; on "YES" sets the map entry of `row` (all with -1) to
    // its default controller or to none.
    void askThenSetMappings(const juce::String& title, const juce::String& message, int row, bool toDefaults);
    void setEntry(int index, int cc);

    const std::atomic<int>* globalSettings;
    juce::LookAndFeel_V4 settingsLookAndFeel;
    juce::OwnedArray<juce::Label> settingLabels;
    juce::OwnedArray<QuvRockerSwitch> settingSwitches;
    juce::OwnedArray<juce::ComboBox> settingComboBoxes;
    MidiTable midiTable;
    SquareButton importButton { "Import Map", 1 };
    SquareButton exportButton { "Export Map", 1 };
    SquareButton resetSelectedButton { "Reset Selected", 1 };
    SquareButton resetAllButton { "Reset All", 1 };
    SquareButton selectedToDefaultButton { "Selected to Default", 1 };
    SquareButton allToDefaultButton { "All to Default", 1 };
    MapDialogs dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPanel)
};
