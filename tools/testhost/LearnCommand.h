#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

/** zv_testhost learn <plugin>: MIDI learn done with the mouse in the plug-in's
    own window, then the learned controller sent from the host. */
int learnFromEditor(juce::AudioPluginFormatManager& formats, const juce::StringArray& args);
