#pragma once
// Hands the framework's X event handler the events that Xlib has already read
// off the X connection but that no event loop has been woken for (Linux; a
// no-op elsewhere).
//
// The framework's message loop, and a host's run loop in both plug-in formats,
// run the X event handler only when the connection's socket turns readable.
// Any Xlib call that waits for a reply reads every event that has arrived by
// then into Xlib's own queue and leaves the socket empty: an XSync on the
// message thread, or the OpenGL render thread presenting a frame. Such events
// then wait for the next byte the X server sends, which may never come before
// the window closes. A button release read that way while the program list
// fades in is the example that matters: the editor closes with the framework's
// mouse source still believing the button held, and the next editor's first
// press is taken as part of that drag and reaches no component.
//
// A timer on the message thread asks Xlib, without waiting, whether events are
// queued (reading what the socket holds if its queue is empty) and, when there
// are, runs the X event handler at once.

#include <juce_events/juce_events.h>

class XEventQueuePump : private juce::Timer
{
public:
    XEventQueuePump();
    ~XEventQueuePump() override;

    /** Runs the X event handler when events wait in Xlib's queue or on the
        connection; true when it did. Message thread. */
    static bool dispatchWaitingEvents();

    static constexpr int intervalMs = 10; // how long a stranded event may wait at most (plus the host's idle period)

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE(XEventQueuePump)
};
