// The VST3 component state through JUCE's VST3 client as the plug-in builds it
// (with the patches of plugin/juce-patches): each input is handed to
// IComponent::setState as a host would, trailer ("JUCEPrivateData") and all.
// The client compiles into this target, so no plug-in bundle is loaded.
#include "FuzzHome.h"
#include "ReaderHarness.h"

// Interfaces only: the SDK code comes with the client compiled into this target.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstdlib>
#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
/** A read-only host stream over one input, as a host hands its stored state. */
class InputStream : public Steinberg::IBStream
{
public:
    InputStream(const uint8_t* d, size_t n) : data(d), size(n) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const size_t n = numBytes > 0 ? std::min((size_t) numBytes, size - position) : 0;
        if (n > 0)
            std::memcpy(buffer, data + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        Steinberg::int64 target = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? (Steinberg::int64) position + pos : (Steinberg::int64) size + pos;
        if (target < 0 || target > (Steinberg::int64) size)
            return Steinberg::kResultFalse;
        position = (size_t) target;
        if (result != nullptr)
            *result = target;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64) position;
        return Steinberg::kResultTrue;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

Steinberg::Vst::IComponent* component = nullptr;

/** The trailer JUCE's VST3 client writes after the plug-in's own block. */
juce::MemoryBlock withJuceTrailer(const juce::MemoryBlock& block, bool bypassed)
{
    juce::MemoryOutputStream out;
    out.write(block.getData(), block.getSize());
    out.writeInt64(0);
    juce::ValueTree privateData("JUCEPrivateData");
    privateData.setProperty("Bypass", juce::var(bypassed), nullptr);
    juce::MemoryOutputStream tree;
    privateData.writeToStream(tree);
    out.write(tree.getData(), tree.getDataSize());
    out.writeInt64((juce::int64) tree.getDataSize());
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zvfuzz::useTemporaryHome();

    auto* factory = GetPluginFactory();
    for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        if (factory->getClassInfo(i, &info) == Steinberg::kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
            factory->createInstance(info.cid, Steinberg::Vst::IComponent::iid, reinterpret_cast<void**>(&component));
    }
    if (component == nullptr)
        std::abort();

    if (const char* dir = std::getenv("ZV_FUZZ_SEED_DIR"))
    {
        // Real component states: the plug-in's blocks for a few programs, with JUCE's trailer.
        const juce::File folder(juce::String::fromUTF8(dir));
        folder.createDirectory();
        juce::ScopedJuceInitialiser_GUI juceInit;
        ZorvanVeltraneAudioProcessor p;
        int n = 0;
        for (const auto& block : zvharness::seedsFor(zvharness::Reader::hostState, p))
            for (bool bypassed : { false, true })
            {
                const auto state = withJuceTrailer(block, bypassed);
                folder.getChildFile("seed-" + juce::String(n++)).replaceWithData(state.getData(), state.getSize());
            }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputStream stream(data, size);
    component->setState(&stream);
    return 0;
}
