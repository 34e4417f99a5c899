// The large pictures: the front panel with keyboard bed and pedalboard, the top
// bar and its buttons, the bottom strip and the about screen.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{

/** 1340 x 1013: instrument panel, keyboard bed and the pedalboard of four effects. */
juce::Image panelBackground();

/** 1340 x 15: the strip across the bottom of the main page, cut from the panel
    below the keys and shaded towards the window's edge. */
juce::Image cablesStrip (const juce::Image& background);

/** 1340 x 118: the top bar behind the program buttons and the program name. */
juce::Image topBarBackground();

/** A top-bar button, two frames of 42 px: released / pressed. */
juce::Image topBarButton (int width, const juce::String& text);

/** A top-bar arrow button (previous or next), two frames of 42 px. */
juce::Image topBarArrow (bool forward);

/** 348 x 84: the page switch, frame 0 MAIN lit, frame 1 EFFECTS lit. */
juce::Image pageSwitch();

/** 1340 x 700: the about screen, with a miniature of the instrument. The credits
    label (604, 392, 420, 140) is written in black over a light card. */
juce::Image aboutScreen (const juce::Image& instrumentMiniature);

} // namespace art
