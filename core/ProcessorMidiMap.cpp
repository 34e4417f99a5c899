// Reading and writing the MIDI controller map files.
#include "ZorvanVeltraneAudioProcessor.h"

#include "DecimalText.h"
#include "SafeFileWriter.h"
#include "UntrustedXml.h"

bool ZorvanVeltraneAudioProcessor::loadMidiMap(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    if (!file.existsAsFile())
        return false;

    auto root = parseUntrustedXmlFile(file); // refused text counts as unreadable
    if (root == nullptr || !root->hasTagName("MIDIMAP"))
        return false;

    for (auto* element : root->getChildIterator())
    {
        if (!element->hasTagName("PARAM"))
            continue;
        const int index = findParameterIndex(element->getStringAttribute("ID"));
        if (index < 0)
            continue;
        MidiCcMapping m;
        m.cc = readDecimalInt(element->getStringAttribute("CC"));
        m.channel = readDecimalInt(element->getStringAttribute("Channel"));
        m.minValue = readDecimalInt(element->getStringAttribute("Min"));
        m.maxValue = readDecimalInt(element->getStringAttribute("Max"));
        midiMap.set(index, m);
    }
    return true;
}

void ZorvanVeltraneAudioProcessor::saveMidiMap(const juce::String& path)
{
    juce::XmlElement root("MIDIMAP");
    for (int i = 0; i < numParameters; ++i)
    {
        const auto m = midiMap.get(i);
        auto* element = root.createNewChildElement("PARAM");
        element->setAttribute("ID", parameterTable[i].id);
        element->setAttribute("CC", m.cc);
        element->setAttribute("Channel", m.channel);
        element->setAttribute("Min", m.minValue);
        element->setAttribute("Max", m.maxValue);
        element->addTextElement(parameterTable[i].name);
    }

    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return;
    const juce::File file(path);
    file.create();
    if (file.exists())
        replaceFileSafely(file, root.toString()); // a failed write keeps the old map whole
}
