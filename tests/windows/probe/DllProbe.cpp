// zv_dllprobe: what a Windows host sees of a plug-in DLL, without JUCE.
//
//   zv_dllprobe vst2 <dll>   loads it, calls VSTPluginMain, opens the effect
//   zv_dllprobe vst3 <dll>   loads the inner module of a .vst3 bundle, calls
//                            InitDll, GetPluginFactory and ExitDll
//
// Prints "key value" lines for the test script to compare; the exit code is
// non-zero when the DLL cannot be loaded or an entry point is missing.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fst.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace
{
int fail (const char* message)
{
    // Reports whatever error code the thread last recorded; for a failed load or lookup, that is
    // the code from that call.
    std::fprintf (stderr, "zv_dllprobe: %s (error %lu)\n", message, (unsigned long) GetLastError());
    return 1;
}

std::wstring widen (const char* text)
{
    // With length -1, the terminating null is converted too, so the first call's size includes it:
    // for "a.dll" the size is 6, and the resize below trims the string to 5 characters.
    const int size = MultiByteToWideChar (CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result ((size_t) size, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text, -1, result.data(), size);
    result.resize ((size_t) size - 1);
    return result;
}

std::string fourCharacters (int code)
{
    std::string result;
    // Takes the high byte first, so 0x41424344 becomes "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
        result += (char) ((code >> shift) & 0xff);
    return result;
}

// A host that answers only the version question (2400, VST 2.4).
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

int probeVst2 (HMODULE module)
{
    using MainProc = AEffect* (*) (AEffectDispatcherProc);
    // The cast passes through void* to turn the generic procedure address into the typed entry
    // point.
    auto main = reinterpret_cast<MainProc> (reinterpret_cast<void*> (GetProcAddress (module, "VSTPluginMain")));
    if (main == nullptr)
        return fail ("no VSTPluginMain");

    // The plug-in receives hostCallback as its way back to the host and returns its effect
    // structure, or null.
    AEffect* effect = main (hostCallback);
    if (effect == nullptr)
        return fail ("VSTPluginMain returned null");

    // These fields are read straight from the structure, before effOpen, as a host sees them right
    // after the entry point returns.
    std::printf ("magic %s\n", fourCharacters (effect->magic).c_str());
    std::printf ("unique-id %s\n", fourCharacters (effect->uniqueID).c_str());
    std::printf ("programs %d\n", effect->numPrograms);
    std::printf ("parameters %d\n", effect->numParams);
    std::printf ("inputs %d\n", effect->numInputs);
    std::printf ("outputs %d\n", effect->numOutputs);
    std::printf ("is-synth %d\n", (effect->flags & effFlagsIsSynth) ? 1 : 0);
    std::printf ("program-chunks %d\n", (effect->flags & effFlagsProgramChunks) ? 1 : 0);

    // The name, vendor and capability queries come only after effOpen, and effClose ends the
    // session before main frees the module.
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);

    char text[256] = {};
    effect->dispatcher (effect, effGetEffectName, 0, 0, text, 0.0f);
    std::printf ("name %s\n", text);
    // Clears the buffer, so a plug-in that writes no vendor does not leave the effect name showing
    // as the vendor.
    std::memset (text, 0, sizeof (text));
    effect->dispatcher (effect, effGetVendorString, 0, 0, text, 0.0f);
    std::printf ("vendor %s\n", text);
    std::printf ("category %ld\n", (long) effect->dispatcher (effect, effGetPlugCategory, 0, 0, nullptr, 0.0f));
    // effCanDo takes the capability as a string in the pointer argument; its return value is
    // printed unchanged for the script to judge.
    std::printf ("can-receive-midi %ld\n",
                 (long) effect->dispatcher (effect, effCanDo, 0, 0, (void*) "receiveVstMidiEvent", 0.0f));
    std::printf ("can-send-midi %ld\n",
                 (long) effect->dispatcher (effect, effCanDo, 0, 0, (void*) "sendVstMidiEvent", 0.0f));

    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    std::printf ("closed 1\n");
    return 0;
}

int probeVst3 (HMODULE module)
{
    using InitProc = bool (*)();
    using FactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto initDll = reinterpret_cast<InitProc> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto exitDll = reinterpret_cast<InitProc> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    auto getFactory = reinterpret_cast<FactoryProc> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    // All three exports must be present before any of them is called, so InitDll never runs
    // without a matching ExitDll.
    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr)
        return fail ("InitDll, ExitDll or GetPluginFactory missing");

    std::printf ("init-dll %d\n", initDll() ? 1 : 0);

    Steinberg::IPluginFactory* factory = getFactory();
    if (factory == nullptr)
        return fail ("GetPluginFactory returned null");

    // Zero-initialised, so the vendor prints as an empty string if the factory fills nothing in;
    // the result of getFactoryInfo is not checked.
    Steinberg::PFactoryInfo info {};
    factory->getFactoryInfo (&info);
    std::printf ("vendor %s\n", info.vendor);

    const int classes = factory->countClasses();
    std::printf ("classes %d\n", classes);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query leaves factory2 holding its own reference, which is released separately
    // below; otherwise factory2 stays null and only the basic class info is printed.
    factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2));

    for (int i = 0; i < classes; ++i)
    {
        Steinberg::PClassInfo classInfo {};
        factory->getClassInfo (i, &classInfo);
        std::printf ("class %d category=%s name=%s\n", i, classInfo.category, classInfo.name);

        Steinberg::PClassInfo2 classInfo2 {};
        if (factory2 != nullptr && factory2->getClassInfo2 (i, &classInfo2) == Steinberg::kResultOk)
            std::printf ("class %d subcategories=%s version=%s vendor=%s\n",
                         i, classInfo2.subCategories, classInfo2.version, classInfo2.vendor);
    }

    if (factory2 != nullptr)
        factory2->release();
    // Both factory references are released before ExitDll, the last call into the module.
    factory->release();
    std::printf ("exit-dll %d\n", exitDll() ? 1 : 0);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 marks wrong usage, as distinct from 1 for a failed probe.
    if (argc != 3 || (std::strcmp (argv[1], "vst2") != 0 && std::strcmp (argv[1], "vst3") != 0))
    {
        std::fprintf (stderr, "usage: zv_dllprobe vst2|vst3 <dll>\n");
        return 2;
    }

    HMODULE module = LoadLibraryW (widen (argv[2]).c_str());
    if (module == nullptr)
        return fail ("LoadLibrary failed");

    const int result = std::strcmp (argv[1], "vst2") == 0 ? probeVst2 (module) : probeVst3 (module);
    // Writes out everything printed so far before the plug-in's code is unloaded.
    std::fflush (stdout);
    FreeLibrary (module);
    return result;
}
