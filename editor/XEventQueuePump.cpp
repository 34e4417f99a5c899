#include "XEventQueuePump.h"

#include <juce_core/juce_core.h> // the platform macros

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 // The framework's own way into its event loop's file-descriptor callbacks
 // (its VST3 wrapper forwards the host's run loop through it).
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

XEventQueuePump::XEventQueuePump()
{
#if JUCE_LINUX || JUCE_BSD
    startTimer(intervalMs);
#endif
}

XEventQueuePump::~XEventQueuePump() { stopTimer(); }

bool XEventQueuePump::dispatchWaitingEvents()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    int waiting = 0, connection = -1;
    {
        // Shared with the OpenGL render thread, which locks it around its own calls.
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();
        // What Xlib holds, and what the socket holds if that is nothing; never waits.
        waiting = x->xEventsQueued(display, QueuedAfterReading);
        connection = x->xConnectionNumber(display);
    }
    if (waiting <= 0 || connection < 0)
        return false;

    // The handler takes every event from the queue (and the socket) in turn.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
    return true;
#else
    return false;
#endif
}

void XEventQueuePump::timerCallback() { dispatchWaitingEvents(); }
