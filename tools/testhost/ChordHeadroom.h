#pragma once
// zv_testhost headroom: the chord peak of each factory program and the highest
// master volume that keeps it below a limit (see ChordHeadroom.cpp).
#include <juce_audio_processors/juce_audio_processors.h>

int headroom(juce::AudioPluginFormatManager& formats, const juce::StringArray& args);
