#pragma once
// The program list: an overlay over the whole editor showing the 128 programs
// of the bank in a grid of 8 columns and 16 rows. A click on an entry selects
// that program and closes the list; dragging one entry onto another asks
// whether to swap the two; program files dropped on an entry are, after a
// question, imported into consecutive slots from there (wrapping from 127 to 0).
// It closes after a selection, on a click outside the entries and on Escape.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZorvanVeltraneAudioProcessor;
class InnerDialog;

class ProgramList : public juce::Component, public juce::KeyListener, public juce::FileDragAndDropTarget
{
public:
    /** Names are read from the processor's bank at each rebuild; questions and
        the import error go through the shared dialog. */
    ProgramList(ZorvanVeltraneAudioProcessor* processor, InnerDialog* dialog);
    ~ProgramList() override;

    std::function<void(int slot)> onSelect;
    std::function<void(int a, int b)> onSwap;
    std::function<bool(const juce::StringArray& files, int firstSlot)> onImport;

    /** Recreates the 128 entries from the bank; forgets a pending drag or drop. */
    void rebuildEntries();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void swapConfirmedCallback(int result);
    void importConfirmedCallback(int result, const juce::StringArray& files);

    /** The highlighted entry: the current program after each opening. */
    int selectedProgram = 0;

    static constexpr int fadeMs = 150;
    static constexpr juce::uint32 selectedColour = 0xffaa1010;
    static constexpr juce::uint32 evenRowColour = 0xff353540; // rows 0, 2, ...
    static constexpr juce::uint32 oddRowColour = 0xff202030;

    juce::Label* getEntry(int slot) const { return entries[slot]; }
    int getNumEntries() const noexcept { return entries.size(); }
    int getDragSource() const noexcept { return dragSource; }
    int getDropTarget() const noexcept { return dropTarget; }

private:
    /** Number of an entry label ("Entry_<n>"), or -1 for anything else. */
    static int entryNumber(const juce::Component* component);
    /** First entry, other than `except`, containing the point (list coordinates); -1 none. */
    int entryAt(juce::Point<int> point, int except) const;
    void fadeOut();

    ZorvanVeltraneAudioProcessor* processor;
    InnerDialog* dialog;
    juce::OwnedArray<juce::Label> entries;
    juce::Rectangle<int> gridArea { 20, 30, 1304, 640 };
    int cellWidth = 158;
    int cellHeight = 34;
    juce::ComponentDragger dragger;
    int dragSource = -1;
    int dropTarget = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgramList)
};
