#include "CContextMenu.h"

#include "ParameterHelpText.h"
#include "ParameterTable.h"
#include "ZorvanVeltraneAudioProcessor.h"

CContextMenu::CContextMenu(ZorvanVeltraneAudioProcessor& p) : processor(p)
{
    menuLookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xf0101010));
    menuLookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xffa0a0a0));
    menuLookAndFeel.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xff000000));
}

CContextMenu::~CContextMenu()
{
    // The editor closes during a learn: end it as "Abort" does, or the processor
    // would go on rewriting the mapping with every controller that arrives.
    if (learnWindow != nullptr && processor.midiLearnTarget.load() >= 0)
        learnAbortedCallback();
    // An open menu shows the value fields and uses the look-and-feel: close it first.
    juce::PopupMenu::dismissAllActiveMenus();
    helpEntry.reset();
    maxEntry.reset();
    minEntry.reset();
    channelEntry.reset();
    ccEntry.reset();
    learnWindow.reset();
}

void CContextMenu::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() || event.eventComponent == nullptr)
        return;
    const int p = findParameterIndex(event.eventComponent->getComponentID());
    if (p >= 0)
        showParameterMenu(p);
}

juce::PopupMenu CContextMenu::buildParameterMenu(int p)
{
    const auto& info = parameterTable[p];
    const auto m = processor.midiMap.get(p);
    const auto helpText = getParameterHelpText(info.id);

    ++menuSerial;
    helpEntry = std::make_unique<HelpMenuEntry>(helpText);

    juce::PopupMenu menu;
    menu.setLookAndFeel(&menuLookAndFeel);
    menu.addSectionHeader(info.name);
    if (helpText.length() > 1)
        menu.addCustomItem(helpItem, *helpEntry, 300, 60, false);
    menu.addSeparator();
    menu.addItem(juce::PopupMenu::Item("Start MIDI Learn").setID(startLearnItem).setColour(juce::Colour(0xffee1100)));
    menu.addSeparator();

    ccEntry = std::make_unique<SliderMenuEntry>(-1, 127, m.cc);
    channelEntry = std::make_unique<SliderMenuEntry>(0, 16, m.channel);
    minEntry = std::make_unique<SliderMenuEntry>(0, 127, m.minValue);
    maxEntry = std::make_unique<SliderMenuEntry>(0, 127, m.maxValue);

    auto addFieldMenu = [&menu](const juce::String& title, int id, SliderMenuEntry& entry) {
        juce::PopupMenu sub;
        sub.addCustomItem(id, entry, 150, 30, false);
        menu.addSubMenu(title, sub);
    };
    addFieldMenu("MIDI CC (" + (m.cc < 0 ? juce::String("Not assigned") : juce::String(m.cc)) + ")", ccItem, *ccEntry);
    addFieldMenu("MIDI Channel (" + (m.channel == 0 ? juce::String("OMNI") : juce::String(m.channel)) + ")", channelItem,
                 *channelEntry);
    addFieldMenu("Min. Value (" + juce::String(m.minValue) + ")", minItem, *minEntry);
    addFieldMenu("Max. Value (" + juce::String(m.maxValue) + ")", maxItem, *maxEntry);
    menu.addSeparator();

    const juce::Colour command(0xff999900);
    auto addCommand = [&menu, command](const char* text, int id) {
        menu.addItem(juce::PopupMenu::Item(text).setID(id).setColour(command));
    };
    addCommand("Unassign this parameter", unassignItem);
    addCommand("Assign default values", defaultItem);
    menu.addSeparator();
    addCommand("Unassign all parameters", unassignAllItem);
    addCommand("Assign all to default", allDefaultItem);
    menu.addSeparator();
    addCommand("Load MIDI Map from file", loadMapItem);
    addCommand("Save MIDI Map to file", saveMapItem);
    return menu;
}

void CContextMenu::showParameterMenu(int p)
{
    auto menu = buildParameterMenu(p);
    juce::Component::SafePointer<CContextMenu> self(this);
    const int serial = menuSerial;
    menu.showMenuAsync(juce::PopupMenu::Options(), [self, p, serial](int result) {
        if (self == nullptr)
            return;
        // The value fields now on hand belong to a menu opened since: nothing to store.
        if (result == 0 && serial != self->menuSerial)
            return;
        self->handleMenuResult(p, result);
    });
}

