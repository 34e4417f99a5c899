// zv_testhost churn <plugin> [--times N]
//     Makes, programs and destroys one instance after another (N, 20), as a
//     validator's repeated runs do: each instance renders, selects programs,
//     saves its state, picks another program, restores the state and checks that
//     the restored program and values stay while blocks run and the host's
//     messages are handled; then a program change just before it is destroyed.
//     Prints "restore-mismatch <instance> <what>" for a state that did not hold
//     and "instances <N>" at the end; a crash ends the process.
#include "HostSupport.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
void renderBlocks(juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> audio(juce::jmax(2, plugin.getTotalNumOutputChannels()), 256);
    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        juce::MidiBuffer midi;
        plugin.processBlock(audio, midi);
    }
}

std::vector<float> valuesOf(juce::AudioPluginInstance& plugin)
{
    std::vector<float> v;
    for (auto* p : plugin.getParameters())
        v.push_back(p->getValue());
    return v;
}
} // namespace

int churn(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    int times = 20;
    for (int i = 3; i + 1 < args.size(); i += 2)
        if (args[i] == "--times")
            times = juce::jmax(1, args[i + 1].getIntValue());

    for (int n = 0; n < times; ++n)
    {
        juce::String error;
        auto plugin = loadPrepared(formats, args[2], 44100.0, 256, error);
        if (plugin == nullptr)
            return fail(error);
        renderBlocks(*plugin, 2);

        plugin->setCurrentProgram(1 + n % 20);
        renderBlocks(*plugin, 2);
        runFor(10);
        const int savedProgram = plugin->getCurrentProgram();
        const auto savedValues = valuesOf(*plugin);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);

        // Another program, then the state back before any block runs: the state
        // must hold, also after the selection's own messages have come and gone.
        plugin->setCurrentProgram(40 + n % 20);
        runFor(10);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        for (int round = 0; round < 3; ++round)
        {
            renderBlocks(*plugin, 2);
            runFor(100); // past the plug-in's 200 ms grace for program selections in total
        }
        if (plugin->getCurrentProgram() != savedProgram)
            std::cout << "restore-mismatch " << n << " program " << plugin->getCurrentProgram() << " not " << savedProgram << "\n";
        juce::MemoryBlock stateAfter; // the plug-in's own account, not only the host's view of it
        plugin->getStateInformation(stateAfter);
        if (stateAfter != state)
            std::cout << "restore-mismatch " << n << " state\n";
        // The host's view of the values follows the plug-in's restarts (inside
        // the host's calls) and its output parameter changes (from blocks): give
        // a loaded machine up to a minute more before calling a difference a
        // mismatch (a generous limit: a correct plug-in ends the wait at once).
        const auto differs = [&savedValues](const std::vector<float>& v) {
            for (size_t i = 0; i < v.size() && i < savedValues.size(); ++i)
                if (std::abs(v[i] - savedValues[i]) > 1.0e-6f)
                    return true;
            return false;
        };
        auto values = valuesOf(*plugin);
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (differs(values) && juce::Time::getMillisecondCounter() < giveUp)
        {
            runFor(100);
            values = valuesOf(*plugin);
        }
        for (size_t i = 0; i < values.size() && i < savedValues.size(); ++i)
            if (std::abs(values[i] - savedValues[i]) > 1.0e-6f)
                std::cout << "restore-mismatch " << n << " value " << i << " " << values[i] << " not " << savedValues[i] << "\n";

        // A program change just before the host destroys the instance.
        plugin->setCurrentProgram(60 + n % 20);
        if (n % 2 == 0)
            renderBlocks(*plugin, 1);
        plugin->releaseResources();
        plugin.reset();
        runFor(n % 3 == 0 ? 60 : 0);
    }
    runFor(200);
    std::cout << "instances " << times << "\n";
    return 0;
}
