#include "SafeFileWriter.h"

#include <cstring>

#if JUCE_WINDOWS
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <sys/stat.h>
#endif

std::atomic<void (*)(const juce::File&)> folderAboutToBeMadeHookForTesting { nullptr };

bool isMarkedReadOnly(const juce::File& file)
{
    if (!file.existsAsFile())
        return false;
    if (!file.hasWriteAccess())
        return true;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // hasWriteAccess asks access(), which says yes to root for any file; the
    // user's read-only mark is the permission bits.
    struct stat info {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) == 0)
        return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
#endif
    return false;
}

bool replaceFileSafely(const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory() || isMarkedReadOnly(target) || !target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temp.getFile());
        if (!out.openedOk())
            return false;
        if (numBytes > 0 && !out.write(data, numBytes))
            return false;
        out.flush(); // fsync on POSIX, FlushFileBuffers on Windows
        if (out.getStatus().failed())
            return false;
    }
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;
    // The TemporaryFile removes its file on every early return above.
    return temp.overwriteTargetFileWithTemporary();
}

bool replaceFileSafely(const juce::File& target, const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    return replaceFileSafely(target, utf8, std::strlen(utf8));
}

bool makeFolder(const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (folder == juce::File() || parent == folder || !makeFolder(parent))
        return false;
    if (const auto hook = folderAboutToBeMadeHookForTesting.load())
        hook(folder);
    // Its result is no verdict: it fails as well when another process made
    // the folder since it was found missing.
#if JUCE_WINDOWS
    CreateDirectoryW(folder.getFullPathName().toWideCharPointer(), nullptr);
#else
    ::mkdir(folder.getFullPathName().toRawUTF8(), 0777);
#endif
    return folder.isDirectory();
}

namespace
{
bool makeParentFolder(const juce::File& target)
{
    return target != juce::File() && makeFolder(target.getParentDirectory());
}
} // namespace

bool writeFileSafely(const juce::File& target, const void* data, size_t numBytes)
{
    return makeParentFolder(target) && replaceFileSafely(target, data, numBytes);
}

bool writeFileSafely(const juce::File& target, const juce::String& text)
{
    return makeParentFolder(target) && replaceFileSafely(target, text);
}
