// The top bar's three pop-up menus (program, write, help), the program-location
// panel and the program and bank file chooser. Menus and choosers answer
// asynchronously; every answer checks that the top bar still exists.
#include "TopSection.h"

#include "InnerDialog.h"
#include "WriteProgramSelector.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
// Item colour shared by the plain entries of the program and help menus.
const juce::Colour plainItemColour(0xfff0f0f0);

// Item ids of the program menu; the values are what the popup reports and what
// programMenuItemChosen switches on, so they must stay distinct and nonzero.
enum ProgramMenuId
{
    importProgramId = 1,
    exportProgramId,
    importBankId,
    exportBankId,
    undoEditingId,
    resetProgramId,
    copyId,
    pasteId,
    resetBankId,
    reloadFactoryBankId,
    // The four randomize entries take 101 to 104, and the choice handler subtracts 101 to get the
    // group index, so "Effect parameters" (103) becomes randomizeParameters(2).
    randomizeAllId = 101, // 101..104: randomize group id - 101
    randomizeEditId = 104,
};

// Ids of the write and help menus; each menu has its own switch, so these values may repeat the
// program menu's.
enum WriteMenuId { renameId = 1, overwriteId, writeElsewhereId };
enum HelpMenuId { manualId = 1, supportId, aboutId = 5 };
} // namespace

// Shows a menu in the top bar's look and its answer goes to the given member function; a dismissed
// popup reports 0, which each handler's switch leaves to its default case.
void TopSection::showMenu(juce::PopupMenu menu, void (TopSection::*chosen)(int))
{
    menu.setLookAndFeel(&menuLookAndFeel);
    juce::Component::SafePointer<TopSection> self(this);
    // The popup answers later, and the SafePointer becomes null if the top bar is deleted first,
    // so no handler runs on a dead object.
    menu.showMenuAsync(juce::PopupMenu::Options(), [self, chosen](int id) {
        if (self != nullptr)
            (self.getComponent()->*chosen)(id);
    });
}

void TopSection::showMessage(const juce::String& title, const juce::String& text, const juce::String& primaryText)
{
    // Used only for notices: the choice made in the dialog is not passed back (no callback).
    messageDialog->show(title, text, primaryText, "CANCEL", nullptr);
}

void TopSection::askQuestion(const juce::String& title, const juce::String& text, void (TopSection::*answer)(int))
{
    // The answer may come after the editor is gone (the framework then ends the question with 0).
    juce::Component::SafePointer<TopSection> self(this);
    // The YES/NO result goes unchanged to the given member function, so a callback must treat 0 as
    // "no".
    messageDialog->show(title, text, "YES", "NO", juce::ModalCallbackFunction::create([self, answer](int result) {
                            if (self != nullptr)
                                (self.getComponent()->*answer)(result);
                        }));
}

//==============================================================================
juce::PopupMenu TopSection::buildProgramMenu()
{
    // Built on each showing, so the menu is always fresh; nothing is cached between showings.
    juce::PopupMenu randomize;
    randomize.addSectionHeader("RANDOMIZE PARAMETERS");
    randomize.addItem(randomizeAllId, "All parameters");
    randomize.addItem(randomizeAllId + 1, "Synth parameters");
    randomize.addItem(randomizeAllId + 2, "Effect parameters");
    randomize.addItem(randomizeAllId + 3, "Edit parameters");

    juce::PopupMenu menu;
    menu.addSectionHeader("PROGRAM FILES");
    menu.addColouredItem(importProgramId, "Import Program", plainItemColour);
    menu.addColouredItem(exportProgramId, "Export Program", plainItemColour);
    menu.addSeparator();
    menu.addSectionHeader("BANK FILES");
    menu.addColouredItem(importBankId, "Import Bank", plainItemColour);
    menu.addColouredItem(exportBankId, "Export Bank", plainItemColour);
    menu.addSeparator();
    menu.addSectionHeader("PROGRAM FUNCTIONS");
    menu.addColouredItem(undoEditingId, "UNDO Editing", juce::Colour(0xff11ee00));
    menu.addColouredItem(resetProgramId, "Reset Program", juce::Colour(0xffee1100));
    menu.addColouredItem(copyId, "Copy to clipboard", plainItemColour);
    menu.addColouredItem(pasteId, "Paste from clipboard", plainItemColour); // enabled also with nothing copied
    menu.addSubMenu("Randomize Parameters", randomize);
    menu.addSeparator();
    menu.addSectionHeader("BANK FUNCTIONS");
    menu.addColouredItem(resetBankId, "Reset Whole Bank", juce::Colour(0xffee1100));
    menu.addColouredItem(reloadFactoryBankId, "Reload Factory Bank", plainItemColour);
    return menu;
}

