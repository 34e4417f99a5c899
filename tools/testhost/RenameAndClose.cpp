// zv_testhost rename-and-close <plugin> --program N --name TEXT --go FILE
//     A host whose user renamed a program and then closes the project: selects
//     program N, renames it to TEXT (a VST2 host's effSetProgramName; JUCE's
//     VST3 hosting cannot rename), prints "ready" and waits until FILE exists.
//     Then it destroys the instance at once, as a host closing a project does,
//     and prints "closed". Several hosts waiting for one FILE close together.
#include "HostSupport.h"

#include <iostream>

int renameAndClose(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    int program = -1;
    juce::String name, go;
    for (int i = 3; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--program") program = args[i + 1].getIntValue();
        else if (args[i] == "--name") name = args[i + 1];
        else if (args[i] == "--go") go = args[i + 1];
        else return fail("unknown option " + args[i]);
    }
    if (program < 0 || name.isEmpty() || go.isEmpty())
        return fail("rename-and-close needs --program, --name and --go");

    juce::String error;
    auto plugin = loadPrepared(formats, args[2], 44100.0, 256, error);
    if (plugin == nullptr)
        return fail(error);
    juce::AudioBuffer<float> audio(juce::jmax(2, plugin->getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    audio.clear();
    plugin->processBlock(audio, midi);

    plugin->setCurrentProgram(program);
    plugin->changeProgramName(program, name); // JUCE's VST2 hosting renames the current program only
    std::cout << "ready" << std::endl;

    // Looked for every millisecond, so that hosts waiting together close within one.
    const juce::File goFile(go);
    const auto giveUp = juce::Time::getMillisecondCounter() + 120000;
    while (!goFile.exists())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return fail("no go");
        runFor(1);
    }
    plugin->releaseResources();
    plugin.reset(); // the instance saves what it changed as it is destroyed
    std::cout << "closed" << std::endl;
    return 0;
}
