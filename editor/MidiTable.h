#pragma once
// The MIDI map table of the settings page: one row per parameter, in parameter
// order, with the parameter's name, channel ("OMNI" = any), controller ("Off" =
// none) and value range. Channel, controller and range are edited in place with
// a double-click; a committed edit is clamped to its column's range, stored in
// the row and reported through onEntryChanged. The table knows nothing of the
// processor: its owner fills the rows and writes the reported rows back.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiTable : public juce::Component, public juce::TableListBoxModel
{
public:
    /** One row, copied by value into onEntryChanged. */
    struct MidiMapEntry
    {
        juce::String name;
        int channel = 0; // 0 = any channel ("OMNI"), 1..16
        int cc = -1;     // controller 0..127, -1 = none ("Off")
        int min = 0;     // controller value giving the parameter's minimum, 0..127
        int max = 127;   // controller value giving its maximum, 0..127
    };

    /** The in-place editor of the channel, controller and range columns. */
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent(MidiTable& owner);
        ~EditableTextCustomComponent() override;

        /** Selects the cell's row; a double-click then opens the editor. */
        void mouseDown(const juce::MouseEvent& event) override;
        void textWasEdited() override;
        void editorShown(juce::TextEditor* editor) override;
        void editorAboutToBeHidden(juce::TextEditor* editor) override;

        MidiTable& owner;
        int row = 0;
        int columnId = 0;

    private:
        // What the editor held when it closed. On Return, focus loss and a
        // click outside, the label takes the editor's text before it hides the
        // editor and reports the edit after, by when an empty edit has been
        // shown as the value again; the edit is what was typed.
        juce::String typedText;
    };

    enum ColumnId { nameColumn = 1, channelColumn, ccColumn, minColumn, maxColumn };

    MidiTable();
    ~MidiTable() override;

    /** Replaces every row and updates the list. */
    void setRows(const juce::Array<MidiMapEntry>& entries);
    const juce::OwnedArray<MidiMapEntry>& getRows() const noexcept { return rows; }

    /** The text a cell shows; empty for a row or column that does not exist. */
    juce::String getText(int columnId, int rowNumber) const;

    /** Parses a typed cell value: an optional leading minus sign, then the digits
        up to the first other character (none gives 0); clamped to the column's range. */
    static int parseCellValue(const juce::String& text, int columnId);

    /** Stores a typed value in a row's field and reports the row; an empty
        text stores nothing and reports nothing. */
    void commitEdit(int rowNumber, int columnId, const juce::String& text);

    /** A committed cell edit: the row number (= parameter index) and a copy of the row. */
    std::function<void(int row, MidiMapEntry entry)> onEntryChanged;

    juce::TableListBox& getTable() noexcept { return table; }

    void resized() override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;

private:
    juce::TableListBox table;
    juce::Font font { 14.0f };
    int numRows = 0;
    juce::OwnedArray<MidiMapEntry> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiTable)
};
