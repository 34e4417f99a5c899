// zv_editorcheck <plugin> [milliseconds]
//
// Loads the plug-in through JUCE's hosting, opens its editor in a desktop
// window, keeps the message loop running for a while (1500 ms) so timers,
// painting and the editor's own start-up all happen, renders a few blocks
// meanwhile, then closes the window and the plug-in. Prints "key value" lines;
// the exit code is non-zero if the editor could not be opened.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "zv_editorcheck: " << message << std::endl;
    return 1;
}

// The host's window: the editor is its content and sets its size.
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("ZorvanVeltrane", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRunning;
    if (argc < 2)
        return fail ("usage: zv_editorcheck <plugin> [milliseconds]");

    const juce::String path = juce::String::fromUTF8 (argv[1]);
    const int milliseconds = argc > 2 ? juce::String (argv[2]).getIntValue() : 1500;

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (path))
            format->findAllTypesForFile (found, path);
    if (found.isEmpty())
        return fail ("no plug-in found in " + path);

    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail (error);

    plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
    plugin->prepareToPlay (44100.0, 512);
    std::cout << "has-editor " << (plugin->hasEditor() ? 1 : 0) << std::endl;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in made no editor");

    int shown = 0;
    {
        HostWindow window (*editor);

        // Audio keeps running while the editor is up, as in a host.
        juce::AudioBuffer<float> audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), 512);
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 50)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            audio.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (audio, midi);
        }

        shown = window.isShowing() && editor->isShowing() ? 1 : 0;
        std::cout << "editor-size " << editor->getWidth() << "x" << editor->getHeight() << std::endl;
        std::cout << "showing " << shown << std::endl;
        window.clearContentComponent();
    }

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    plugin->releaseResources();
    plugin.reset();
    std::cout << "closed 1" << std::endl;
    return shown == 1 ? 0 : 1;
}