void TopSection::showProgramMenu() { showMenu(buildProgramMenu(), &TopSection::programMenuItemChosen); }

// File actions run through chooseProgramOrBankFile, whose answer can come after this object is
// gone, so each lambda holds the SafePointer and returns at once when it is null.
void TopSection::programMenuItemChosen(int id)
{
    juce::Component::SafePointer<TopSection> self(this);
    switch (id)
    {
        case importProgramId:
            // forImport true and isProgram true, so the chooser opens in open mode and filters on
            // the program extension.
            chooseProgramOrBankFile(true, true, [self](const juce::String& path) {
                if (self == nullptr)
                    return;
                // Only a successful import updates the label, with the name from the edit buffer;
                // a failed one leaves the label and shows the notice.
                if (self->processor->importProgramFile(path))
                    self->programNameLabel.setText(self->processor->getEditBufferName(), juce::dontSendNotification);
                else
                    self->showMessage("Import Program", "This was not a valid Program file.", "OK");
            });
            break;

        case exportProgramId:
            chooseProgramOrBankFile(false, true, [self](const juce::String& path) {
                if (self == nullptr)
                    return;
                if (self->processor->exportProgramFile(path))
                    self->showMessage("Export Program", "Program exported successfully.", "OK|1000");
                else
                    self->showMessage("Export Program", "There was an error trying to write the requested file.", "OK");
            });
            break;

        case importBankId:
            chooseProgramOrBankFile(true, false, [self](const juce::String& path) {
                if (self == nullptr)
                    return;
                // After a bank load, the name is refreshed through refreshProgramName rather than
                // by setting the label text directly.
                if (self->processor->loadBankFile(path, true))
                    self->refreshProgramName({});
                else
                    self->showMessage("Import Bank", "This was not a valid Program Bank file.", "OK");
            });
            break;

        case exportBankId:
            chooseProgramOrBankFile(false, false, [self](const juce::String& path) {
                if (self == nullptr)
                    return;
                if (self->processor->saveBankFile(path))
                    self->showMessage("Export Bank", "Program Bank exported successfully.", "OK|1000");
                else
                    self->showMessage("Export Bank", "There was an error trying to write the requested file.", "OK");
            });
            break;

        case undoEditingId:
            // Back to the program as last loaded, pasted, imported or reset; the label stays.
            processor->applyProgram(processor->getEditBuffer());
            break;

        case resetProgramId:
            askQuestion("Reset Program?", "Are you sure you want to reset this Program to its default value?",
                        &TopSection::resetProgramCallback);
            break;

        case copyId:
            // The stored program, not the edit buffer.
            processor->programClipboard = processor->getBankProgram(processor->getCurrentProgram());
            processor->programClipboardValid = true;
            break;

        case pasteId:
            // Paste does nothing until a copy has set programClipboardValid, even though the menu
            // item is always enabled.
            if (processor->programClipboardValid)
            {
                processor->applyProgram(processor->programClipboard);
                // The label follows the pasted program's name, unlike undo, which leaves the label
                // as it is.
                refreshProgramName(processor->getEditBufferName());
            }
            break;

        case resetBankId:
            // The reset and reload actions are only asked here; the work happens in their
            // callbacks, and only if the answer is YES.
            askQuestion("Reset Bank?", "Are you sure you want to reset the whole Bank?", &TopSection::resetBankCallback);
            break;

        case reloadFactoryBankId:
            askQuestion("Reload Factory Bank?", "Are you sure you want to reload the Factory Bank?",
                        &TopSection::reloadFactoryBankCallback);
            break;

        default:
            // Reached for ids 101 to 104 and also for 0 (menu dismissed); the range check filters
            // out 0 and any other id.
            if (id >= randomizeAllId && id <= randomizeEditId)
                randomizeParameters(id - randomizeAllId);
            break;
    }
}

