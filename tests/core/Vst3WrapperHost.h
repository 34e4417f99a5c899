#pragma once
// A small VST3 host around the plug-in's real VST3 client: JUCE's VST3 wrapper
// is compiled into this test binary, so the host talks to the same component and
// edit controller a DAW loads, in process, while the test can still reach the
// processor inside. It records every IComponentHandler call the plug-in makes,
// with the thread it came on.
//
// On Linux the wrapper runs JUCE's message loop on a thread of its own while an
// instance lives (as in a real host with no editor open); the destructor hands
// the message loop back to the thread that made the host.
#include "ZorvanVeltraneAudioProcessor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zvtest
{
class Vst3WrapperHost
{
public:
    /** Creates, initialises, connects and activates one instance at 44100 Hz,
        512 samples a block, on the calling thread (the host's UI thread). The
        host gives `hostName` as its IHostApplication name. */
    explicit Vst3WrapperHost(const std::u16string& hostName = u"zv core tests");
    /** Deactivates, disconnects, terminates and releases it, as a host does. */
    ~Vst3WrapperHost();

    ZorvanVeltraneAudioProcessor& processor();

    /** The VST3 id of parameter 0..67, and of the wrapper's "Program" parameter. */
    uint32_t parameterId(int index) const;
    uint32_t programParameterId() const;

    /** One process() call of `numSamples` with these input parameter changes
        (id, normalised value), one point each at offset 0; returns the output
        parameter changes (last point of each). Allocates nothing itself. */
    using Changes = std::vector<std::pair<uint32_t, double>>;
    const Changes& process(const Changes& inputChanges, int numSamples = 128);

    /** The host's UI-thread calls. */
    void setParamNormalized(uint32_t id, double value);
    double getParamNormalized(uint32_t id);
    std::vector<char> getState();
    void setState(const std::vector<char>& state); // component, then controller, as hosts do

    struct HandlerCall
    {
        enum Kind { restart, performEdit } kind;
        std::thread::id thread;
        bool afterDestructionBegan;
        uint32_t id;
        double value;
    };
    /** Every IComponentHandler call so far (the handler outlives the instance). */
    std::vector<HandlerCall> handlerCalls() const;
    std::thread::id hostThread() const noexcept { return uiThread; }

    struct Parts;

private:
    std::unique_ptr<Parts> parts;
    std::thread::id uiThread;
};

/** Edits and restarts made after destruction began, and made on another thread
    than the host's, by every Vst3WrapperHost so far (hosts may be gone). An
    "Ardour" host's restarts are not counted: they come from the plug-in's
    thread by design (its program selection holds a lock its restarts take). */
struct LateOrForeignHandlerCalls
{
    int late = 0, foreign = 0;
};
LateOrForeignHandlerCalls handlerCallsOutsideTheHostsThread();
} // namespace zvtest
