#pragma once
// The five window sizes of the window-size setting (glb_wsz). The editor is
// designed at 1340 x 700 and scaled as a whole by one transform.

struct WindowSizeOption
{
    char name[8]; // as the settings page lists it
    float scale;  // factor on the 1340 x 700 design size
};

constexpr int numWindowSizeOptions = 5;
extern const WindowSizeOption windowSizeOptions[numWindowSizeOptions];

constexpr int designWidth = 1340;
constexpr int designHeight = 700;

/** The row for a stored setting; values outside 0..4 (a hand-edited settings
    file) are limited to the nearest row, so the table is never read outside. */
const WindowSizeOption& windowSizeOptionFor(int setting) noexcept;

/** int(1340 x scale) and int(700 x scale), each product in single precision,
    truncated (0.9 gives 1206 x 630). */
int scaledEditorWidth(float scale) noexcept;
int scaledEditorHeight(float scale) noexcept;
