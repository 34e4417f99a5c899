#pragma once
// Test helper: X events that reach the framework's own X connection during a
// wait for a reply, so that Xlib holds them in its queue and the connection's
// socket is empty again, as after any Xlib call that waits for a reply (the
// state in which no event loop is woken for them). Linux with X only; elsewhere
// every helper answers false or -1.
#include <juce_gui_basics/juce_gui_basics.h>

namespace zvtest
{
/** A window manager's close request for `peer`'s window, stranded as above. */
bool strandCloseRequest(juce::ComponentPeer& peer);

/** A left button press and release at `position` (the peer's own pixels),
    stranded as above. */
bool strandLeftClick(juce::ComponentPeer& peer, juce::Point<int> position);

/** How many events Xlib holds for the framework's connection, not reading the
    socket; -1 without X. */
int eventsHeldByXlib();
} // namespace zvtest
