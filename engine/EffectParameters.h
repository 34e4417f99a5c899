#pragma once

class GraphicEq;
class Phaser;
class Chorus;
class Delay;
class Reverb;

/** Hands one effect parameter to the unit that owns it.

    index: parameter index; b: its normalised value (0..1 in normal use, passed on
    unchanged). Covers 20..27 (equaliser bands and volume), 29..33 (phaser),
    35..37 (chorus), 39..43 (delay) and 64..67 (reverb). The four effect switches
    (28, 34, 38, 44) and every other index change nothing here: the processor keeps
    the on/off flags and clears a unit when it is switched off.

    Runs on whichever thread applies the parameter; neither allocates nor waits. */
void applyEffectParameter (int index, float b, GraphicEq& graphicEq, Phaser& phaser, Chorus& chorus,
                           Delay& delay, Reverb& reverb) noexcept;
