/*
 * Drives the X display for the test host. XTest fakes pointer motion and button presses so clicks
 * reach windows as a user's would, and XGetImage reads screen pixels as 0xRRGGBB values for
 * checks. The constructor opens the default display and installs the error handler once; the other
 * methods use the display without checking it, so they rely on usable(). openEditorOnScreen ties
 * these together: it polls captures of the editor's top bar, placed by the server's own
 * coordinates, until enough of it is drawn.
 */
#include "XScreenDriver.h"

#include "HostSupport.h"

#include <cstdlib>

#if ZV_HAS_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
XErrorHandler previousErrorHandler = nullptr;

// Returning 0 swallows only BadWindow from ClearArea; any other error goes to the handler that was
// installed before, or is dropped if there was none.
int handleXError(Display* display, XErrorEvent* error)
{
    constexpr unsigned char clearAreaRequest = 61; // X_ClearArea in the core protocol
    if (error->error_code == BadWindow && error->request_code == clearAreaRequest)
        return 0;
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}
} // namespace

void tolerateClearingClosedPluginWindows()
{
    // The guard stops a second call from chaining handleXError to itself, which would make every
    // unhandled error recurse forever.
    if (previousErrorHandler == nullptr)
        previousErrorHandler = XSetErrorHandler(handleXError);
}

XScreenDriver::XScreenDriver() : display(XOpenDisplay(nullptr))
{
    tolerateClearingClosedPluginWindows(); // every command that drives an editor on screen closes it
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XTest is probed only on an open display; its version numbers are fetched but not checked.
    hasXTest = display != nullptr && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0;
}

XScreenDriver::~XScreenDriver()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void XScreenDriver::click(juce::Point<int> at, unsigned int button, int holdMs)
{
    move(at);
    // The pause lets the window see the pointer arrive before the press, and each XFlush sends its
    // event at once instead of leaving it in Xlib's buffer.
    runFor(100);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
    runFor(holdMs);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    runFor(400);
}

void XScreenDriver::move(juce::Point<int> to)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), to.x, to.y, CurrentTime);
    XFlush(display);
}

juce::Rectangle<int> XScreenDriver::screenArea()
{
    // Two arguments give a rectangle at 0,0, so screen areas and captures share the root window's
    // coordinates.
    return { DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)) };
}

juce::Point<int> XScreenDriver::screenPositionOf(juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return window.getScreenPosition();
    int x = 0, y = 0;
    ::Window child = 0;
    // Translates the peer window's own 0,0 into root coordinates; with no peer or a failed
    // translation, JUCE's position is used.
    if (!XTranslateCoordinates(display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                               DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return window.getScreenPosition();
    return { x, y };
}

std::vector<uint32_t> XScreenDriver::capture(int& width, int& height)
{
    const auto screen = screenArea();
    width = screen.getWidth();
    height = screen.getHeight();
    auto pixels = capture(screen);
    if (pixels.empty()) // not captured: a black screen of the right size
        pixels.assign((size_t) width * (size_t) height, 0);
    return pixels;
}

std::vector<uint32_t> XScreenDriver::capture(juce::Rectangle<int> area)
{
    // XGetImage fails for an area outside the root window, so such areas give an empty result
    // instead.
    if (area.isEmpty() || !screenArea().contains(area))
        return {};
    std::vector<uint32_t> pixels;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        pixels.reserve((size_t) area.getWidth() * (size_t) area.getHeight());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back((uint32_t) (XGetPixel(image, x, y) & 0xffffff));
        XDestroyImage(image);
    }
    return pixels;
}

bool XScreenDriver::nearColour(uint32_t pixel, uint32_t colour, int tolerance)
{
    // For example, 0x102030 against 0x10203a with tolerance 8 fails on blue, whose channels differ
    // by 10.
    for (int shift : { 16, 8, 0 })
        if (std::abs((int) ((pixel >> shift) & 0xff) - (int) ((colour >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

bool XScreenDriver::drawn(juce::Rectangle<int> area)
{
    const auto pixels = capture(area);
    int lit = 0;
    for (auto p : pixels)
        lit += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 48 ? 1 : 0;
    // For the 770 x 40 top bar, 3080 of its 30800 pixels must be drawn; an empty capture always
    // gives false.
    return !pixels.empty() && lit * 10 >= (int) pixels.size();
}

std::unique_ptr<juce::AudioProcessorEditor> XScreenDriver::openEditorOnScreen(juce::AudioPluginInstance& plugin,
                                                                              int settleMs, juce::Point<int>& origin,
                                                                              juce::String& error)
{
    auto window = openEditorWindow(plugin);
    if (window == nullptr)
        error = "createEditor gave nothing";
    else if (window->getWidth() != 1340 || window->getHeight() != 700)
        error = "the editor is not 1340 x 700";
    else
    {
        // The top bar's picture from the MAIN/EFFECTS switch to the program
        // name: black until drawn. Its place is asked of the X server each time,
        // since the window manager may still be framing and placing the window.
        const juce::Rectangle<int> topBarStrip { 60, 12, 770, 40 };
        if (runUntil([&] { return drawn(topBarStrip + screenPositionOf(*window)); }))
        {
            runFor(settleMs);
            origin = screenPositionOf(*window);
            return window;
        }
        error = "the editor's top bar did not show";
    }
    // The plug-in is told its editor is going before the unique_ptr deletes it on return.
    if (window != nullptr)
        plugin.editorBeingDeleted(window.get());
    return nullptr;
}
#endif
