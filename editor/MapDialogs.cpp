/*
 * Implements the map's dialogs. Questions and warnings go straight to juce::AlertWindow. Both file
 * choosers go through launch, which either asks the test hook at once or keeps a juce::FileChooser
 * in `chooser` and runs it asynchronously. Saving adds a replace question for an existing file
 * before passing it on. Each callback first checks a SafePointer to the owner.
 */
#include "MapDialogs.h"

std::function<juce::File(bool, const juce::File&)> MapDialogs::chooserForTesting;

MapDialogs::MapDialogs() = default;

MapDialogs::~MapDialogs() = default;

void MapDialogs::askYesNo(juce::Component* owner, const juce::String& title, const juce::String& message,
                          std::function<void()> onYes)
{
    // The SafePointer becomes null once the owner is deleted, so the answer, which can arrive long
    // after this returns, can tell.
    juce::Component::SafePointer<juce::Component> safeOwner(owner);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, "YES", "NO", owner,
                                       juce::ModalCallbackFunction::create([safeOwner, onYes](int result) {
                                           // Result 1 is the first button, "YES"; "NO" or
                                           // dismissing the box gives 0.
                                           if (result == 1 && safeOwner != nullptr && onYes)
                                               onYes();
                                       }));
}

void MapDialogs::showWarning(juce::Component* owner, const juce::String& title, const juce::String& message,
                             const juce::String& buttonText)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, buttonText, owner);
}

void MapDialogs::chooseFileToOpen(juce::Component* owner, std::function<void(const juce::File&)> onChosen)
{
    launch(false, owner, std::move(onChosen));
}

void MapDialogs::chooseFileToSave(juce::Component* owner, std::function<void(const juce::File&)> onChosen)
{
    juce::Component::SafePointer<juce::Component> safeOwner(owner);
    // The question about an existing file is asked here, the same way whichever
    // browser chose the file.
    launch(true, owner, [safeOwner, onChosen](const juce::File& file) {
        // The owner was deleted while the browser was open, so nothing is asked or passed on.
        if (safeOwner == nullptr)
            return;
        if (!file.exists())
        {
            onChosen(file);
            return;
        }
        // onChosen and file are captured by value, so they survive until the answer, and askYesNo
        // checks the owner once more.
        askYesNo(safeOwner.getComponent(), "Save as...",
                 "The file \"" + file.getFileName() + "\" already exists. Do you want to replace it?",
                 [onChosen, file] { onChosen(file); });
    });
}

void MapDialogs::launch(bool forSaving, juce::Component* owner, std::function<void(const juce::File&)> onChosen)
{
    const auto folder = juce::File::getCurrentWorkingDirectory();
    // Saving proposes a file to overwrite or rename; opening starts in the folder itself.
    const auto proposed = forSaving ? folder.getChildFile("MidiMap.xml") : folder;
    juce::Component::SafePointer<juce::Component> safeOwner(owner);

    // The test hook answers at once, so no FileChooser is created.
    if (chooserForTesting)
    {
        const auto file = chooserForTesting(forSaving, proposed);
        // A default File stands for a cancelled choice.
        if (file != juce::File() && safeOwner != nullptr)
            onChosen(file);
        return;
    }

    // Kept in a member so the chooser outlives this call while the asynchronous browser is open;
    // the last argument false selects JUCE's own browser over the native one.
    chooser = std::make_unique<juce::FileChooser>(forSaving ? "Save as..." : "Open file...", proposed, "*", false);
    // Only files can be chosen, never folders.
    const int flags = (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(flags, [safeOwner, onChosen](const juce::FileChooser& fc) {
        const auto file = fc.getResult();
        // getResult gives a default File when the browser was cancelled.
        if (file != juce::File() && safeOwner != nullptr)
            onChosen(file);
    });
}
