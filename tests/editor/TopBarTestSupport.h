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

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace zvtest
{
/** Runs messages, sleeping a little between rounds, until `done` or `limitMs`
    passed. The limit only ends a wait for something that never comes: keep it
    generous, a slow or busy machine may take many times the usual. */
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 60000)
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

/** Runs messages for about `ms` milliseconds. Proves nothing about timers on
    a slow machine: to let a timer run first, use pumpPastDelay. */
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

/** Runs messages until a timer started now for `ms` milliseconds has fired.
    JUCE runs its timers in the order they fall due, so by then every timer
    started earlier for `ms` or less has fired too, however slow the machine. */
inline void pumpPastDelay(int ms)
{
    auto fired = std::make_shared<bool>(false);
    juce::Timer::callAfterDelay(ms, [fired] { *fired = true; });
    ASSERT_TRUE(pumpUntil([fired] { return *fired; })) << "the message loop stopped running timers";
}

/** The message dialog's clock, driven by the test: an auto-close started while
    it is in place waits until the test moves the clock past its delay (JUCE's
    own timers cannot say "not yet" on a busy machine: they may fire early by
    as long as their thread was kept from running). */
struct DialogClock
{
    explicit DialogClock(InnerDialog& d) : dialog(&d), previous(d.callAfterDelay)
    {
        d.callAfterDelay = [this](int ms, std::function<void()> callback) {
            pending.push_back({ now + ms, std::move(callback) });
        };
    }
    ~DialogClock()
    {
        if (dialog != nullptr)
            dialog->callAfterDelay = previous;
    }
    /** Moves the clock on by `ms` and runs, in the order they fall due, the waits that end by then. */
    void advance(int ms)
    {
        now += ms;
        for (;;)
        {
            auto due = std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
            if (due == pending.end() || due->at > now)
                return;
            auto callback = std::move(due->callback);
            pending.erase(due);
            callback();
        }
    }
    struct Wait { int at; std::function<void()> callback; };
    juce::Component::SafePointer<InnerDialog> dialog;
    std::function<void(int, std::function<void()>)> previous;
    int now = 0;
    std::vector<Wait> pending;
};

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

/** The name of program `slot` in the data folder's bank file, as the file holds it now. */
inline juce::String programNameInFile(int slot)
{
    const auto bytes = readFile(dataFolder().getChildFile("Veltrane_DefaultBank.ZorvanBank"));
    if (bytes.getSize() != bankFileSize)
        return "(no bank)";
    ProgramRecord r;
    std::memcpy(&r, static_cast<const char*>(bytes.getData()) + (size_t) slot * sizeof r, sizeof r);
    return readProgramName(r);
}
} // namespace zvtest