//==============================================================================
void TopSection::chooseProgramOrBankFile(bool forImport, bool isProgram, std::function<void(const juce::String&)> whenChosen)
{
    // For example, an export of a bank gives "Export Bank File...", and the question dialog below
    // reuses this title without the dots.
    const juce::String title = juce::String(forImport ? "Import " : "Export ") + (isProgram ? "Program" : "Bank") + " File...";
    const juce::String extension = isProgram ? ".ZorvanProgram" : ".ZorvanBank";

    // The chooser starts in the last directory a file was chosen in; for a program export it also
    // proposes the label's name, with characters that are not allowed in file names dropped.
    juce::File start(lastBrowseDirectory);
    if (isProgram && !forImport) // proposes the name in the label
        start = start.getChildFile(juce::File::createLegalFileName(programNameLabel.getText()) + extension);

    juce::Component::SafePointer<TopSection> self(this);
    // Everything the answer needs is captured by value, because it may run after this call has
    // returned.
    auto chosen = [self, forImport, extension, title, whenChosen = std::move(whenChosen)](const juce::File& file) {
        if (self == nullptr)
            return;
        // A cancelled chooser gives a default File, which turns into an empty path here, so
        // cancelling runs nothing.
        juce::String path = file == juce::File() ? juce::String() : file.getFullPathName();
        if (path.isEmpty())
            return; // cancelled

        // For example, a typed "/a/b/pad" becomes "/a/b/pad" plus the extension, while a name that
        // already ends with the extension is kept as typed.
        const bool appended = !path.endsWith(extension); // compared case-sensitively
        if (appended)
            path += extension;
        // Keeps everything up to and including the last separator, so "/a/b/pad" plus the
        // extension stores "/a/b/" for the next chooser.
        self->lastBrowseDirectory = path.substring(0, path.lastIndexOfChar(juce::File::getSeparatorChar()) + 1);

        // The chooser's overwrite warning looked at the name as typed; the file
        // with the extension appended is another one and may already exist.
        if (!forImport && appended && juce::File(path).exists())
        {
            juce::Component::SafePointer<TopSection> again(self);
            // The answer is YES/NO; only a nonzero result writes, so NO and a question ended by
            // the framework (0) both leave the file untouched.
            self->messageDialog->show(title.upToLastOccurrenceOf("...", false, false),
                                      "The file " + juce::File(path).getFileName()
                                          + " already exists.\n\nDo you want to replace it?",
                                      "YES", "NO", juce::ModalCallbackFunction::create([again, path, whenChosen](int result) {
                                          if (again != nullptr && result != 0)
                                              whenChosen(path);
                                      }));
            return;
        }
        whenChosen(path);
    };

    // When answerFileChooser is set, it supplies the file at once and no dialog opens; its answer
    // goes through the same extension and overwrite handling.
    if (answerFileChooser)
    {
        chosen(answerFileChooser(title, start));
        return;
    }

    // The framework's own chooser, as in every host (useOSNativeDialogBox false).
    fileChooser = std::make_unique<juce::FileChooser>(title, start, "*" + extension, false);
    // Open or save mode follows forImport; the overwrite warning only covers the name as typed,
    // which is why the check above exists.
    const int chooserFlags = juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting
                    | (forImport ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode);
    // The chooser is a member because an async chooser must outlive its launch; a new one replaces
    // the previous chooser.
    fileChooser->launchAsync(chooserFlags, [chosen](const juce::FileChooser& chooser) { chosen(chooser.getResult()); });
}

