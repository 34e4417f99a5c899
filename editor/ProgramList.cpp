/*
 * Shows the bank as a grid of labels and turns mouse gestures and file drops into selection, swap
 * and import requests through onSelect, onSwap and onImport. rebuildEntries recreates the labels,
 * each named after its slot so entryNumber can tell which one a mouse event came from; the labels'
 * mouse events are routed to the list's own handlers. dragSource and dropTarget carry a gesture
 * from mouseDown or filesDropped to mouseUp or to the confirmation callbacks, which run when the
 * shared dialog answers and then rebuild the entries. Swaps and imports keep the list open; a
 * selection, a click on the background or Escape fades it out.
 */
#include "ProgramList.h"

#include "InnerDialog.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
// Entries per grid row: slot i sits in column i % 8 and row i / 8.
constexpr int columns = 8;
// Each entry label is named with this prefix plus its slot number, which entryNumber parses back.
const juce::String entryPrefix("Entry_");
} // namespace

ProgramList::ProgramList(ZorvanVeltraneAudioProcessor* p, InnerDialog* d) : processor(p), dialog(d)
{
    setBounds(0, 0, 1344, 700); // 4 pixels wider than the editor
    // Listens to its own key presses so that Escape reaches keyPressed.
    addKeyListener(this);
    setWantsKeyboardFocus(true);
}

ProgramList::~ProgramList()
{
    // Stops a running fade before the list goes.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    removeKeyListener(this);
}

void ProgramList::rebuildEntries()
{
    // Deleting the old labels also removes them as children; any pending drag or drop is forgotten
    // along with them.
    entries.clear();
    dragSource = -1;
    dropTarget = -1;

    for (int i = 0; i < numPrograms; ++i)
    {
        const int column = i % columns, row = i / columns;
        auto* entry = entries.add(new juce::Label(entryPrefix + juce::String(i),
                                                  juce::String::formatted("%03d", i) + ": " + processor->getProgramName(i)));
        // E.g. slot 13 is column 5, row 1, placed at x = 20 + 162 * 5 + 4 = 834 and y = 30 + 38 +
        // 34 = 102, below the 30 px title bar.
        entry->setBounds(gridArea.getX() + (cellWidth + 4) * column + 4, gridArea.getY() + (cellHeight + 4) * row + 34,
                         cellWidth, cellHeight);
        const auto colour = i == selectedProgram ? selectedColour : (row % 2 == 1 ? oddRowColour : evenRowColour);
        entry->setColour(juce::Label::backgroundColourId, juce::Colour(colour));
        entry->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // Mouse events on a label and its children come to the list's own handlers, with the label
        // as eventComponent.
        entry->addMouseListener(this, true);
        addAndMakeVisible(entry);
    }
}

int ProgramList::entryNumber(const juce::Component* component)
{
    if (component == nullptr)
        return -1;
    const auto name = component->getName();
    if (!name.startsWith(entryPrefix))
        return -1;
    const auto digits = name.substring(entryPrefix.length());
    if (digits.isEmpty() || !digits.containsOnly("0123456789"))
        return -1;
    const int n = digits.getIntValue();
    // A number outside the bank counts as no entry.
    return n < numPrograms ? n : -1;
}

int ProgramList::entryAt(juce::Point<int> point, int except) const
{
    // Skips except so that the dragged label, which lies under the pointer, is not its own target.
    for (int i = 0; i < entries.size(); ++i)
        if (i != except && entries[i]->getBounds().contains(point))
            return i;
    return -1;
}

void ProgramList::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xa0000000)); // translucent over the editor
    g.setColour(juce::Colours::black);
    g.fillRect(gridArea);
    const juce::Rectangle<int> titleBar(20, 30, 1304, 30);
    g.setColour(juce::Colour(0xff555555));
    g.fillRect(titleBar);
    g.setColour(juce::Colours::white);
    g.setFont(24.0f);
    g.drawText("PROGRAM LIST", titleBar, juce::Justification::centred, false);
    g.setColour(juce::Colour(0xff808080));
    g.drawRect(gridArea, 2);
}

