// The plug-in's VST3 client (JUCE's wrapper, the same source the VST3 target
// builds) compiled in, and a host around it. See Vst3WrapperHost.h.
// Our header first: the wrapper brings `using namespace juce` with it. The
// wrapper needs JUCE's X11 declarations, which come with the first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Vst3WrapperHost.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace zvtest
{
namespace
{
using namespace Steinberg;

/** Reference counting for host objects that the test owns: never deleted by the plug-in. */
#define ZV_HOST_OBJECT_REFCOUNT                                   \
    uint32 PLUGIN_API addRef() override { return 1000; }          \
    uint32 PLUGIN_API release() override { return 1000; }

// Holds handler calls under one mutex. Each HostContext keeps its own list of calls, and the
// shared instance returned by globalLog keeps only the late and foreign counts.
struct HandlerLog
{
    std::mutex lock;
    std::vector<Vst3WrapperHost::HandlerCall> calls;
    int late = 0, foreign = 0;
};

// A function-local static shared by every host in the run. Its counts survive each
// Vst3WrapperHost, so a test can take them before and after many instances and compare the two.
HandlerLog& globalLog()
{
    static HandlerLog log;
    return log;
}

/** The host's context and component handler. Kept alive to the end of the
    test run, so that a call arriving after its instance is gone is recorded
    rather than crashing. */
struct HostContext : public Vst::IHostApplication, public Vst::IComponentHandler
{
    // The name is what getName reports to the plug-in. It also decides which calls record counts
    // as late or foreign.
    explicit HostContext(const std::u16string& hostName) : name(hostName) {}

    // Set by the Vst3WrapperHost constructor to the thread that made the host. Any recorded call
    // on another thread counts as foreign.
    std::thread::id uiThread;
    // Atomic because handler calls may arrive on threads other than the one whose destructor sets
    // it.
    std::atomic<bool> destructionBegan { false };
    HandlerLog log;
    std::u16string name;

    // With two interface bases, the static_casts give the right base pointer for each interface.
    // FUnknown is answered with the IHostApplication base.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
        {
            *obj = static_cast<Vst::IComponentHandler*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<Vst::IHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed counts: the test owns these objects, so no release ever deletes them.
    ZV_HOST_OBJECT_REFCOUNT

    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        // String128 holds 128 char16_t values, so at most 127 characters are copied, leaving room
        // for the terminator. A 200-character name arrives cut to 127.
        const auto length = std::min<size_t>(this->name.size(), 127);
        std::memcpy(name, this->name.data(), length * sizeof(char16_t));
        name[length] = 0;
        return kResultOk;
    }
    // Only messages and attribute lists can be made here. For any other class it sets obj to null
    // and returns kResultFalse.
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override
    {
        // Messages between component and controller; the wrapper connects them directly in process.
        if (FUnknownPrivate::iidEqual(cid, Vst::IMessage::iid) && FUnknownPrivate::iidEqual(iid, Vst::IMessage::iid))
        {
            *obj = new Vst::HostMessage();
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(cid, Vst::IAttributeList::iid) && FUnknownPrivate::iidEqual(iid, Vst::IAttributeList::iid))
        {
            *obj = new Vst::HostAttributeList();
            return kResultOk;
        }
        *obj = nullptr;
        return kResultFalse;
    }

    // Each call goes into this host's list first, then into the shared counts, and the two locks
    // are never held together. Edits always count. Restarts count unless the host is named
    // "Ardour", whose restarts are meant to come after its call.
    void record(Vst3WrapperHost::HandlerCall::Kind kind, uint32 id, double value)
    {
        // The thread and the destruction flag are taken at the moment of the call, not when the
        // log is read.
        const Vst3WrapperHost::HandlerCall call { kind, std::this_thread::get_id(), destructionBegan.load(), id, value };
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.calls.push_back(call);
        }
        auto& all = globalLog();
        std::lock_guard<std::mutex> g(all.lock);
        const bool counted = kind == Vst3WrapperHost::HandlerCall::performEdit || name != u"Ardour";
        all.late += (counted && call.afterDestructionBegan) ? 1 : 0;
        all.foreign += (counted && call.thread != uiThread) ? 1 : 0;
    }

    // beginEdit and endEdit are accepted but not recorded; only performEdit and restartComponent
    // reach the log.
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue v) override
    {
        record(Vst3WrapperHost::HandlerCall::performEdit, id, v);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    // The flags are stored as the value, with id 0, so readers can test flag bits such as
    // kParamValuesChanged.
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        record(Vst3WrapperHost::HandlerCall::restart, 0, (double) flags);
        return kResultOk;
    }
};

/** One parameter's queue with room for one point: nothing is allocated in process(). */
struct ValueQueue : public Vst::IParamValueQueue
{
    // id names the parameter, count is 0 or 1, and value is the single stored point.
    Vst::ParamID id = 0;
    int32 count = 0;
    Vst::ParamValue value = 0;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IParamValueQueue::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_HOST_OBJECT_REFCOUNT

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    // The one point is always reported at sample offset 0.
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultTrue;
    }
    // The offset is ignored and each new point replaces the last one. Three points in a block
    // therefore read back as one point holding the third value.
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue v, int32& index) override
    {
        value = v; // the last point is all a host reads back here
        count = 1;
        index = 0;
        return kResultTrue;
    }
};

