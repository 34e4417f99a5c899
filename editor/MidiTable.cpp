/*
 * Shows the MIDI map as a five-column TableListBox model and keeps its own copies of the entries
 * in `rows`. The name column is only painted. Each other column gets an
 * EditableTextCustomComponent label. A double-click opens a restricted editor on it, and the typed
 * text goes to commitEdit. commitEdit clamps the value to the column's range, stores it and
 * reports the row through onEntryChanged. setRows also installs the model, so the table shows
 * nothing before its first call.
 */
#include "MidiTable.h"

namespace
{
struct ColumnRange { int low, high; };

// Clamp range per column: channel 0..16 with 0 shown as "OMNI", cc -1..127 with -1 shown as "Off",
// min and max 0..127.
ColumnRange rangeOf(int columnId) noexcept
{
    switch (columnId)
    {
        case MidiTable::channelColumn: return { 0, 16 };
        case MidiTable::ccColumn: return { -1, 127 };
        default: return { 0, 127 }; // minimum and maximum controller values
    }
}
} // namespace

//==============================================================================
MidiTable::EditableTextCustomComponent::EditableTextCustomComponent(MidiTable& o) : owner(o)
{
    setEditable(false, true, false); // double-click opens the editor; losing focus commits
}

MidiTable::EditableTextCustomComponent::~EditableTextCustomComponent() = default;

void MidiTable::EditableTextCustomComponent::mouseDown(const juce::MouseEvent& event)
{
    // The label would take the click itself; passing it to the table keeps row selection with
    // Shift and Ctrl working.
    owner.table.selectRowsBasedOnModifierKeys(row, event.mods, false);
    juce::Label::mouseDown(event);
}

void MidiTable::EditableTextCustomComponent::textWasEdited()
{
    // typedText was read in editorAboutToBeHidden, which juce::Label calls before textWasEdited.
    owner.commitEdit(row, columnId, typedText);
}

void MidiTable::EditableTextCustomComponent::editorShown(juce::TextEditor* textEditor)
{
    // At most three characters of digits and minus, enough for "127" or "-1"; out-of-range values
    // are clamped later in parseCellValue.
    textEditor->setInputRestrictions(3, "-0123456789");
    textEditor->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    textEditor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    textEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xffffff00));
    textEditor->applyColourToAllText(juce::Colours::black);
}

void MidiTable::EditableTextCustomComponent::editorAboutToBeHidden(juce::TextEditor* textEditor)
{
    typedText = textEditor->getText();
    // An emptied editor puts the row's value back into the label, so the cell never stays blank.
    if (typedText.isEmpty())
        setText(owner.getText(columnId, row), juce::dontSendNotification);
}

//==============================================================================
MidiTable::MidiTable()
{
    table.setColour(juce::ListBox::outlineColourId, juce::Colour(0xff808080));
    table.setOutlineThickness(1);

    auto& header = table.getHeader();
    header.addColumn("Parameter Name", nameColumn, 200, 200);
    header.addColumn("Channel", channelColumn, 100, 50);
    header.addColumn("Control Change Number", ccColumn, 100, 50);
    header.addColumn("Min. Value", minColumn, 100, 50);
    header.addColumn("Max. Value", maxColumn, 100, 50);
    // Columns stretch so together they fill the table's width.
    header.setStretchToFitActive(true);

    auto* viewport = table.getViewport();
    viewport->setScrollBarsShown(true, false, true, false);
    viewport->setScrollBarThickness(10);
    addAndMakeVisible(table);
}

// The model is detached first so the table never calls back into a model being destroyed.
MidiTable::~MidiTable() { table.setModel(nullptr); }

void MidiTable::setRows(const juce::Array<MidiMapEntry>& entries)
{
    rows.clear();
    for (const auto& e : entries)
        rows.add(new MidiMapEntry(e));
    numRows = rows.size();
    if (table.getModel() != this)
        table.setModel(this);
    table.updateContent();
    table.repaint();
}

juce::String MidiTable::getText(int columnId, int rowNumber) const
{
    // OwnedArray's operator[] gives nullptr for an index out of range, which returns empty text.
    const auto* e = rows[rowNumber];
    if (e == nullptr)
        return {};
    switch (columnId)
    {
        case nameColumn: return e->name;
        case channelColumn: return e->channel == 0 ? juce::String("OMNI") : juce::String(e->channel);
        case ccColumn: return e->cc == -1 ? juce::String("Off") : juce::String(e->cc);
        case minColumn: return juce::String(e->min);
        case maxColumn: return juce::String(e->max);
        default: return {};
    }
}

// Reads an optional leading minus and then digits up to the first other character; no digits gives
// 0. For example "-5" in the channel column clamps to 0, "200" in the cc column to 127, and "-" to
// 0.
int MidiTable::parseCellValue(const juce::String& text, int columnId)
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    while (juce::CharacterFunctions::isDigit(*p) && value < 100000) // three characters at most reach here; the cap is a guard
        value = value * 10 + (*p++ - '0');
    if (negative)
        value = -value;
    const auto range = rangeOf(columnId);
    // value is int64_t, so value * 10 cannot overflow before the cap in the loop stops it.
    return (int) juce::jlimit<int64_t>(range.low, range.high, value);
}

void MidiTable::commitEdit(int rowNumber, int columnId, const juce::String& text)
{
    auto* e = rows[rowNumber];
    if (e == nullptr)
        return;
    // Every edit ends with the cell showing the row's value: the stored,
    // clamped one, or the unchanged one after an empty edit, which stores nothing.
    const bool stored = text.isNotEmpty();
    if (stored)
    {
        const int v = parseCellValue(text, columnId);
        switch (columnId)
        {
            case channelColumn: e->channel = v; break;
            case ccColumn: e->cc = v; break;
            case minColumn: e->min = v; break;
            case maxColumn: e->max = v; break;
            // The name column has no editor, so any other column stores nothing.
            default: break;
        }
    }
    table.updateContent();
    table.repaint();
    // Only a stored value is reported; an empty edit only refreshes the cell.
    if (stored && onEntryChanged)
        onEntryChanged(rowNumber, *e);
}

void MidiTable::resized() { table.setBounds(getLocalBounds().reduced(8)); }

int MidiTable::getNumRows() { return numRows; }

void MidiTable::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll(juce::Colour(0xffffffff));
    else
        g.fillAll(rowNumber % 2 != 0 ? juce::Colour(0xff000000) : juce::Colour(0xff201e1c));
}

void MidiTable::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour(rowIsSelected ? juce::Colours::black : juce::Colours::white);
    g.setFont(font);
    g.drawText(getText(columnId, rowNumber), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(0xff808080));
    // A 1-pixel grey line at the cell's right edge separates the columns.
    g.fillRect(width - 1, 0, 1, height);
}

juce::Component* MidiTable::refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                                    juce::Component* existing)
{
    if (columnId == nameColumn)
    {
        // The name column never gets a component, so existing should already be null; returning
        // null makes the table paint it with paintCell.
        jassert(existing == nullptr);
        delete existing;
        return nullptr;
    }

    // A component of another type is deleted and replaced; an EditableTextCustomComponent is
    // reused.
    auto* cell = dynamic_cast<EditableTextCustomComponent*>(existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new EditableTextCustomComponent(*this);
    }
    cell->setColour(juce::Label::textColourId, isRowSelected ? juce::Colours::black : juce::Colours::white);
    // Row and column are set on every refresh because the table hands the same component to other
    // rows while scrolling.
    cell->row = rowNumber;
    cell->columnId = columnId;
    cell->setText(getText(columnId, rowNumber), juce::dontSendNotification);
    return cell;
}
