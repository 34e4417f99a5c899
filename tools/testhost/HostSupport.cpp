/*
 * Shared helpers for every command: failure reporting, pumping JUCE's message loop, a bounded wait
 * on a condition, the editor as a desktop window, and plug-in loading. loadPrepared builds on
 * loadPlugin, so a prepared instance is made the same way as an unprepared one.
 */
#include "HostSupport.h"

#include <iostream>

int fail(const juce::String& message)
{
    std::cerr << "zv_testhost: " << message << std::endl;
    return 1;
}

void runFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

bool runUntil(const std::function<bool()>& done, int limitMs)
{
    // The limit counts from the call; done() is checked before each 50 ms slice of messages, so a
    // wait can pass the limit by about one slice.
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (!done())
    {
        // False only when done() was still false after the limit had passed.
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        runFor(50);
    }
    return true;
}

std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow(juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(plugin.createEditorIfNeeded());
    if (window != nullptr)
    {
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        window->setVisible(true);
        window->toFront(true);
    }
    return window;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormatManager& formats, const juce::String& path,
                                                      double rate, int block, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // Every format that claims the path adds its types; only the first found is made below.
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType(path))
            format->findAllTypesForFile(found, path);
    if (found.isEmpty())
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }
    return formats.createPluginInstance(*found[0], rate, block, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadPrepared(juce::AudioPluginFormatManager& formats,
                                                        const juce::String& path, double rate, int block,
                                                        juce::String& error)
{
    auto plugin = loadPlugin(formats, path, rate, block, error);
    if (plugin != nullptr)
    {
        // No inputs and two outputs, matching the stereo buffers the commands render into.
        plugin->setPlayConfigDetails(0, 2, rate, block);
        plugin->prepareToPlay(rate, block);
    }
    return plugin;
}