/** Parameter changes in a fixed array sized before processing starts. */
struct ParameterChanges : public Vst::IParameterChanges
{
    // The vector is sized once and never grows, so queue pointers handed to the plug-in stay valid
    // for the whole process call.
    explicit ParameterChanges(size_t capacity) : queues(capacity) {}
    std::vector<ValueQueue> queues;
    int32 used = 0;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_HOST_OBJECT_REFCOUNT

    int32 PLUGIN_API getParameterCount() override { return used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
    }
    // A second request for the same id returns its existing queue. A new id takes the next free
    // slot, with its count reset so that a point left from an earlier block is not read. When
    // every slot is taken, it returns nullptr and the change is lost.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < used; ++i)
            if (queues[(size_t) i].id == id)
            {
                index = i;
                return &queues[(size_t) i];
            }
        if ((size_t) used >= queues.size())
            return nullptr;
        index = used++;
        auto& q = queues[(size_t) index];
        q.id = id;
        q.count = 0;
        return &q;
    }
    // Only the used count is reset; a slot's stale id and value are overwritten when
    // addParameterData reuses it.
    void clear() noexcept { used = 0; }
};
} // namespace

/** The wrapper's own message thread (JUCE's MessageThread), kept for the whole
    test run: destroying it would mark JUCE's message loop as quit for good in
    this process, where JUCE outlives every instance. Each host starts it, as the
    first instance in a real host does, and stops it again. */
juce::MessageThread& pluginMessageThread()
{
    // Allocated on the heap and never freed, so destructors at exit never run for the
    // MessageThread.
    static auto* keeper = new juce::SharedResourcePointer<juce::MessageThread>(); // never freed, see above
    return **keeper;
}

/** Host contexts stay reachable to the end of the run (not a leak). */
HostContext* keepToTheEnd(HostContext* context)
{
    // Every context ever made is added here and never removed, so a late handler call always finds
    // its object alive.
    static auto* kept = new std::vector<HostContext*>();
    kept->push_back(context);
    return context;
}

struct Vst3WrapperHost::Parts
{
    // The context is handed to keepToTheEnd at once, so Parts never owns or deletes it.
    explicit Parts(const std::u16string& hostName) : host(keepToTheEnd(new HostContext(hostName))) {}

    HostContext* host; // never deleted: see HostContext
    IPtr<IPluginFactory> factory;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> audio;
    IPtr<Vst::IEditController> controller;
    juce::AudioProcessor* processor = nullptr;
    std::vector<uint32_t> ids;
    uint32_t programId = 0;

    // Queues for up to 4096 parameters per block. outList is reserved to the same size, so filling
    // it in process does not allocate.
    ParameterChanges in { 4096 }, out { 4096 };
    Changes outList = [] { Changes c; c.reserve(4096); return c; }();
    // 4096 samples per channel; process caps each block at this length.
    juce::AudioBuffer<float> inputAudio { 2, 4096 }, outputAudio { 2, 4096 };
};

