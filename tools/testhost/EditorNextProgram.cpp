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
#if !ZV_HAS_XTEST
    juce::ignoreUnused(formats, args);
    return fail("built without the XTest extension");
#else
    XScreenDriver screen;
    if (!screen.usable())
        return fail("no display with the XTest extension");

    juce::String error;
    auto plugin = loadPrepared(formats, args[2], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail(error);

    juce::Point<int> origin;
    auto window = screen.openEditorOnScreen(*plugin, 300, origin, error);
    if (window == nullptr)
        return fail(error);
    report("program-before", *plugin);
    const int before = plugin->getCurrentProgram();

    screen.click(origin + juce::Point<int>(nextButtonX, nextButtonY), 1);
    // The plug-in handles it and the host hears of it: wait for that, not for a time.
    runUntil([&] { return plugin->getCurrentProgram() != before; });

    report("program-after", *plugin);
    plugin->editorBeingDeleted(window.get());
    window.reset();
    plugin->releaseResources();
    runFor(50);
    return 0;
#endif
}
