#include "UnreadableFiles.h"

namespace
{
struct Key
{
    juce::String stamp; // "<name>.<yyyy-mm-dd_hhmmss>"
    int counter;        // 1, or N of a "-N" suffix
};

Key keyOf(const juce::File& f)
{
    const auto base = f.getFileName().upToLastOccurrenceOf(".unreadable", false, false);
    const int dash = base.lastIndexOfChar('-'), underscore = base.lastIndexOfChar('_');
    if (dash > underscore)
        return { base.substring(0, dash), base.substring(dash + 1).getIntValue() };
    return { base, 1 };
}

juce::Array<juce::File> keptCopiesOf(const juce::File& file)
{
    auto copies = file.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                           file.getFileName() + ".*.unreadable");
    // Oldest first: by the date and time in the name, then by the "-2", "-3"
    // that tells copies made within the same second apart.
    std::sort(copies.begin(), copies.end(), [](const juce::File& a, const juce::File& b) {
        const auto ka = keyOf(a), kb = keyOf(b);
        return ka.stamp != kb.stamp ? ka.stamp < kb.stamp : ka.counter < kb.counter;
    });
    return copies;
}

bool sameBytes(const juce::File& a, const juce::MemoryBlock& bytes)
{
    if (a.getSize() != (juce::int64) bytes.getSize())
        return false;
    juce::MemoryBlock other;
    return a.loadFileAsData(other) && other == bytes;
}
} // namespace

bool holdsAnything(const juce::File& file) { return file.existsAsFile() && file.getSize() > 0; }

KeptCopy keepUnreadableCopy(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};

    for (const auto& existing : keptCopiesOf(file))
        if (sameBytes(existing, bytes))
            return { existing, false };

    // A later copy within the same second counts on from the highest one kept.
    const auto stamp = file.getFileName() + "." + juce::Time::getCurrentTime().formatted("%Y-%m-%d_%H%M%S");
    int counter = 0;
    for (const auto& existing : keptCopiesOf(file))
        if (keyOf(existing).stamp == stamp)
            counter = juce::jmax(counter, keyOf(existing).counter);
    juce::File copy;
    do
    {
        ++counter;
        copy = file.getSiblingFile(stamp + (counter > 1 ? "-" + juce::String(counter) : juce::String()) + ".unreadable");
    } while (copy.exists());
    if (!file.copyFileTo(copy) || !sameBytes(copy, bytes))
    {
        copy.deleteFile();
        return {};
    }

    auto copies = keptCopiesOf(file);
    for (int i = 0; i + maxUnreadableCopies < copies.size(); ++i)
        if (copies[i] != copy)
            copies[i].deleteFile();
    return { copy, true };
}

juce::String unreadableFileNotice(const juce::String& whatFile, const KeptCopy& copy, const juce::String& whatIsUsed)
{
    if (copy.file == juce::File())
        return "The " + whatFile + " could not be read and could not be kept aside, so it was left as it is. "
               + whatIsUsed;
    return "The " + whatFile + " could not be read. It was kept as \"" + copy.file.getFileName() + "\" in "
           + copy.file.getParentDirectory().getFullPathName() + ". " + whatIsUsed;
}
