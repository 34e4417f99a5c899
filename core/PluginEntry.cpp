#include "ZorvanVeltraneAudioProcessor.h"

// The entry the framework's VST2 and VST3 clients call to create the plug-in.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ZorvanVeltraneAudioProcessor(); }