// The order matters: component, then controller, then the connection and the handler, then the
// parameter ids, and processing is switched on last.
Vst3WrapperHost::Vst3WrapperHost(const std::u16string& hostName)
    : parts(std::make_unique<Parts>(hostName)), uiThread(std::this_thread::get_id())
{
    auto& p = *parts;
    p.host->uiThread = uiThread;
    // The destructor stops the thread, so each new host starts it again here.
    if (!pluginMessageThread().isRunning())
        pluginMessageThread().start();
    p.factory = owned(GetPluginFactory());

    PClassInfo info;
    // Every class in the audio-effect category is instantiated. If several match, the last one
    // made is kept.
    for (int32 i = 0; i < p.factory->countClasses(); ++i)
    {
        p.factory->getClassInfo(i, &info);
        if (std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            Vst::IComponent* c = nullptr;
            p.factory->createInstance(info.cid, Vst::IComponent::iid, (void**) &c);
            p.component = owned(c);
        }
    }
    jassert(p.component != nullptr);
    p.component->initialize(static_cast<Vst::IHostApplication*>(p.host));

    TUID controllerClass;
    p.component->getControllerClassId(controllerClass);
    Vst::IEditController* ec = nullptr;
    p.factory->createInstance(controllerClass, Vst::IEditController::iid, (void**) &ec);
    p.controller = owned(ec);
    p.controller->initialize(static_cast<Vst::IHostApplication*>(p.host));

    FUnknownPtr<Vst::IConnectionPoint> componentPoint(p.component), controllerPoint(p.controller);
    componentPoint->connect(controllerPoint);
    controllerPoint->connect(componentPoint);
    p.controller->setComponentHandler(p.host);

    // A query for JUCE's own component type gives access to the wrapped AudioProcessor, which
    // processor() needs.
    FUnknownPtr<JuceVST3Component> juceComponent(p.component);
    p.processor = &juceComponent->getPluginInstance();

    // The program-change parameter's id is stored on its own. Other ids are taken in controller
    // order, up to numParameters, and parameterId(i) indexes into that list.
    for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo pi {};
        p.controller->getParameterInfo(i, pi);
        if ((pi.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            p.programId = pi.id;
        else if (p.ids.size() < (size_t) numParameters)
            p.ids.push_back(pi.id);
    }

    p.audio = FUnknownPtr<Vst::IAudioProcessor>(p.component);
    // A maximum block of 512 samples at 44100 Hz.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 44100.0 };
    p.audio->setupProcessing(setup);
    p.component->setActive(true);
    p.audio->setProcessing(true);
}

Vst3WrapperHost::~Vst3WrapperHost()
{
    auto& p = *parts;
    // Set before any teardown step, so every handler call made from here on is recorded as late.
    p.host->destructionBegan = true;
    p.audio->setProcessing(false);
    p.component->setActive(false);
    FUnknownPtr<Vst::IConnectionPoint> componentPoint(p.component), controllerPoint(p.controller);
    componentPoint->disconnect(controllerPoint);
    controllerPoint->disconnect(componentPoint);
    p.controller->setComponentHandler(nullptr);
    p.controller->terminate();
    p.component->terminate();
    p.audio = nullptr;
    p.controller = nullptr;
    p.component = nullptr;
    p.factory = nullptr;
    // The thread that made the host runs JUCE's messages again.
    pluginMessageThread().stop();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

ZorvanVeltraneAudioProcessor& Vst3WrapperHost::processor()
{
    // The processor is dereferenced without a check, so it must be a ZorvanVeltraneAudioProcessor.
    return *dynamic_cast<ZorvanVeltraneAudioProcessor*>(parts->processor);
}

uint32_t Vst3WrapperHost::parameterId(int index) const { return parts->ids[(size_t) index]; }
uint32_t Vst3WrapperHost::programParameterId() const { return parts->programId; }

// Each input change becomes one point at offset 0. If an id appears twice, its queue keeps the
// later value.
const Vst3WrapperHost::Changes& Vst3WrapperHost::process(const Changes& inputChanges, int numSamples)
{
    auto& p = *parts;
    p.in.clear();
    p.out.clear();
    for (const auto& change : inputChanges)
    {
        int32 index = 0, point = 0;
        if (auto* q = p.in.addParameterData(change.first, index))
            q->addPoint(0, change.second, point);
    }

    float* inputs[] = { p.inputAudio.getWritePointer(0), p.inputAudio.getWritePointer(1) };
    float* outputs[] = { p.outputAudio.getWritePointer(0), p.outputAudio.getWritePointer(1) };
    Vst::AudioBusBuffers inBus, outBus;
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outputs;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // A block longer than the buffers is cut: 5000 samples becomes 4096.
    data.numSamples = juce::jmin(numSamples, 4096);
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &p.in;
    data.outputParameterChanges = &p.out;
    p.audio->process(data);

    // The returned reference points into Parts and holds only until the next call to process.
    p.outList.clear(); // keeps its capacity once it has grown
    for (int32 i = 0; i < p.out.used; ++i)
        p.outList.emplace_back(p.out.queues[(size_t) i].id, p.out.queues[(size_t) i].value);
    return p.outList;
}

void Vst3WrapperHost::setParamNormalized(uint32_t id, double value) { parts->controller->setParamNormalized(id, value); }
double Vst3WrapperHost::getParamNormalized(uint32_t id) { return parts->controller->getParamNormalized(id); }

std::vector<char> Vst3WrapperHost::getState()
{
    // The component writes its state into a memory stream, and the bytes are copied out.
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    parts->component->getState(stream);
    const auto* data = stream->getData();
    return std::vector<char>(data, data + stream->getSize());
}

void Vst3WrapperHost::setState(const std::vector<char>& state)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    int32 written = 0;
    // The same bytes are read twice. The stream is rewound before each reader, since the
    // component's read moves the position the controller would start from.
    stream->write(const_cast<char*>(state.data()), (int32) state.size(), &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    parts->component->setState(stream);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    parts->controller->setComponentState(stream);
}

std::vector<Vst3WrapperHost::HandlerCall> Vst3WrapperHost::handlerCalls() const
{
    // A copy is returned under the lock, so the caller can read it while other threads keep
    // recording.
    std::lock_guard<std::mutex> g(parts->host->log.lock);
    return parts->host->log.calls;
}

// The counts cover every host made so far; tests subtract the values taken before from those taken
// after.
LateOrForeignHandlerCalls handlerCallsOutsideTheHostsThread()
{
    auto& all = globalLog();
    std::lock_guard<std::mutex> g(all.lock);
    return { all.late, all.foreign };
}
} // namespace zvtest
