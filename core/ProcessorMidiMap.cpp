// Reading and writing the MIDI controller map files. The default map file in
// the data folder is written at close only with the entries this instance
// changed, over what the file holds by then (core/USER-FILES.md); a map file
// the user exports is written whole.
#include "ZorvanVeltraneAudioProcessor.h"

#include "DecimalText.h"
#include "MergedSave.h"
#include "SafeFileWriter.h"
#include "UnreadableFiles.h"
#include "UntrustedXml.h"

namespace
{
/** The entries a "MIDIMAP" document names, written into `map`; false when the root is another. */
bool readMap(const juce::XmlElement& root, MidiCcMapping* map, bool* named = nullptr)
{
    if (!root.hasTagName("MIDIMAP"))
        return false;
    for (auto* element : root.getChildIterator())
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
        map[index] = m;
        if (named != nullptr)
            named[index] = true;
    }
    return true;
}

juce::String mapText(const MidiCcMapping* map)
{
    juce::XmlElement root("MIDIMAP");
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& m = map[i];
        auto* element = root.createNewChildElement("PARAM");
        element->setAttribute("ID", parameterTable[i].id);
        element->setAttribute("CC", m.cc);
        element->setAttribute("Channel", m.channel);
        element->setAttribute("Min", m.minValue);
        element->setAttribute("Max", m.maxValue);
        element->addTextElement(parameterTable[i].name);
    }
    return root.toString();
}

const char* mapFileName = "MIDI map file";
const char* defaultMapUsed = "The default MIDI map is used.";
const char* mapSavedInItsPlace = "The MIDI map in use was saved in its place.";
const char* mapNotSavedInItsPlace = "The MIDI map in use could not be saved in its place.";
} // namespace

bool ZorvanVeltraneAudioProcessor::loadMidiMap(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    const bool isDefaultFile = path == midiMapFilePath;
    if (!holdsAnything(file))
        return false;

    MidiCcMapping read[numParameters];
    bool named[numParameters] {};
    const auto root = parseUntrustedXmlFile(file); // refused text counts as unreadable
    if (root == nullptr || !readMap(*root, read, named))
    {
        // The user's own map files are left alone; the default one is kept
        // aside now, since this instance replaces it when it closes. Nothing
        // else changes: the map and what was last read of the file stay.
        if (isDefaultFile)
            addFileNotice(unreadableFileNotice(mapFileName, keepUnreadableCopy(file), defaultMapUsed));
        return false;
    }

    for (int i = 0; i < numParameters; ++i)
    {
        if (named[i])
            midiMap.set(i, read[i]);
        if (isDefaultFile)
            mapAsRead[i] = midiMap.get(i);
    }
    return true;
}

bool ZorvanVeltraneAudioProcessor::saveMidiMap(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    const bool dataFolderFile = juce::File::isAbsolutePath(midiMapFilePath) && file == juce::File(midiMapFilePath);

    if (!dataFolderFile)
    {
        MidiCcMapping ours[numParameters];
        for (int i = 0; i < numParameters; ++i)
            ours[i] = midiMap.get(i);
        // A failed write keeps an earlier file whole.
        return writeFileSafely(file, mapText(ours));
    }
    // Over the data folder's own file: that file's save with every entry as
    // this instance's, so the whole map is written and then counts as saved.
    return mergeMidiMapIntoDataFolder(true);
}

bool ZorvanVeltraneAudioProcessor::saveMidiMapToDataFolder() { return mergeMidiMapIntoDataFolder(false); }

bool ZorvanVeltraneAudioProcessor::mergeMidiMapIntoDataFolder(bool wholeMap)
{
    if (midiMapFilePath.isEmpty() || !juce::File::isAbsolutePath(midiMapFilePath))
        return false;
    // The marks are taken before the values are read: an entry changed while
    // the file is written stays marked for the next save.
    bool taken[numParameters], ourEntries[numParameters];
    MidiCcMapping ours[numParameters];
    for (int i = 0; i < numParameters; ++i)
    {
        taken[i] = midiMap.takeEdited(i);
        ourEntries[i] = wholeMap || taken[i];
        ours[i] = midiMap.get(i);
    }

    const bool saved = saveMerged(
        juce::File(midiMapFilePath), ours, ourEntries, mapAsRead,
        [](const juce::XmlElement& root, MidiCcMapping* values) { return readMap(root, values); }, mapText,
        [this](const KeptCopy& copy, bool written) {
            addFileNotice(unreadableFileNotice(mapFileName, copy, written ? mapSavedInItsPlace : mapNotSavedInItsPlace));
        });
    if (!saved)
        for (int i = 0; i < numParameters; ++i)
            if (taken[i])
                midiMap.markEdited(i);
    return saved;
}