//==============================================================================
void ProgramList::mouseDown(const juce::MouseEvent& e)
{
    // A press on the list itself starts nothing, and its release then closes the list.
    const int n = entryNumber(e.eventComponent);
    if (n < 0)
        return;
    dragSource = n;
    // Brings the dragged label above its neighbours while it moves.
    e.eventComponent->toFront(false);
    dragger.startDraggingComponent(e.eventComponent, e);
}

void ProgramList::mouseDrag(const juce::MouseEvent& e)
{
    if (entryNumber(e.eventComponent) >= 0)
        dragger.dragComponent(e.eventComponent, e, nullptr);
}

void ProgramList::mouseUp(const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        // A drag ends on the entry under the pointer; over no entry, dropTarget keeps its value.
        const int target = entryAt(e.getEventRelativeTo(this).getPosition(), dragSource);
        if (target >= 0)
            dropTarget = target;
    }
    else if (const int n = entryNumber(e.eventComponent); n >= 0)
    {
        // A plain click targets the clicked entry, which equals dragSource, so it becomes a
        // selection below.
        dropTarget = n;
    }

    if (dropTarget >= 0 && dragSource >= 0 && dropTarget != dragSource)
    {
        if (onSwap)
        {
            const auto message = "Are you sure you want to swap these programs?\n\nSource: " + juce::String(dragSource) + " ["
                               + processor->getProgramName(dragSource) + "]\nDestination: " + juce::String(dropTarget) + " ["
                               + processor->getProgramName(dropTarget) + "]";
            // The dialog answers later; the safe pointer drops the answer if the list has been
            // deleted by then.
            juce::Component::SafePointer<ProgramList> self(this);
            dialog->show("SWAP PROGRAMS?", message, "YES", "NO", juce::ModalCallbackFunction::create([self](int result) {
                             if (self != nullptr)
                                 self->swapConfirmedCallback(result);
                         }));
        }
        return; // the list stays open
    }

    if (dropTarget >= 0 && onSelect)
        onSelect(dropTarget);
    fadeOut();
}

void ProgramList::swapConfirmedCallback(int result)
{
    // Only a nonzero answer swaps.
    if (result != 0 && onSwap)
        onSwap(dragSource, dropTarget);
    rebuildEntries(); // also returns a dragged entry to its cell
}

bool ProgramList::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes the list; returning false lets the key travel on to other
    // listeners.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        fadeOut();
    return false;
}

void ProgramList::fadeOut() { juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeMs); }

//==============================================================================
bool ProgramList::isInterestedInFileDrag(const juce::StringArray&) { return true; } // checked by the import

void ProgramList::filesDropped(const juce::StringArray& files, int x, int y)
{
    // Files dropped between entries fall back to a dropTarget left from before; if there is none,
    // nothing happens.
    const int target = entryAt({ x, y }, -1);
    if (target >= 0)
        dropTarget = target;
    if (dropTarget < 0)
        return;

    const int n = files.size();
    // The last slot wraps: with 128 programs, 3 files dropped on slot 126 end at (126 + 2) % 128 =
    // 0.
    const int last = (dropTarget + n - 1) % numPrograms;
    const auto message = "Are you sure you want to import " + juce::String(n) + " Program files?\n\nAll programs from # "
                       + juce::String(dropTarget) + " to # " + juce::String(last) + " will be overwritten.\n";
    juce::Component::SafePointer<ProgramList> self(this);
    // The file list is copied into the callback so that it lasts until the answer comes.
    dialog->show("IMPORT PROGRAMS?", message, "YES", "NO", juce::ModalCallbackFunction::create([self, files](int result) {
                     if (self != nullptr)
                         self->importConfirmedCallback(result, files);
                 }));
}

void ProgramList::importConfirmedCallback(int result, const juce::StringArray& files)
{
    if (result == 0)
    {
        // A refusal forgets the target and leaves the entries as they were.
        dropTarget = -1;
        return;
    }
    // Without onImport, a yes only rebuilds; an import that fails shows the error and still
    // rebuilds.
    if (onImport && !onImport(files, dropTarget))
        dialog->show("ERROR!", "There was an error while importing your Programs.", "OK", "CANCEL", nullptr);
    rebuildEntries(); // shows every file imported, also after a failure
}
