#pragma once
// The two constant tables that define everything the plug-in exposes.
// A parameter's row number is its parameter index everywhere (host, engine,
// effects, programs, MIDI map, editor); its id is its key in every file.

#include <cstdint>

namespace juce { class String; }

constexpr int numParameters = 68;
constexpr int numGlobalSettings = 5;

struct ParameterInfo
{
    char group[16];       // section, e.g. "syn_brs"
    char id[16];          // seven characters, e.g. "flt_atk"
    char name[128];       // display name
    int32_t maxValue;     // 127 continuous, 1 switch
    int32_t defaultValue; // 0..maxValue
    int32_t defaultCc;    // default MIDI controller, -1 = none
    uint32_t colour;      // ARGB bar colour on the edit page, 0 = not shown there
};

struct GlobalSetting
{
    char id[16];
    char name[60];
    int32_t minValue;
    int32_t maxValue;     // 1 = on/off, larger = a choice
    int32_t defaultValue; // start value is minValue + defaultValue
    char help[256];
};

extern const ParameterInfo parameterTable[numParameters];
extern const GlobalSetting globalSettingTable[numGlobalSettings];

/** Index of the parameter whose id equals `id` exactly (case-sensitive), or -1. */
int findParameterIndex(const juce::String& id);

/** Same lookup for a plain NUL-terminated id; nullptr gives -1. */
int findParameterIndex(const char* id);

/** Global setting indices. */
enum GlobalSettingIndex
{
    settingShowTooltips = 0,
    settingWindowSize = 1,
    settingUseOpenGl = 2,
    settingMidiChannel = 3,
    settingReceiveProgramChange = 4
};
