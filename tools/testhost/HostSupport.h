#pragma once
// What every zv_testhost command needs: loading the plug-in file and reporting
// a failure the same way.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Prints "zv_testhost: <message>" to stderr; returns the exit code 1. */
int fail(const juce::String& message);

/** The first plug-in found in `path` (a .vst3 bundle or inner module, or a VST2
    .so/.dll), made for `rate` and `block`; nullptr with `error` set when there is
    none or it cannot be made. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormatManager& formats, const juce::String& path,
                                                      double rate, int block, juce::String& error);
