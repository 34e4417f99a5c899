// zv_testhost learn <plugin>
//   Opens the plug-in's editor in a desktop window and teaches the master volume
//   fader a controller the way a user does: a right click on the fader, a left
//   click on "Start MIDI Learn" in the menu that opens (found on the screen by
//   its red text), controller 20 on channel 3 sent into processBlock, a click on
//   the learn window's "Done". Then sends controller 20 from the host and reads
//   the parameter back through the host's own parameter object. Prints:
//     value-before-learn <v>   after controller 20 = 33, before the learn
//     value-after-learn <v>    after controller 20 = 33, once learned
//     value-other-cc <v>       after controller 21 = 90, which nothing learned
//   Mouse clicks are real X events (XTest), so the window system routes them.
//   Every wait ends when what it waits for shows on the screen or reaches the
//   host, not after a set time (with generous limits: a loaded machine is slow).
//   Needs a display with a window manager, a 1340 x 700 editor (window size
//   "Normal") and a fresh HOME.

#include "LearnCommand.h"

#include "HostSupport.h"

#include <cmath>
#include <iostream>

#include "XScreenDriver.h"

namespace
{
constexpr int masterVolume = 19;            // com_mst
const juce::Point<int> masterFader { 1233, 290 }; // the fader's handle area, editor coordinates
const juce::Point<int> doneButton { 570, 405 };   // "Done" of the learn window centred in 1340 x 700
const juce::Point<int> learnWindowOrigin { 470, 270 }; // where that window's frame starts

void sendController(juce::AudioPluginInstance& plugin, int channel, int cc, int value)
{
    juce::AudioBuffer<float> audio(juce::jmax(2, plugin.getTotalNumOutputChannels()), 512);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, value), 0);
    plugin.processBlock(audio, midi);
    runFor(300); // the wrapper passes parameter changes to the host side on its message thread
}

float masterValue(juce::AudioPluginInstance& plugin)
{
    return plugin.getParameters()[masterVolume]->getValue();
}

#if ZV_HAS_XTEST
/** Bounds of the pixels (within `area`, or anywhere when it is empty) that
    have `colour` now and did not before; false when none. */
bool findNewColour(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int width, uint32_t colour,
                   juce::Rectangle<int>& found, juce::Rectangle<int> area = {})
{
    juce::Rectangle<int> box;
    bool any = false;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        if (XScreenDriver::nearColour(after[i], colour, 24) && !XScreenDriver::nearColour(before[i], colour, 24)
            && (area.isEmpty() || area.contains((int) (i % (size_t) width), (int) (i / (size_t) width))))
        {
            const juce::Rectangle<int> pixel((int) (i % (size_t) width), (int) (i / (size_t) width), 1, 1);
            box = any ? box.getUnion(pixel) : pixel;
            any = true;
        }
    found = box;
    return any;
}
#endif
} // namespace

int learnFromEditor(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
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

    sendController(*plugin, 3, 20, 33);
    std::cout << "value-before-learn " << juce::String(masterValue(*plugin), 4) << std::endl;

    juce::Point<int> origin;
    auto window = screen.openEditorOnScreen(*plugin, 500, origin, error);
    if (window == nullptr)
        return fail(error);

    int width = 0, height = 0;
    const auto beforeMenu = screen.capture(width, height);
    // Waits (up to 20 s) for new pixels of `colour` on the screen, or for them to go.
    auto colourShows = [&](uint32_t colour, juce::Rectangle<int>& found) {
        return findNewColour(beforeMenu, screen.capture(width, height), width, colour, found);
    };
    auto waitForColour = [&](uint32_t colour, juce::Rectangle<int>& found) {
        return runUntil([&] { return colourShows(colour, found); }, 20000);
    };

    // A window that has only just been mapped may miss the first click: try again.
    juce::Rectangle<int> learnItem;
    bool menuOpened = false;
    for (int attempt = 0; attempt < 3 && !menuOpened; ++attempt)
    {
        screen.click(origin + masterFader, 3); // right button
        menuOpened = waitForColour(0xee1100, learnItem); // the item's red text
    }
    if (!menuOpened)
        return fail("no menu with \"Start MIDI Learn\" opened");
    std::cout << "menu-item-found" << std::endl;
    screen.click(learnItem.getCentre(), 1);

    juce::Rectangle<int> frame;
    if (!waitForColour(0xff0000, frame)) // the learn window's red frame
        return fail("no learn window opened");
    std::cout << "learn-window " << (frame.getPosition() - origin).toString() << std::endl;
    sendController(*plugin, 3, 20, 100); // captured by the learn, and drives the fader at once
    screen.click(frame.getPosition() + doneButton - learnWindowOrigin, 1);
    // The learn has ended once its window is gone (no new red left where its
    // frame was): only then may other controllers come.
    auto frameGone = [&] {
        juce::Rectangle<int> left;
        return !findNewColour(beforeMenu, screen.capture(width, height), width, 0xff0000, left, frame);
    };
    if (!runUntil(frameGone, 20000))
        return fail("the learn window did not close on \"Done\"");

    sendController(*plugin, 3, 20, 33);
    runUntil([&] { return std::abs(masterValue(*plugin) - 33.0f / 127.0f) < 1.0e-4f; }, 20000);
    std::cout << "value-after-learn " << juce::String(masterValue(*plugin), 4) << std::endl;
    sendController(*plugin, 3, 21, 90);
    std::cout << "value-other-cc " << juce::String(masterValue(*plugin), 4) << std::endl;

    plugin->editorBeingDeleted(window.get());
    window.reset();
    runFor(100);
    plugin->releaseResources();
    return 0;
#endif
}
