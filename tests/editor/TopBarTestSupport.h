#pragma once
// Helpers for the top bar, menu, dialog and program list tests: the editor on
// the desktop (questions are modal through the framework's modal manager),
// answering the message dialog, and files in a folder of the test's own.
#include "EditorTestSupport.h"

#include "InnerDialog.h"
#include "ProgramFields.h"
#include "ProgramList.h"
#include "TopSection.h"
#include "WriteProgramSelector.h"

#include <functional>
#include <set>
#include <vector>

namespace zvtest
{
/** Runs messages, sleeping a little between rounds, until `done` or `limitMs` passed. */
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    for (;;)
    {
        drainMessages();
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep(5);
    }
}

/** Runs messages for about `ms` milliseconds. */
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

/** A folder for the files a test chooses, removed at the end. */
struct TempFolder
{
    TempFolder()
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zv-topbar-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()), "", false);
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::File folder;
};

/** The editor on the desktop with the top bar, dialog, write panel and list at hand. */
struct TopBarFixture : EditorFixture
{
    TopBarFixture() { onDesktop = showOnDesktop(); }
    ~TopBarFixture() { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); }

    TopSection& top() const { return *window().getTopSection(); }
    InnerDialog& dialog() const { return window().getMessageDialog(); }
    WriteProgramSelector& selector() const { return window().getWriteSelector(); }
    ProgramList& list() const { return *window().getProgramList(); }
    juce::Label& nameLabel() const { return top().getProgramNameLabel(); }

    bool dialogOpen() const { return dialog().isVisible() && dialog().isCurrentlyModal(false); }
    juce::String dialogTitle() const { return dialog().getTitleLabel().getText(); }
    juce::String dialogText() const { return dialog().getMessageLabel().getText(); }

    /** Clicks the dialog's primary (true) or secondary button and runs the answer. */
    void answer(bool primary)
    {
        (primary ? dialog().getPrimaryButton() : dialog().getSecondaryButton()).triggerClick();
        drainMessages();
    }

    /** Every file chooser answers with `file` (a default File cancels); remembers what it was asked. */
    void chooserAnswers(const juce::File& file)
    {
        chooserTitles.clear();
        chooserStarts.clear();
        top().answerFileChooser = [this, file](const juce::String& title, const juce::File& start) {
            chooserTitles.add(title);
            chooserStarts.add(start.getFullPathName());
            return file;
        };
    }

    juce::StringArray chooserTitles, chooserStarts;
    bool onDesktop = false;
};

#define ZV_REQUIRE_TOP_BAR_DESKTOP(fixture)                                           \
    if (!(fixture).onDesktop)                                                          \
    GTEST_SKIP() << "needs a display: run under xvfb-run"

inline juce::MemoryBlock readFile(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}
} // namespace zvtest
