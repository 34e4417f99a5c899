/*
 * Defines the parameter and global-setting tables declared in the header, and the id lookups over
 * the parameter table. Each parameter row holds a group, id, display name, maximum, default value,
 * default controller and colour. A row's position is the parameter index used elsewhere, for
 * instance by MidiMap's defaults and by the map and state readers. Both lookups scan the rows from
 * the first and return the index of the first exact, case-sensitive match, or -1.
 */
#include "ParameterTable.h"

#include <cstring>
#include <juce_core/juce_core.h>

// clang-format off
const ParameterInfo parameterTable[numParameters] = {
    { "syn_brs", "flt_atk", "Brass Filter Attack", 127, 64, -1, 0 },
    { "syn_brs", "flt_dcy", "Brass Filter Decay", 127, 64, -1, 0 },
    { "syn_brs", "flt_rng", "Brass Filter Range", 127, 64, -1, 0 },
    { "syn_brs", "flt_res", "Brass Filter Resonance", 127, 0, -1, 0 },
    { "syn_brs", "brs_tog", "Brass Section On/Off", 1, 0, -1, 0 },
    { "syn_brs", "brs_vol", "Brass Section Volume", 127, 64, -1, 0 },
    { "syn_str", "seq_low", "Strings EQ Low", 127, 64, -1, 0 },
    { "syn_str", "seq_mid", "Strings EQ Middle", 127, 64, -1, 0 },
    { "syn_str", "seq_hig", "Strings EQ High", 127, 64, -1, 0 },
    { "syn_str", "sft_f16", "Strings Octave 16'", 1, 0, -1, 0 },
    { "syn_str", "sft_f08", "Strings Octave 8'", 1, 1, -1, 0 },
    { "syn_str", "sln_crs", "Strings Length Crescendo", 127, 0, -1, 0 },
    { "syn_str", "sln_sus", "Strings Length Sustain", 127, 72, -1, 0 },
    { "syn_str", "sln_vol", "Strings Section Volume", 127, 64, -1, 0 },
    { "syn_mod", "mod_dln", "Modulation Delay Length", 127, 64, -1, 0 },
    { "syn_mod", "mod_rat", "Modulation Rate", 127, 80, -1, 0 },
    { "syn_mod", "mod_dep", "Modulation Depth", 127, 0, 1, 0 },
    { "syn_mod", "mod_dst", "Modulation Destination", 1, 1, -1, 0 },
    { "syn_com", "com_trs", "Transpose Up/Down", 1, 1, -1, 0 },
    { "syn_com", "com_mst", "Master Volume", 127, 127, 7, 0 },
    { "efx_geq", "geq_b01", "Graph.EQ: 120 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b02", "Graph.EQ: 250 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b03", "Graph.EQ: 500 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b04", "Graph.EQ: 1000 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b05", "Graph.EQ: 2500 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b06", "Graph.EQ: 5000 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_b07", "Graph.EQ: 12000 Hz", 127, 64, -1, 0 },
    { "efx_geq", "geq_vol", "Graph.EQ: Volume", 127, 64, -1, 0 },
    { "efx_geq", "geq_byp", "Graph.EQ: Bypass", 1, 0, -1, 0 },
    { "efx_pha", "pha_rat", "Phaser: Rate", 127, 24, -1, 0 },
    { "efx_pha", "pha_dep", "Phaser: Depth", 127, 64, -1, 0 },
    { "efx_pha", "pha_man", "Phaser: Manual", 127, 64, -1, 0 },
    { "efx_pha", "pha_fbk", "Phaser: Feedback", 127, 32, -1, 0 },
    { "efx_pha", "pha_typ", "Phaser: Type I or II", 1, 0, -1, 0 },
    { "efx_pha", "pha_byp", "Phaser: Bypass", 1, 0, -1, 0 },
    { "efx_cho", "cho_rat", "Chorus: Rate", 127, 24, -1, 0 },
    { "efx_cho", "cho_dep", "Chorus: Depth", 127, 64, -1, 0 },
    { "efx_cho", "cho_fbk", "Chorus: Feedback", 127, 32, -1, 0 },
    { "efx_cho", "cho_byp", "Chorus: Bypass", 1, 0, -1, 0 },
    { "efx_dly", "dly_tim", "Delay: Time", 127, 64, -1, 0 },
    { "efx_dly", "dly_fbk", "Delay: Feedback", 127, 64, -1, 0 },
    { "efx_dly", "dly_lev", "Delay: Level", 127, 64, -1, 0 },
    { "efx_dly", "dly_mrt", "Delay: Mod.Rate", 127, 16, -1, 0 },
    { "efx_dly", "dly_mdp", "Delay: Mod.Depth", 127, 0, -1, 0 },
    { "efx_dly", "dly_byp", "Delay: Bypass", 1, 0, -1, 0 },
    { "syn_edt", "edt_tgl", "Global Tuning", 127, 64, -1, 0xFF922820 },
    { "syn_edt", "edt_t01", "Tuning C", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t02", "Tuning C#", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t03", "Tuning D", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t04", "Tuning D#", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t05", "Tuning E", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t06", "Tuning F", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t07", "Tuning F#", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t08", "Tuning G", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t09", "Tuning G#", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t10", "Tuning A", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t11", "Tuning A#", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_t12", "Tuning B", 127, 64, -1, 0xFFE9E1B9 },
    { "syn_edt", "edt_nsl", "Noise Level", 127, 32, -1, 0xFF87500F },
    { "syn_edt", "edt_smd", "Sustain Mod", 1, 0, -1, 0xFF87500F },
    { "syn_edt", "edt_bvt", "Brass VCF Type", 1, 0, -1, 0xFF87500F },
    { "syn_edt", "edt_chw", "Chorus Width", 127, 127, -1, 0xFF8B699B },
    { "syn_edt", "edt_chf", "Chorus Filter", 127, 100, -1, 0xFF8B699B },
    { "syn_edt", "edt_chb", "Chorus Bypass", 1, 0, -1, 0xFF8B699B },
    { "efx_rev", "rev_lev", "Reverb: Level", 127, 24, 91, 0xFF4895CA },
    { "efx_rev", "rev_dcy", "Reverb: Decay", 127, 64, -1, 0xFF4895CA },
    { "efx_rev", "rev_dmp", "Reverb: Damp", 127, 64, -1, 0xFF4895CA },
    { "efx_rev", "rev_rsz", "Reverb: Room Size", 127, 64, -1, 0xFF4895CA },
};

// Rows follow GlobalSettingIndex order, glb_stt at 0 through glb_rpc at 4, so an enum value
// indexes this table directly. A setting starts at minValue plus defaultValue: Window Size starts
// at 0 + 2 = 2 within 0..4, and MIDI Channel starts at 0 within 0..16.
const GlobalSetting globalSettingTable[numGlobalSettings] = {
    { "glb_stt", "Show Tool Tips", 0, 1, 1, "Show tooltips like this on all UI controls" },
    { "glb_wsz", "Window Size", 0, 4, 2, "Change the UI size" },
    { "glb_ogl", "Use OpenGL", 0, 1, 1, "Enable OpenGL support for smoother animations, disable in case you see glitches" },
    { "glb_mch", "MIDI Channel", 0, 16, 0, "Select the MIDI channel. OMNI will respond to all channels" },
    { "glb_rpc", "Receive MIDI Program", 0, 1, 0, "Decide wether or not to respond to Midi Program Change events. This will not work with the VST3 version" },
};
// clang-format on

int findParameterIndex(const char* id)
{
    // strcmp must not be given a null pointer, so null is answered before the scan.
    if (id == nullptr)
        return -1;
    // The scan is linear over all numParameters rows. strcmp needs both strings NUL-terminated,
    // and the id arrays hold one because each shorter literal leaves the rest of its 16 bytes
    // zero.
    for (int i = 0; i < numParameters; ++i)
        if (std::strcmp(parameterTable[i].id, id) == 0)
            return i;
    // Reached when no row matched, whether the case differs, characters are added or the id is
    // unknown.
    return -1;
}

// Rows are scanned in the same order as in the char pointer overload, and the first row whose id
// compares equal is returned.
int findParameterIndex(const juce::String& id)
{
    // A string with an embedded NUL or non-ASCII text can never equal a table id;
    // comparing the whole juce::String keeps that exact.
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterTable[i].id)
            return i;
    // Shown callers such as readMap and setStateInformation skip an element when the result is -1,
    // so an unknown ID attribute is ignored rather than rejecting the whole document.
    return -1;
}
