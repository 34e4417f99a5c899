// zv_testhost editor-next <plugin>
//     Opens the plug-in's editor in a desktop window, clicks the top bar's
//     next-program button with a real X pointer event (XTest) and prints what the
//     host then reports: "program-before <n> <name>" and "program-after <n> <name>".
//     Needs a display with a window manager (tests/plugin/with-display.sh).

#include "HostSupport.h"

#include "XScreenDriver.h"

#include <iostream>
#include <memory>

namespace
{
// The next-program button's centre in the editor at window size "Normal" (x 874..906, y 12..54).
constexpr int nextButtonX = 874 + 16;
constexpr int nextButtonY = 12 + 21;

void report(const char* label, juce::AudioPluginInstance& plugin)
{
    const int n = plugin.getCurrentProgram();
    std::cout << label << " " << n << " " << plugin.getProgramName(n) << "\n";
}
} // namespace

int editorNextProgram(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    juce::String error;
    auto plugin = loadPrepared(formats, args[2], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail(error);

    auto window = openEditorWindow(*plugin);
    if (window == nullptr)
        return fail("createEditor gave nothing");
    report("program-before", *plugin);
    const int before = plugin->getCurrentProgram();

#if ZV_HAS_XTEST
    XScreenDriver screen;
    if (!screen.usable())
        return fail("no XTest extension on this display");
    // Mapped, placed by the window manager and painted, however long that takes.
    juce::Point<int> origin;
    if (!screen.waitForEditorOnScreen(*window, origin))
        return fail("the editor's top bar did not show");
    runFor(300); // its timers running
    origin = screen.screenPositionOf(*window);
    screen.click(origin + juce::Point<int>(nextButtonX, nextButtonY), 1);
    // The plug-in handles it and the host hears of it: wait for that, not for a time.
    runUntil([&] { return plugin->getCurrentProgram() != before; });
#else
    return fail("built without the XTest extension");
#endif

    report("program-after", *plugin);
    plugin->editorBeingDeleted(window.get());
    window.reset();
    plugin->releaseResources();
    runFor(50);
    return 0;
}
