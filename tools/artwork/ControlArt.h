// Pictures of the panel's controls: fader handles, push buttons, switches,
// footswitches, lamps and knob filmstrips. Frames are stacked vertically;
// everything around a control is transparent so the panel print shows through.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{

/** Knob body radius for a knob frame of `size` pixels; the panel prints its scale outside it. */
float knobRadius (int size) noexcept;

juce::Image faderHandle();     // 37 x 38
juce::Image eqFaderHandle();   // 44 x 36

/** 52 x 258, frames off / pressed / on: a jewel lamp over a latching square cap.
    With `pilotDot` the cap carries its own state dot (the lamp above is the
    modulation light, not the button's). */
juce::Image pushButton (juce::Colour accent, const juce::String& capText, bool lampLitWhenOn, bool pilotDot);

/** 52 x 45: the lit jewel lamp that covers the upper part of push_mod. */
juce::Image modulationLight();

/** 42 x 54, frames off (one octave down) / on (normal). */
juce::Image transposeSwitch();

/** 44 x 88, frames released / pressed: a stomp switch. */
juce::Image footswitch();

/** An LED with its bezel, frames dark / lit; frameHeight is the frame's height. */
juce::Image ledLamp (int width, int frameHeight, juce::Colour colour);

/** 47 x 116, frames type I (lever down) / type II (lever up). */
juce::Image leverSwitch();

/** size x (97 x size): a knob turning over 270 degrees, frame 0 at the minimum. */
juce::Image knobStrip (int size, juce::Colour capTint);

} // namespace art
