// The framework's X declarations (its display, X11 types) in this file only,
// where the X macros cannot meet the project's own headers.
#include <juce_core/juce_core.h> // the platform macros
#if ZV_TEST_HAS_X11 && (JUCE_LINUX || JUCE_BSD)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #define ZV_STRANDED_EVENTS_HAVE_X 1
#endif
#include "XStrandedEvents.h"

#if ZV_STRANDED_EVENTS_HAVE_X
namespace
{
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** Sends `events` to the window over the framework's own connection, then
    waits for the answer to a sync on it: the server delivers the events
    before that answer, so Xlib reads them into its queue while it waits. */
bool sendAndStrand(::Window window, XEvent* events, int count)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    for (int i = 0; i < count; ++i)
        if (XSendEvent(display, window, False, NoEventMask, &events[i]) == 0)
            return false;
    XSync(display, False);
    return true;
}

::Window windowOf(juce::ComponentPeer& peer) { return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(); }
} // namespace

namespace zvtest
{
bool strandCloseRequest(juce::ComponentPeer& peer)
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowOf(peer);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    return sendAndStrand(event.xclient.window, &event, 1);
}

bool strandLeftClick(juce::ComponentPeer& peer, juce::Point<int> position)
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    const auto window = windowOf(peer);
    const auto screen = peer.localToGlobal(position.toFloat()).roundToInt();
    XEvent events[2] {};
    for (auto& e : events)
    {
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.time = CurrentTime;
        e.xbutton.x = position.x;
        e.xbutton.y = position.y;
        e.xbutton.x_root = screen.x;
        e.xbutton.y_root = screen.y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
    }
    events[0].xbutton.type = ButtonPress;
    events[0].xbutton.state = 0;
    events[1].xbutton.type = ButtonRelease;
    events[1].xbutton.state = Button1Mask; // the state before the release: the button held
    return sendAndStrand(window, events, 2);
}

int eventsHeldByXlib()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return -1;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    return XEventsQueued(display, QueuedAlready);
}
} // namespace zvtest
#else
namespace zvtest
{
bool strandCloseRequest(juce::ComponentPeer&) { return false; }
bool strandLeftClick(juce::ComponentPeer&, juce::Point<int>) { return false; }
int eventsHeldByXlib() { return -1; }
} // namespace zvtest
#endif
