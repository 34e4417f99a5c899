// The five global settings and their file, "Settings.xml" in the data folder:
// read when the processor is created, written when it is destroyed.
#include "ZorvanVeltraneAudioProcessor.h"

#include "DecimalText.h"
#include "SafeFileWriter.h"
#include "UntrustedXml.h"

namespace
{
juce::File settingsFile(const juce::String& dataFolderPath)
{
    const auto path = dataFolderPath + "Settings.xml";
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}
} // namespace

void ZorvanVeltraneAudioProcessor::loadSettings()
{
    for (int i = 0; i < numGlobalSettings; ++i)
        globalSettings[i] = globalSettingTable[i].minValue + globalSettingTable[i].defaultValue;

    const auto file = settingsFile(dataFolderPath);
    if (file == juce::File() || !file.existsAsFile())
        return;

    const auto root = parseUntrustedXmlFile(file); // refused text counts as unreadable
    if (root == nullptr || !root->getTagName().equalsIgnoreCase("ALLSETTINGS"))
        return;

    for (const auto* element : root->getChildIterator())
    {
        if (!element->getTagName().equalsIgnoreCase("SETTING"))
            continue;
        const auto& id = element->getStringAttribute("ID");
        for (int i = 0; i < numGlobalSettings; ++i)
        {
            if (id == globalSettingTable[i].id)
            {
                // Stored as read, out-of-range values included: every user limits what it needs.
                globalSettings[i] = readDecimalInt(element->getStringAttribute("Value"));
                break;
            }
        }
    }
}

void ZorvanVeltraneAudioProcessor::saveSettings()
{
    const auto file = settingsFile(dataFolderPath);
    if (file == juce::File())
        return;
    file.create(); // makes the data folder when needed

    juce::XmlElement root("ALLSETTINGS");
    for (int i = 0; i < numGlobalSettings; ++i)
    {
        auto* element = root.createNewChildElement("SETTING");
        element->setAttribute("ID", globalSettingTable[i].id);
        element->setAttribute("Value", globalSettings[i].load());
        element->addTextElement(globalSettingTable[i].name);
    }
    // A failed write keeps the previous file whole; nothing is reported.
    replaceFileSafely(file, root.toString());
}

int ZorvanVeltraneAudioProcessor::getWindowSizeIndex() const noexcept
{
    return juce::jlimit(0, globalSettingTable[settingWindowSize].maxValue, globalSettings[settingWindowSize].load());
}

int ZorvanVeltraneAudioProcessor::getEffectiveSetting(int index) const noexcept
{
    if (index < 0 || index >= numGlobalSettings)
        return 0;
    const auto& row = globalSettingTable[index];
    const int value = globalSettings[index].load();
    return value >= row.minValue && value <= row.maxValue ? value : row.minValue + row.defaultValue;
}

juce::StringArray ZorvanVeltraneAudioProcessor::takeFileNotices()
{
    const std::lock_guard<std::mutex> lock(fileNoticesLock);
    juce::StringArray taken;
    taken.swapWith(fileNotices);
    return taken;
}
