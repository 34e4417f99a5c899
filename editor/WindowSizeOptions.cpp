/*
 * Table of the window-size rows and the scaled editor size for each row's factor.
 */
#include "WindowSizeOptions.h"

const WindowSizeOption windowSizeOptions[numWindowSizeOptions] = {
    { "Smaller", 0.8f }, { "Small", 0.9f }, { "Normal", 1.0f }, { "Large", 1.1f }, { "Larger", 1.25f },
};

const WindowSizeOption& windowSizeOptionFor(int setting) noexcept
{
    // A stored 7 reads row 4 ("Larger", 1.25), and -2 reads row 0 ("Smaller", 0.8).
    const int row = setting < 0 ? 0 : (setting >= numWindowSizeOptions ? numWindowSizeOptions - 1 : setting);
    return windowSizeOptions[row];
}

int scaledEditorWidth(float scale) noexcept
{
    // For example, a scale of 1.25 gives 1675, and 875 in scaledEditorHeight.
    const float product = (float) designWidth * scale;
    return (int) product;
}

int scaledEditorHeight(float scale) noexcept
{
    const float product = (float) designHeight * scale;
    return (int) product;
}
