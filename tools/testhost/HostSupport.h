#pragma once
// What every zv_testhost command needs: loading the plug-in file and reporting
// a failure the same way.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Prints "zv_testhost: <message>" to stderr; returns the exit code 1. */
int fail(const juce::String& message);

/** The first plug-in found in `path` (a .vst3 bundle or inner module, or a VST2
    .so/.dll), made for `rate` and `block`; nullptr with `error` set when there is
    none or it cannot be made. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormatManager& formats, const juce::String& path,
                                                      double rate, int block, juce::String& error);

/** loadPlugin, then set up for stereo output without inputs and prepared to play. */
std::unique_ptr<juce::AudioPluginInstance> loadPrepared(juce::AudioPluginFormatManager& formats,
                                                        const juce::String& path, double rate, int block,
                                                        juce::String& error);

/** Runs JUCE's messages for `ms` milliseconds. */
void runFor(int ms);

/** Runs JUCE's messages until `done`, for at most `limitMs` of wall time. The
    limit only ends a wait for something that never comes: it is generous, as a
    slow or busy machine may take many times the usual. */
bool runUntil(const std::function<bool()>& done, int limitMs = 60000);

/** The plug-in's editor in a desktop window with a title bar, shown and in
    front; nullptr when the plug-in gives none. */
std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow(juce::AudioPluginInstance& plugin);

/** Renders `total` samples in blocks of at most `block` samples; each block gets
    the events of `events` (positions counted from the first sample) that fall in
    it, and `each(audio, start, n)` then sees its n samples of output. */
template <typename Each>
void renderInBlocks(juce::AudioPluginInstance& plugin, const juce::MidiBuffer& events, int total, int block, Each&& each)
{
    const int channels = juce::jmax(2, plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio(channels, block);
    for (int start = 0; start < total; start += block)
    {
        const int n = juce::jmin(block, total - start);
        audio.setSize(channels, n, false, false, true);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvents(events, start, n, -start);
        plugin.processBlock(audio, midi);
        each(audio, start, n);
    }
}
