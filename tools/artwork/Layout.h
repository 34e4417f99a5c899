// Where the front panel's controls sit, in the panel's own 1340 x 1013 space.
// The background is painted around these rectangles (fader slots, knob scales,
// labels), and the preview places each control's picture on them. The values
// must stay equal to the front panel's layout in editor/MainSection.cpp.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{

enum class ControlKind
{
    fader,       // ImgVerticalSlider with fader.png
    eqFader,     // ImgVerticalSlider with eq_fader.png
    pushButton,  // 3-frame toggle: off, pressed, on
    toggle,      // 2-frame toggle: off, on
    footswitch,  // 2-frame momentary: released, pressed
    lamp,        // 2-frame lamp: dark, lit (the modulation light: 1 frame)
    knob         // 97-frame filmstrip
};

struct PanelControl
{
    const char* id;        // parameter id, or the light's member name
    const char* label;     // printed on the panel next to the control ("" = none)
    ControlKind kind;
    const char* picture;   // file name in resources/artwork
    int frames;
    int x, y, w, h;
    float previewValue;    // the parameter's default, for the preview only
};

/** The 50 pictured controls of the front panel (the keyboard is separate). */
inline const PanelControl panelControls[] =
{
    { "flt_atk", "ATTACK",   ControlKind::fader, "fader.png", 1,  87, 232, 37, 104, 64 / 127.0f },
    { "flt_dcy", "DECAY",    ControlKind::fader, "fader.png", 1, 139, 232, 37, 104, 64 / 127.0f },
    { "flt_rng", "RANGE",    ControlKind::fader, "fader.png", 1, 191, 232, 37, 104, 64 / 127.0f },
    { "flt_res", "RESON.",   ControlKind::fader, "fader.png", 1, 243, 232, 37, 104, 0.0f },
    { "brs_vol", "VOLUME",   ControlKind::fader, "fader.png", 1, 348, 232, 37, 104, 64 / 127.0f },
    { "seq_low", "LOW",      ControlKind::fader, "fader.png", 1, 452, 232, 37, 104, 64 / 127.0f },
    { "seq_mid", "MID",      ControlKind::fader, "fader.png", 1, 504, 232, 37, 104, 64 / 127.0f },
    { "seq_hig", "HIGH",     ControlKind::fader, "fader.png", 1, 555, 232, 37, 104, 64 / 127.0f },
    { "sln_crs", "CRESC.",   ControlKind::fader, "fader.png", 1, 747, 232, 37, 104, 0.0f },
    { "sln_sus", "SUSTAIN",  ControlKind::fader, "fader.png", 1, 799, 232, 37, 104, 72 / 127.0f },
    { "sln_vol", "VOLUME",   ControlKind::fader, "fader.png", 1, 851, 232, 37, 104, 64 / 127.0f },
    { "mod_dln", "DELAY",    ControlKind::fader, "fader.png", 1, 955, 232, 37, 104, 64 / 127.0f },
    { "mod_rat", "RATE",     ControlKind::fader, "fader.png", 1, 1007, 232, 37, 104, 80 / 127.0f },
    { "mod_dep", "DEPTH",    ControlKind::fader, "fader.png", 1, 1059, 232, 37, 104, 0.0f },
    { "com_mst", "VOLUME",   ControlKind::fader, "fader.png", 1, 1215, 232, 37, 104, 1.0f },

    { "brs_tog", "BRASS",    ControlKind::pushButton, "push_brass.png", 3, 288, 223, 52, 86, 0.0f },
    { "sft_f16", "16'",      ControlKind::pushButton, "push_16.png",    3, 618, 223, 52, 86, 0.0f },
    { "sft_f08", "8'",       ControlKind::pushButton, "push_8.png",     3, 670, 223, 52, 86, 1.0f },
    { "mod_dst", "DEST.",    ControlKind::pushButton, "push_mod.png",   3, 1104, 223, 52, 86, 1.0f },
    { "com_trs", "OCTAVE",   ControlKind::toggle,     "transpose.png",  2, 649, 309, 42, 27, 1.0f },
    { "modulationLed", "",   ControlKind::lamp,       "mod_light.png",  1, 1104, 223, 52, 45, 1.0f },

    { "geq_byp", "",         ControlKind::footswitch, "eq_push.png", 2, 293, 918, 44, 44, 0.0f },
    { "eqLed",   "",         ControlKind::lamp,       "eq_led.png",  2, 268, 918, 25, 44, 1.0f },
    { "geq_b01", "120",      ControlKind::eqFader, "eq_fader.png", 1, 114, 822, 44, 96, 64 / 127.0f },
    { "geq_b02", "250",      ControlKind::eqFader, "eq_fader.png", 1, 138, 822, 44, 96, 64 / 127.0f },
    { "geq_b03", "500",      ControlKind::eqFader, "eq_fader.png", 1, 162, 822, 44, 96, 64 / 127.0f },
    { "geq_b04", "1K",       ControlKind::eqFader, "eq_fader.png", 1, 186, 822, 44, 96, 64 / 127.0f },
    { "geq_b05", "2.5K",     ControlKind::eqFader, "eq_fader.png", 1, 211, 822, 44, 96, 64 / 127.0f },
    { "geq_b06", "5K",       ControlKind::eqFader, "eq_fader.png", 1, 235, 822, 44, 96, 64 / 127.0f },
    { "geq_b07", "12K",      ControlKind::eqFader, "eq_fader.png", 1, 259, 822, 44, 96, 64 / 127.0f },
    { "geq_vol", "LEVEL",    ControlKind::eqFader, "eq_fader.png", 1, 292, 822, 44, 96, 64 / 127.0f },

    { "pha_byp", "",         ControlKind::footswitch, "ph_push.png",   2, 458, 918, 44, 44, 0.0f },
    { "pha_typ", "",         ControlKind::toggle,     "ph_switch.png", 2, 501, 784, 47, 58, 0.0f },
    { "phaserLed", "",       ControlKind::lamp,       "ph_led.png",    2, 501, 730, 44, 44, 1.0f },
    { "pha_dep", "DEPTH",    ControlKind::knob, "ph_knob.png", 97, 426, 729, 47, 47, 64 / 127.0f },
    { "pha_fbk", "FEEDBACK", ControlKind::knob, "ph_knob.png", 97, 426, 788, 47, 47, 32 / 127.0f },
    { "pha_rat", "RATE",     ControlKind::knob, "ph_knob.png", 97, 426, 847, 47, 47, 24 / 127.0f },
    { "pha_man", "MANUAL",   ControlKind::knob, "ph_knob.png", 97, 501, 847, 47, 47, 64 / 127.0f },

    { "cho_byp", "",         ControlKind::footswitch, "ch_push.png", 2, 799, 918, 44, 44, 0.0f },
    { "chorusLed", "",       ControlKind::lamp,       "ch_led.png",  2, 799, 889, 44, 29, 1.0f },
    { "cho_dep", "DEPTH",    ControlKind::knob, "ch_knob.png", 97, 719, 799, 57, 57, 64 / 127.0f },
    { "cho_fbk", "FEEDBACK", ControlKind::knob, "ch_knob.png", 97, 793, 799, 57, 57, 32 / 127.0f },
    { "cho_rat", "RATE",     ControlKind::knob, "ch_knob.png", 97, 644, 799, 57, 57, 24 / 127.0f },

    { "dly_byp", "",         ControlKind::footswitch, "dl_push.png", 2, 993, 918, 44, 44, 0.0f },
    { "delayLed", "",        ControlKind::lamp,       "dl_led.png",  2, 1121, 730, 44, 44, 1.0f },
    { "dly_fbk", "FEEDBACK", ControlKind::knob, "dl_knob.png", 97, 1115, 799, 55, 55, 64 / 127.0f },
    { "dly_mrt", "RATE",     ControlKind::knob, "dl_knob.png", 97, 1115, 886, 55, 55, 16 / 127.0f },
    { "dly_lev", "LEVEL",    ControlKind::knob, "dl_knob.png", 97, 1190, 725, 55, 55, 64 / 127.0f },
    { "dly_tim", "TIME",     ControlKind::knob, "dl_knob.png", 97, 1190, 799, 55, 55, 64 / 127.0f },
    { "dly_mdp", "DEPTH",    ControlKind::knob, "dl_knob.png", 97, 1190, 886, 55, 55, 0.0f },
};

inline const PanelControl& findControl (const char* id)
{
    for (auto& c : panelControls)
        if (juce::String (c.id) == id)
            return c;
    jassertfalse;
    return panelControls[0];
}

/** The on-screen keyboard: 29 white keys of 41 px, notes 48..96. */
const juce::Rectangle<int> keyboardBounds { 77, 431, 1189, 254 };

/** The maker's and product's name plate; a click there opens the about screen. */
const juce::Rectangle<int> namePlateBounds { 104, 173, 324, 22 };

/** Panel size and the part of it that each page of the editor shows. */
constexpr int panelWidth = 1340, panelHeight = 1013;
constexpr int topBarHeight = 118;       // mask_preset covers this much of the window
constexpr int effectsPageOffset = 313;  // the effects half shows the panel from here down

/** Fader geometry: handle travel = control height - handle height. */
constexpr int faderHandleHeight = 38, eqFaderHandleHeight = 36;

/** Knobs turn over 270 degrees, from 7:30 to 4:30 o'clock. */
constexpr float knobStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float knobEndAngle   =  0.75f * juce::MathConstants<float>::pi;

} // namespace art