void CContextMenu::handleMenuResult(int p, int result)
{
    if (p < 0 || p >= numParameters)
        return;
    switch (result)
    {
        case 0:
        {
            // Closed without a choice: the four fields are stored, moved or not.
            if (ccEntry == nullptr || channelEntry == nullptr || minEntry == nullptr || maxEntry == nullptr)
                return;
            MidiCcMapping m;
            m.cc = ccEntry->getIntValue();
            m.channel = channelEntry->getIntValue();
            m.minValue = minEntry->getIntValue();
            m.maxValue = maxEntry->getIntValue();
            // Fields left as they were are no edit: the entry stays another
            // instance's to change in the shared map file. They are compared
            // with the entry as they show it, so an entry outside their ranges
            // (a hand-edited file) is not clamped by a glance at the menu.
            const auto entry = processor.midiMap.get(p);
            const MidiCcMapping shown { ccEntry->shownValueOf(entry.cc), channelEntry->shownValueOf(entry.channel),
                                        minEntry->shownValueOf(entry.minValue), maxEntry->shownValueOf(entry.maxValue) };
            if (m != shown)
                processor.midiMap.set(p, m);
            break;
        }
        case startLearnItem: startLearn(p); break;
        case unassignItem:
            askAndAssign("Reset parameter?", "Are you sure you want to reset this parameter?", p, p, false);
            break;
        case defaultItem:
            askAndAssign("Assign default values?", "Are you sure you want to restore this parameter to its default values?", p, p, true);
            break;
        case unassignAllItem:
            askAndAssign("Reset whole map?", "Are you sure you want to reset all parameters?", 0, numParameters - 1, false);
            break;
        case allDefaultItem:
            askAndAssign("Revert to default?", "Are you sure you want to revert all parameters to their default values?", 0,
                         numParameters - 1, true);
            break;
        case loadMapItem: loadMidiMapFromFile(); break;
        case saveMapItem: saveMidiMapToFile(); break;
        default: break;
    }
}

void CContextMenu::askAndAssign(const juce::String& title, const juce::String& message, int first, int last, bool defaults)
{
    auto* proc = &processor;
    MapDialogs::askYesNo(this, title, message, [proc, first, last, defaults] {
        for (int i = first; i <= last; ++i)
        {
            MidiCcMapping m; // channel 0, range 0..127
            m.cc = defaults ? parameterTable[i].defaultCc : -1;
            proc->midiMap.set(i, m);
        }
    });
}

//==============================================================================
void CContextMenu::startLearn(int p)
{
    // The mapping to give back on Abort is read before the target is published:
    // a controller captured from then on belongs to the learn, never to the original.
    savedMapping = processor.midiMap.get(p);
    savedEdited = processor.midiMap.isEdited(p);
    if (betweenLearnStepsForTesting)
        betweenLearnStepsForTesting();
    processor.midiLearnTarget.store(p);

    learnWindow.reset(); // the previous learn's window goes
    learnWindow = std::make_unique<MidiLearnWindow>(parameterTable[p].name);
    learnWindow->onDone = [this] { learnDoneCallback(); };
    learnWindow->onAbort = [this] { learnAbortedCallback(); };
    if (auto* parent = getParentComponent())
    {
        parent->addChildComponent(*learnWindow);
        learnWindow->setCentrePosition(parent->getLocalBounds().getCentre());
    }
    learnWindow->showWindow(true);
}

void CContextMenu::learnDoneCallback()
{
    processor.midiLearnTarget.store(-1); // the captured controller and channel stay in the map
}

void CContextMenu::learnAbortedCallback()
{
    // Clears the target, then restores once no block can still be capturing into it.
    processor.abortMidiLearn(savedMapping, savedEdited);
}

//==============================================================================
void CContextMenu::loadMidiMapFromFile()
{
    juce::Component::SafePointer<CContextMenu> self(this);
    dialogs.chooseFileToOpen(this, [self](const juce::File& file) {
        if (self != nullptr && !self->processor.loadMidiMap(file.getFullPathName()))
            MapDialogs::showWarning(self.getComponent(), "MIDI Map", "This file does not contain a valid MIDI map", "Ouch...");
    });
}

void CContextMenu::saveMidiMapToFile()
{
    juce::Component::SafePointer<CContextMenu> self(this);
    dialogs.chooseFileToSave(this, [self](const juce::File& file) {
        if (self == nullptr)
            return;
        const auto path = file.getFullPathName();
        if (!self->processor.saveMidiMap(path) && self->onMapNotWritten)
            self->onMapNotWritten(path);
    });
}
