#pragma once
// Helpers for the edit page, settings page, context menu and about screen
// tests: answering the asynchronous alert boxes and picking map files.
#include "EditorTestSupport.h"

#include "MapDialogs.h"
#include "MidiTable.h"
#include "SettingsPanel.h"

namespace zvtest
{
/** The alert box currently waiting for an answer, or null. */
inline juce::AlertWindow* currentAlert()
{
    drainMessages();
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

/** The message of an alert box (its accessible description is "<title>. <message>"). */
inline juce::String alertMessage(juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf(alert.getName() + ". ", false, false);
}

/** Clicks the button labelled `text` of the open alert box and runs its callback.
    False when no alert box is open or it has no such button. */
inline bool answerAlert(const juce::String& text)
{
    auto* alert = currentAlert();
    if (alert == nullptr)
        return false;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
        {
            button->triggerClick();
            drainMessages();
            drainMessages();
            return true;
        }
    return false;
}

/** Replaces the map file browser for the life of the object: every choice
    returns `file` (a default File cancels) and is recorded. */
struct ScopedFileChoice
{
    explicit ScopedFileChoice(juce::File f) : file(std::move(f))
    {
        MapDialogs::chooserForTesting = [this](bool saving, const juce::File& proposed) {
            ++calls;
            lastForSaving = saving;
            lastProposed = proposed;
            return file;
        };
    }
    ~ScopedFileChoice() { MapDialogs::chooserForTesting = nullptr; }

    juce::File file;
    int calls = 0;
    bool lastForSaving = false;
    juce::File lastProposed;
};

/** Opens the settings page and lets its table lay out its cells, as they are
    before any user can reach them. */
inline SettingsPanel& openSettings(EditorFixture& f)
{
    f.window().openSettingsPanelForTesting();
    drainMessages();
    return *f.window().getSettingsPanel();
}

/** The in-place editor of a map table cell, scrolled into view. */
inline MidiTable::EditableTextCustomComponent* cell(SettingsPanel& page, int column, int row)
{
    auto& table = page.getMidiTable().getTable();
    table.scrollToEnsureRowIsOnscreen(row);
    return dynamic_cast<MidiTable::EditableTextCustomComponent*>(table.getCellComponent(column, row));
}

/** Double-click opens the cell's editor; the text replaces the cell's and Return ends the edit. */
inline void typeIntoCell(MidiTable::EditableTextCustomComponent& c, const juce::String& typed)
{
    c.showEditor();
    auto* editor = c.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret(typed); // through the editor's input filter, as typing is
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    drainMessages(); // the text editor posts its Return
}

/** A right-button mouse event on `target`, as the context menu receives it. */
inline juce::MouseEvent rightClickOn(juce::Component& target)
{
    return mouseEvent(target, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
}

/** True when the display lets alert boxes and menus open (run under xvfb-run). */
inline bool haveDisplay()
{
#if !ZV_TEST_HAS_X11
    return false;
#endif
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

#define ZV_REQUIRE_DISPLAY() \
    if (!zvtest::haveDisplay()) \
    GTEST_SKIP() << "needs a display: run under xvfb-run"
} // namespace zvtest
