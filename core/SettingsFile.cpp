// The five global settings and their file, "Settings.xml" in the data folder:
// read when the processor is created, written when it is destroyed, and then
// only with the values this instance changed (core/USER-FILES.md).
#include "ZorvanVeltraneAudioProcessor.h"

#include "DecimalText.h"
#include "MergedSave.h"
#include "SafeFileWriter.h"
#include "UnreadableFiles.h"
#include "UntrustedXml.h"

namespace
{
// The path is joined by plain concatenation, so dataFolderPath must end with a separator. A
// relative result, such as "Settings.xml" alone from an empty folder path, gives an empty File,
// which every caller takes to mean there is no settings file.
juce::File settingsFile(const juce::String& dataFolderPath)
{
    const auto path = dataFolderPath + "Settings.xml";
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

/** The values a "ALLSETTINGS" document sets, over `values`; false when the root is another. */
bool readSettings(const juce::XmlElement& root, int* values)
{
    // The root and SETTING tags are matched ignoring case, but IDs are compared exactly. Unknown
    // IDs are skipped, and a repeated ID leaves the last value read.
    if (!root.getTagName().equalsIgnoreCase("ALLSETTINGS"))
        return false;
    for (const auto* element : root.getChildIterator())
    {
        if (!element->getTagName().equalsIgnoreCase("SETTING"))
            continue;
        const auto& id = element->getStringAttribute("ID");
        for (int i = 0; i < numGlobalSettings; ++i)
        {
            if (id == globalSettingTable[i].id)
            {
                // Stored as read, out-of-range values included: every user limits what it needs.
                values[i] = readDecimalInt(element->getStringAttribute("Value"));
                break;
            }
        }
    }
    // True even when no SETTING matched: `values` then keeps whatever the caller put there.
    return true;
}

juce::String settingsText(const int* values)
{
    juce::XmlElement root("ALLSETTINGS");
    for (int i = 0; i < numGlobalSettings; ++i)
    {
        auto* element = root.createNewChildElement("SETTING");
        element->setAttribute("ID", globalSettingTable[i].id);
        element->setAttribute("Value", values[i]);
        // The name is written only for a reader of the file: readSettings ignores the text.
        element->addTextElement(globalSettingTable[i].name);
    }
    return root.toString();
}

const char* settingsFileName = "settings file";
const char* defaultSettingsUsed = "The default settings are used.";
const char* settingsSavedInItsPlace = "The settings in use were saved in its place.";
const char* settingsNotSavedInItsPlace = "The settings in use could not be saved in its place.";
} // namespace

void ZorvanVeltraneAudioProcessor::loadSettings()
{
    int values[numGlobalSettings];
    for (int i = 0; i < numGlobalSettings; ++i)
        values[i] = globalSettingTable[i].minValue + globalSettingTable[i].defaultValue;

    const auto file = settingsFile(dataFolderPath);
    if (file != juce::File() && holdsAnything(file))
    {
        int read[numGlobalSettings];
        // The file is read into a copy, so `values` keep their defaults unless the whole document
        // is accepted.
        std::copy(values, values + numGlobalSettings, read);
        const auto root = parseUntrustedXmlFile(file); // refused text counts as unreadable
        if (root != nullptr && readSettings(*root, read))
            std::copy(read, read + numGlobalSettings, values);
        else // kept aside now: the file is replaced when this instance closes
            addFileNotice(unreadableFileNotice(settingsFileName, keepUnreadableCopy(file), defaultSettingsUsed));
    }

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        globalSettings[i] = values[i];
        // settingsAsRead is the baseline that saveSettings hands to saveMerged, alongside the
        // edited values.
        settingsAsRead[i] = values[i];
        settingEdited[i] = false;
    }
}

void ZorvanVeltraneAudioProcessor::setGlobalSetting(int index, int value)
{
    if (index < 0 || index >= numGlobalSettings)
        return;
    // No range check here: out-of-range values are kept as set and are limited where they are
    // read.
    globalSettings[index] = value;
    settingEdited[index] = true;
}

void ZorvanVeltraneAudioProcessor::saveSettings()
{
    const auto file = settingsFile(dataFolderPath);
    if (file == juce::File())
        return;

    int ours[numGlobalSettings];
    bool taken[numGlobalSettings];
    for (int i = 0; i < numGlobalSettings; ++i)
    {
        // Clearing each flag as it is taken means an edit made while saving sets it again and is
        // saved next time.
        taken[i] = settingEdited[i].exchange(false);
        ours[i] = globalSettings[i].load();
    }

    const bool saved = saveMerged(file, ours, taken, settingsAsRead, readSettings, settingsText,
                                  [this](const KeptCopy& copy, bool written) {
                                      addFileNotice(unreadableFileNotice(settingsFileName, copy,
                                                                         written ? settingsSavedInItsPlace
                                                                                 : settingsNotSavedInItsPlace));
                                  });
    // The taken flags are restored, so a later save tries these values again.
    if (!saved)
        for (int i = 0; i < numGlobalSettings; ++i)
            if (taken[i])
                settingEdited[i] = true;
}

int ZorvanVeltraneAudioProcessor::getWindowSizeIndex() const noexcept
{
    // Clamped, not replaced by the default as getEffectiveSetting does. With a maxValue of 4, a
    // stored 9 gives 4.
    return juce::jlimit(0, globalSettingTable[settingWindowSize].maxValue, globalSettings[settingWindowSize].load());
}

int ZorvanVeltraneAudioProcessor::getEffectiveSetting(int index) const noexcept
{
    if (index < 0 || index >= numGlobalSettings)
        return 0;
    const auto& row = globalSettingTable[index];
    const int value = globalSettings[index].load();
    // For example, with range 0..10, minValue 0 and defaultValue 5, a stored 12 yields 5.
    return value >= row.minValue && value <= row.maxValue ? value : row.minValue + row.defaultValue;
}

void ZorvanVeltraneAudioProcessor::addFileNotice(const juce::String& notice)
{
    const std::lock_guard<std::mutex> lock(fileNoticesLock);
    // An identical notice already waiting is not added twice.
    fileNotices.addIfNotAlreadyThere(notice);
}

juce::StringArray ZorvanVeltraneAudioProcessor::takeFileNotices()
{
    const std::lock_guard<std::mutex> lock(fileNoticesLock);
    juce::StringArray taken;
    // The swap leaves fileNotices empty, so each notice is handed out once.
    taken.swapWith(fileNotices);
    return taken;
}