//==============================================================================
juce::PopupMenu TopSection::buildWriteMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("WRITE PROGRAM");
    menu.addItem(renameId, "Rename program");
    menu.addColouredItem(overwriteId, "Overwrite current program", juce::Colour(0xffff0000));
    menu.addItem(writeElsewhereId, "Write to different location");
    return menu;
}

void TopSection::showWriteMenu() { showMenu(buildWriteMenu(), &TopSection::writeMenuItemChosen); }

void TopSection::writeMenuItemChosen(int id)
{
    switch (id)
    {
        // Rename opens the label's own editor; nothing is written here.
        case renameId: programNameLabel.showEditor(); break;
        // Writes to the slot that is selected now.
        case overwriteId: writeProgram(processor->getCurrentProgram(), true); break;
        case writeElsewhereId: showWriteProgramSelector(); break;
        default: break;
    }
}

void TopSection::showWriteProgramSelector()
{
    // The list is rebuilt on each showing, so renamed or written slots appear with their current
    // names.
    auto& combo = writeSelector->getProgramCombo();
    combo.clear(juce::dontSendNotification);
    for (int slot = 0; slot < numPrograms; ++slot)
    {
        const auto name = processor->getProgramName(slot);
        // Combo ids are slot + 1 because a combo box item id of 0 is not allowed; WRITE subtracts
        // the 1 again.
        if (name.isNotEmpty()) // the combo box takes no empty texts: such a slot cannot be chosen
            combo.addItem(name, slot + 1);
    }
    // If the current slot has an empty name, no item has this id and nothing is selected; WRITE
    // then gives 0 - 1 = -1, and nothing is written.
    combo.setSelectedId(processor->currentProgram.load() + 1, juce::dontSendNotification);

    // The framework may end the showing by itself (value 0) when the editor
    // closes: the panel's own result, -1 until WRITE, tells the two apart.
    juce::Component::SafePointer<TopSection> self(this);
    // The modal return value is ignored; the callback reads the panel's own result instead.
    auto* callback = juce::ModalCallbackFunction::create([self](int) {
        if (self != nullptr)
            self->writeLocationChosenCallback(self->writeSelector->result);
    });

    // Reset before the panel becomes modal, so any end of the showing other than WRITE leaves -1.
    writeSelector->result = -1;
    juce::Desktop::getInstance().getAnimator().fadeIn(writeSelector, WriteProgramSelector::fadeMs);
    // When the panel is already the modal component, the callback is not handed over and must be
    // deleted here; otherwise enterModalState takes ownership of it.
    if (juce::Component::getCurrentlyModalComponent(0) != writeSelector)
        writeSelector->enterModalState(true, callback, false);
    else
        delete callback; // the running showing keeps its own
}

void TopSection::writeLocationChosenCallback(int result)
{
    // Only a slot from WRITE (0 or more) writes; -1 from CANCEL, Escape, an empty selection or the
    // framework writes nothing.
    if (result >= 0)
        writeProgram(result, true);
}

//==============================================================================
juce::PopupMenu TopSection::buildHelpMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("HELP");
    menu.addColouredItem(manualId, "User's manual", plainItemColour);
    menu.addColouredItem(supportId, "Support and F.A.Q.", plainItemColour);
    menu.addSeparator();
    menu.addColouredItem(aboutId, "About", plainItemColour);
    return menu;
}

void TopSection::showHelpMenu() { showMenu(buildHelpMenu(), &TopSection::helpMenuItemChosen); }

void TopSection::helpMenuItemChosen(int id)
{
    switch (id)
    {
        // Both help pages are built from the maker's web address plus a query, and are opened
        // through openUrl.
        case manualId: openUrl(juce::URL(juce::String(makerWebSite) + "/?a=downloads&d=pdf&PID=ZVT0")); break;
        case supportId: openUrl(juce::URL(juce::String(makerWebSite) + "/?a=support")); break;
        case aboutId:
            // About is optional: with no onAbout set, the choice does nothing.
            if (onAbout)
                onAbout();
            break;
        default: break;
    }
}
