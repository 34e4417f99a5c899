#pragma once
// The editor's embedded pictures: the list of every PNG built into the plug-in
// for the editor, with its size and frame count, and the one way to load them.

#include <juce_graphics/juce_graphics.h>

struct EditorImageInfo
{
    const char* name; // embedded resource name, e.g. "background_png" for background.png
    int width;        // pixels
    int height;       // pixels, all frames stacked vertically
    int frames;       // 1 for a single picture; the key pictures hold two halves
};

extern const EditorImageInfo editorImages[];
extern const int numEditorImages;

/** Decodes one embedded picture through juce::ImageCache, so every control that
    asks for the same name shares one decoded copy. An unknown or undecodable
    name gives a null image, which the controls draw as nothing (never a crash).
    Message thread. */
juce::Image loadEditorImage(const char* resourceName);
