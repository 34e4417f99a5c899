#pragma once
// The frame the editor's full-window panels (edit parameters, global settings)
// draw: the window beneath dimmed, a black inner area with a grey title bar
// holding the title, and a grey border. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints the whole panel: dims everything, then fills `innerArea` (in the
    panel's coordinates) and draws its 30 px title bar and 2 px border. */
void paintPanelFrame(juce::Graphics& g, juce::Rectangle<int> innerArea, const juce::String& title);
