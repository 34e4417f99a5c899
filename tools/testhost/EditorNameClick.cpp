// zv_testhost editor-name <plugin> [--times N] [--settle MS]
//     Opens the plug-in's editor in a desktop window N times (30), each time a
//     fresh window of the same plug-in instance, waits until the top bar shows
//     on the screen and MS milliseconds more (300), and makes the window's
//     first click a real X left click (XTest) on the top bar's program name,
//     each time at another point of it and held for another time (30 to 80
//     ms). Then looks on the screen for the program list (its grey title bar)
//     and closes the window with the list open; each wait ends when what it
//     waits for shows (at most 20 s for the list, a minute for the window: a
//     loaded machine is slow). Prints per
//     window "name-click <i> at <x>,<y> list-opened" or "... no-list", then
//     "name-first-clicks <opened> of <N> opened the list".
//     A window closed just after a click must leave nothing of that click
//     behind for the next window: each window's first click also tests how the
//     window before it was left.
//     Needs a display with a window manager (tests/plugin/with-display.sh) and
//     a 1340 x 700 editor (window size "Normal").

#include "HostSupport.h"

#include "XScreenDriver.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace
{
// The program name label in the editor: x 565..830, y 18..48.
const juce::Rectangle<int> programName { 565, 18, 265, 30 };
// A strip of the program list's title bar (x 20..1324, y 30..60) left of its
// centred text, and the bar's colour.
const juce::Rectangle<int> titleBarStrip { 30, 36, 160, 18 };
constexpr uint32_t titleBarColour = 0x555555;

/** How long the i-th click holds the button: 30 to 80 ms, a quick click to an
    unhurried one, so that the release meets the list's fade-in at different
    moments. */
int holdMs(int i) { return 30 + (i * 10) % 60; }

/** The i-th click point: spread over the name, clear of its edges. */
juce::Point<int> clickPoint(int i)
{
    const int x = programName.getX() + 12 + (i * 71) % (programName.getWidth() - 24);
    const int y = programName.getY() + 6 + (i * 7) % (programName.getHeight() - 12);
    return { x, y };
}

#if ZV_HAS_XTEST
/** True when nearly all of the strip (screen coordinates) shows the list's
    title bar, drawn fully and not half faded in. */
bool titleBarShown(XScreenDriver& screen, juce::Rectangle<int> strip)
{
    const auto pixels = screen.capture(strip);
    int matching = 0;
    for (auto p : pixels)
        matching += XScreenDriver::nearColour(p, titleBarColour, 6) ? 1 : 0;
    return !pixels.empty() && matching * 10 >= (int) pixels.size() * 9;
}
#endif
} // namespace

int editorNameClick(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
#if !ZV_HAS_XTEST
    juce::ignoreUnused(formats, args);
    return fail("built without the XTest extension");
#else
    int times = 30, settleMs = 300;
    for (int i = 3; i < args.size(); i += 2)
    {
        if (i + 1 >= args.size())
            return fail("option " + args[i] + " needs a value");
        if (args[i] == "--times")
            times = juce::jmax(1, args[i + 1].getIntValue());
        else if (args[i] == "--settle")
            settleMs = juce::jmax(0, args[i + 1].getIntValue());
        else
            return fail("unknown option " + args[i]);
    }

    XScreenDriver screen;
    if (!screen.usable())
        return fail("no display with the XTest extension");

    juce::String error;
    auto plugin = loadPrepared(formats, args[2], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail(error);

    int opened = 0;
    for (int i = 0; i < times; ++i)
    {
        // The pointer waits outside the window about to open, so that it first
        // enters the window on its way to the name (and no tip shows before).
        screen.move(screen.screenArea().getBottomRight() - juce::Point<int>(4, 4));

        // Asked of the X server: JUCE's own idea can still be the position from
        // before the window manager framed the window, 20 pixels off.
        juce::Point<int> origin;
        auto window = screen.openEditorOnScreen(*plugin, settleMs, origin, error);
        if (window == nullptr)
            return fail(error);
        if (titleBarShown(screen, titleBarStrip + origin))
            return fail("the program list shows before any click");

        const auto at = clickPoint(i);
        screen.click(origin + at, 1, holdMs(i)); // the window's first press

        // It fades in over 150 ms; 20 s is ample on a loaded machine and keeps a
        // run with misses short.
        const bool listShown = runUntil([&] { return titleBarShown(screen, titleBarStrip + origin); }, 20000);
        opened += listShown ? 1 : 0;
        std::cout << "name-click " << i << " at " << at.x << "," << at.y << (listShown ? " list-opened" : " no-list")
                  << std::endl;

        plugin->editorBeingDeleted(window.get());
        window.reset();
        runFor(100);
    }
    std::cout << "name-first-clicks " << opened << " of " << times << " opened the list" << std::endl;
    plugin->releaseResources();
    return 0;
#endif
}
