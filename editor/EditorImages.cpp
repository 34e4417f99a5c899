/*
 * Lists each PNG the editor embeds, with its pixel size and frame count, and loads one by name; in
 * builds without ZV_HAS_BINARY_DATA the loader always returns a null image.
 */
#include "EditorImages.h"

#include <algorithm>
#include <cstring>

#if ZV_HAS_BINARY_DATA
 #include <BinaryData.h>
#endif

// Frames are stacked top to bottom, so one frame is height / frames: 4559 / 97 gives 47 px for
// ph_knob, and 258 / 3 gives 86 px for each push picture.
const EditorImageInfo editorImages[] = {
    { "background_png", 1340, 1013, 1 },
    { "mask_preset_png", 1340, 118, 1 },
    { "mask_cables_png", 1340, 15, 1 },
    { "main_fx_png", 348, 84, 2 },
    { "write_png", 67, 84, 2 },
    { "file_png", 60, 84, 2 },
    { "prev_png", 32, 84, 2 },
    { "next_png", 32, 84, 2 },
    { "edit_png", 85, 84, 2 },
    { "settings_png", 157, 84, 2 },
    { "help_png", 87, 84, 2 },
    { "fader_png", 37, 38, 1 },
    { "eq_fader_png", 44, 36, 1 },
    { "push_brass_png", 52, 258, 3 },
    { "push_16_png", 52, 258, 3 },
    { "push_8_png", 52, 258, 3 },
    { "push_mod_png", 52, 258, 3 },
    { "transpose_png", 42, 54, 2 },
    { "mod_light_png", 52, 45, 1 },
    { "eq_push_png", 44, 88, 2 },
    { "eq_led_png", 25, 88, 2 },
    { "ph_push_png", 44, 88, 2 },
    { "ph_switch_png", 47, 116, 2 },
    { "ph_led_png", 44, 88, 2 },
    { "ph_knob_png", 47, 4559, 97 },
    { "ch_push_png", 44, 88, 2 },
    { "ch_led_png", 44, 58, 2 },
    { "ch_knob_png", 57, 5529, 97 },
    { "dl_push_png", 44, 88, 2 },
    { "dl_led_png", 44, 88, 2 },
    { "dl_knob_png", 55, 5335, 97 },
    { "key_C_png", 41, 508, 2 },
    { "key_D_png", 41, 508, 2 },
    { "key_E_png", 41, 508, 2 },
    { "key_F_png", 41, 508, 2 },
    { "key_G_png", 41, 508, 2 },
    { "key_A_png", 41, 508, 2 },
    { "key_B_png", 41, 508, 2 },
    { "key_C_last_png", 41, 508, 2 },
    { "key_Cs_png", 27, 314, 2 },
    { "key_Ds_png", 27, 314, 2 },
    { "key_Fs_png", 27, 314, 2 },
    { "key_Gs_png", 27, 314, 2 },
    { "key_As_png", 27, 314, 2 },
    { "about_png", 1340, 700, 1 },
};

// Taken from the array's size, so the count follows the table when entries are added or removed.
const int numEditorImages = (int) (sizeof(editorImages) / sizeof(editorImages[0]));

juce::Image loadEditorImage(const char* resourceName)
{
    // In debug builds, a name missing from the table stops here; release builds skip the check.
    jassert(std::any_of(editorImages, editorImages + numEditorImages,
                        [resourceName](const EditorImageInfo& info) { return std::strcmp(info.name, resourceName) == 0; }));
#if ZV_HAS_BINARY_DATA
    int size = 0;
    // getNamedResource writes the byte count into size; a null pointer or a zero size falls
    // through to the null image.
    if (const char* data = BinaryData::getNamedResource(resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory(data, size);
#endif
    // Keeps the parameter counted as used when both the binary data and the assertion are compiled
    // out.
    juce::ignoreUnused(resourceName);
    return {};
}
