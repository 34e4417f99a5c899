#pragma once
// The plug-in window: black, holding the MainWindow at its top-left corner,
// scaled by the window-size setting. The host may resize it; the content keeps
// its scale and position.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "XEventQueuePump.h"

class ZorvanVeltraneAudioProcessor;
class MainWindow;

class ZorvanVeltraneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZorvanVeltraneAudioProcessorEditor(ZorvanVeltraneAudioProcessor& processor);
    ~ZorvanVeltraneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    ZorvanVeltraneAudioProcessor& audioProcessor;
    std::unique_ptr<MainWindow> mainWindow;
    // While the window is open, X events that Xlib has read but no event loop
    // was told of reach the window at once (see XEventQueuePump.h).
    XEventQueuePump xEventQueuePump;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorvanVeltraneAudioProcessorEditor)
};
