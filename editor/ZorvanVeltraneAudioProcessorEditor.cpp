#include "ZorvanVeltraneAudioProcessorEditor.h"

#include "../core/ZorvanVeltraneAudioProcessor.h"

ZorvanVeltraneAudioProcessorEditor::ZorvanVeltraneAudioProcessorEditor(ZorvanVeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor(p), audioProcessor(p)
{
    setSize(1340, 700);
}

ZorvanVeltraneAudioProcessorEditor::~ZorvanVeltraneAudioProcessorEditor() = default;

void ZorvanVeltraneAudioProcessorEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff202020)); }

juce::AudioProcessorEditor* ZorvanVeltraneAudioProcessor::createEditor() { return new ZorvanVeltraneAudioProcessorEditor(*this); }
