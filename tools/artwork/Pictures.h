// The list of every picture the editor embeds, with its size and frame layout,
// and the composites used to look at them together.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace art
{

using PictureSet = std::map<juce::String, juce::Image>;

struct Picture
{
    juce::String fileName;     // as embedded: "fader.png" becomes fader_png
    int width, height;
    int frames;                // frames stacked vertically (key pictures: released and pressed halves)
    std::function<juce::Image (const PictureSet& drawnSoFar)> draw;

    /** "vertical" for a filmstrip or key picture, "single" for one frame. */
    juce::String orientation() const { return frames > 1 ? "vertical" : "single"; }
};

/** Every picture, in drawing order (the about screen, which shows the others, comes last). */
const std::vector<Picture>& allPictures();

/** The whole 1340 x 1013 front panel: background, every control at its place and
    value, the keyboard with the given notes held. */
juce::Image frontPanelComposite (const PictureSet& pictures, const juce::Array<int>& heldNotes = {});

/** The 1340 x 700 window as the player sees it: top bar over the front panel's main
    half (with the bottom strip) or its effects half. */
juce::Image windowComposite (const PictureSet& pictures, bool effectsPage, const juce::Array<int>& heldNotes = {});

} // namespace art
