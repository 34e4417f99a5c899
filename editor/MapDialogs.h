#pragma once
// The questions, warnings and file choosers of the MIDI controller map (the
// settings page and the parameter context menu), all asynchronous: JUCE keeps
// modal loops off in plug-ins. Questions are juce::AlertWindow boxes with the
// buttons "YES" and "NO". A callback never runs when `owner` is gone by the
// time the answer arrives. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MapDialogs
{
public:
    MapDialogs();
    ~MapDialogs(); // closes an open file browser; its callback is then never called

    /** Question box (question icon, "YES", "NO"); onYes runs on "YES" while owner exists. */
    static void askYesNo(juce::Component* owner, const juce::String& title, const juce::String& message,
                         std::function<void()> onYes);

    /** Warning box with one button; nothing follows it. */
    static void showWarning(juce::Component* owner, const juce::String& title, const juce::String& message,
                            const juce::String& buttonText);

    /** "Open file..." in the current working directory, pattern "*", JUCE's own
        browser. onChosen gets the file; nothing happens when cancelled. */
    void chooseFileToOpen(juce::Component* owner, std::function<void(const juce::File&)> onChosen);

    /** "Save as..." proposing "MidiMap.xml" in the current working directory,
        pattern "*", JUCE's own browser. A file that exists is replaced only after
        the user answers "YES" to a question. No extension is appended. */
    void chooseFileToSave(juce::Component* owner, std::function<void(const juce::File&)> onChosen);

    /** Tests replace the file browser: called with true for saving and the
        proposed file; returns the chosen file, or a default File to cancel. */
    static std::function<juce::File(bool forSaving, const juce::File& proposed)> chooserForTesting;

private:
    void launch(bool forSaving, juce::Component* owner, std::function<void(const juce::File&)> onChosen);

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE(MapDialogs)
};
