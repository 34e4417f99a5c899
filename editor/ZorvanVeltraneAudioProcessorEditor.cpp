/*
 * Creates the plug-in window, which holds the main window at the top left. The window is sized
 * from the stored window-size setting, and its resize handler does nothing, so the main window
 * stays where it is when the host resizes the window.
 */
#include "ZorvanVeltraneAudioProcessorEditor.h"

#include "MainWindow.h"
#include "WindowSizeOptions.h"
#include "ZorvanVeltraneAudioProcessor.h"

ZorvanVeltraneAudioProcessorEditor::ZorvanVeltraneAudioProcessorEditor(ZorvanVeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor(p), audioProcessor(p)
{
    setResizable(true, false);

    mainWindow = std::make_unique<MainWindow>(audioProcessor);
    mainWindow->setTopLeftPosition(0, 0);
    addAndMakeVisible(*mainWindow);

    // The setting is read through windowSizeOptionFor, so a value out of range falls back to the
    // nearest size.
    const float scale = windowSizeOptionFor(audioProcessor.globalSettings[settingWindowSize].load()).scale;
    setSize(scaledEditorWidth(scale), scaledEditorHeight(scale));
}

ZorvanVeltraneAudioProcessorEditor::~ZorvanVeltraneAudioProcessorEditor()
{
    // Destroys the main window before the other members.
    mainWindow.reset();
}

void ZorvanVeltraneAudioProcessorEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff000000)); }

void ZorvanVeltraneAudioProcessorEditor::resized() {}

// Returns a new editor, which the framework takes ownership of.
juce::AudioProcessorEditor* ZorvanVeltraneAudioProcessor::createEditor() { return new ZorvanVeltraneAudioProcessorEditor(*this); }
