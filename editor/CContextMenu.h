#pragma once
// The parameter context menu: a right click on any parameter control (front
// panel and edit page, which register this component as their controls' mouse
// listener) opens a menu with the parameter's help text, MIDI learn, its
// controller assignment (controller, channel, range), unassign and default for
// this parameter or the whole map, and map load and save. The component itself
// is never shown; it owns the learn window of the last learn.
//
// The map and the learn target are the processor's; the audio thread reads the
// map and, while the target is set, writes the captured controller into it
// (core/CONCURRENCY.md). Here they are written whole-entry through MidiMap::set
// and the atomic target. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "HelpMenuEntry.h"
#include "MapDialogs.h"
#include "MidiCcMapping.h"
#include "MidiLearnWindow.h"
#include "SliderMenuEntry.h"

class ZorvanVeltraneAudioProcessor;

class CContextMenu : public juce::Component
{
public:
    explicit CContextMenu(ZorvanVeltraneAudioProcessor& processor);
    ~CContextMenu() override;

    /** A right-button release on a control whose component ID is a parameter id opens its menu. */
    void mouseUp(const juce::MouseEvent& event) override;

    /** Builds the menu of parameter p and shows it at the mouse; the chosen item
        is carried out when the menu closes (handleMenuResult). */
    void showParameterMenu(int p);

    /** The menu of parameter p; replaces the help item and the four value fields. */
    juce::PopupMenu buildParameterMenu(int p);

    /** Carries out menu result `result` for parameter p: 0 (closed without a
        choice) stores the four value fields; 1 starts MIDI learn; 1001..1004 ask,
        then unassign or restore; 1005 and 1006 load and save a map file. */
    void handleMenuResult(int p, int result);

    enum ItemId
    {
        helpItem = -1, startLearnItem = 1, ccItem = 200, channelItem = 400, minItem = 600, maxItem = 800,
        unassignItem = 1001, defaultItem = 1002, unassignAllItem = 1003, allDefaultItem = 1004,
        loadMapItem = 1005, saveMapItem = 1006
    };

    /** Test seam: runs inside "Start MIDI Learn", between reading the mapping to
        restore and publishing the learn target. */
    std::function<void()> betweenLearnStepsForTesting;

    /** A map file chosen in "Save MIDI Map to file" could not be written (full path). */
    std::function<void(const juce::String& path)> onMapNotWritten;

    MidiLearnWindow* getLearnWindow() const noexcept { return learnWindow.get(); }
    SliderMenuEntry* getCcEntry() const noexcept { return ccEntry.get(); }
    SliderMenuEntry* getChannelEntry() const noexcept { return channelEntry.get(); }
    SliderMenuEntry* getMinEntry() const noexcept { return minEntry.get(); }
    SliderMenuEntry* getMaxEntry() const noexcept { return maxEntry.get(); }
    HelpMenuEntry* getHelpEntry() const noexcept { return helpEntry.get(); }

private:
    void startLearn(int p);
    void learnDoneCallback();
    void learnAbortedCallback();
    void loadMidiMapFromFile();
    void saveMidiMapToFile();
    /** Asks, and on "YES" sets entries first..last to {cc from ccFor(i), 0, 0, 127}. */
    void askAndAssign(const juce::String& title, const juce::String& message, int first, int last, bool defaults);

    ZorvanVeltraneAudioProcessor& processor;
    int menuSerial = 0; // counts the menus built: a late close of an older menu must not store a newer one's fields
    MidiCcMapping savedMapping { 0, 0, 0, 0 }; // the learn target's mapping when the learn started
    bool savedEdited = false;                   // and whether it was a change not saved yet
    juce::LookAndFeel_V4 menuLookAndFeel;
    std::unique_ptr<MidiLearnWindow> learnWindow;
    std::unique_ptr<SliderMenuEntry> ccEntry, channelEntry, minEntry, maxEntry;
    std::unique_ptr<HelpMenuEntry> helpEntry;
    MapDialogs dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CContextMenu)
};
