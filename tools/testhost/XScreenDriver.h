#pragma once
// Real X pointer events (XTest) and screen captures for the test host's editor
// commands, so that the window system routes clicks as it does a user's.
// Built only where X11 with XTest was found (ZV_HAS_XTEST).
#if ZV_HAS_XTEST
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

class XScreenDriver
{
public:
    /** Also makes the process survive a closed plug-in window being cleared
        (tolerateClearingClosedPluginWindows): each editor command closes its editor. */
    XScreenDriver();
    ~XScreenDriver();

    /** True when the display is open and has the XTest extension. */
    bool usable() const noexcept { return display != nullptr && hasXTest; }

    /** A press and release, `holdMs` apart, of `button` (1 left, 3 right) at a
        screen position; JUCE's messages run in between and for a while after. */
    void click(juce::Point<int> at, unsigned int button, int holdMs = 80);

    /** Moves the pointer to a screen position, and nothing more. */
    void move(juce::Point<int> to);

    /** The screen's size in pixels. */
    juce::Rectangle<int> screenArea();

    /** Where the X server has a desktop window's top left corner now, in screen
        coordinates. JUCE's own idea of it can lag behind a window manager that
        has just framed and placed the window. */
    juce::Point<int> screenPositionOf(juce::Component& window);

    /** The whole screen as 0xRRGGBB values, row by row. */
    std::vector<uint32_t> capture(int& width, int& height);

    /** A part of the screen (screen coordinates) as 0xRRGGBB values, row by
        row; empty when it is not wholly on the screen. */
    std::vector<uint32_t> capture(juce::Rectangle<int> area);

    /** True when each of red, green and blue of `pixel` (0xRRGGBB) lies within
        `tolerance` of `colour`'s. */
    static bool nearColour(uint32_t pixel, uint32_t colour, int tolerance);

    /** True when at least a tenth of the area (screen coordinates) is drawn, not black. */
    bool drawn(juce::Rectangle<int> area);

    /** Opens the plug-in's editor (1340 x 700) in a desktop window, waits until
        its top bar shows on the screen (mapped, placed by the window manager and
        painted, however long that takes), runs JUCE's messages `settleMs` more
        (the rest painted, the editor's timers running) and gives where the X
        server has the window then in `origin`. nullptr, with `error` set, when
        the plug-in gives no editor, the editor has another size or it never
        shows. */
    std::unique_ptr<juce::AudioProcessorEditor> openEditorOnScreen(juce::AudioPluginInstance& plugin, int settleMs,
                                                                   juce::Point<int>& origin, juce::String& error);

private:
    Display* display = nullptr;
    bool hasXTest = false;

    JUCE_DECLARE_NON_COPYABLE(XScreenDriver)
};

/** From now on the process survives one kind of X error, not the plug-in's:
    JUCE's VST2 host window clears the plug-in's window area when it paints,
    and a request of that kind can reach the server just after the plug-in has
    destroyed that window on closing its editor (BadWindow on ClearArea). A
    JUCE application ignores X errors; this console host runs with Xlib's
    default handler, which ends the process. Every other X error still goes to
    the handler that was in place (printed, and the process ends). */
void tolerateClearingClosedPluginWindows();
#endif
