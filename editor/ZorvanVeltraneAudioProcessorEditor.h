#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class ZorvanVeltraneAudioProcessor;

class ZorvanVeltraneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZorvanVeltraneAudioProcessorEditor(ZorvanVeltraneAudioProcessor& processor);
    ~ZorvanVeltraneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    ZorvanVeltraneAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorvanVeltraneAudioProcessorEditor)
};
