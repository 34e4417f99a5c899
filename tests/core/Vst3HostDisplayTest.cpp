// The plug-in inside its real VST3 client, driven as a host drives it: program
// selections through the client's "Program" parameter, state restores, blocks,
// and instances made and destroyed in a row. The host hears of display changes
// (IComponentHandler edits) only on its own UI thread, none once destruction
// has begun, and a restored state is not replaced by a program the host chose before.
#include "ProgramTestSupport.h"

#include "Vst3WrapperHost.h"

#include <chrono>
#include <thread>

using namespace zvtest;

namespace
{
double programValue(int n) { return (double) n / 127.0; }

/** Long enough for the plug-in's 50 ms display timer and the client's deferred
    messages to run on its message thread. */
void letMessagesRun() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }
} // namespace

TEST(Vst3Host, EditsReachTheHostOnlyOnItsThreadAndNoneAfterDestructionBegins)
{
    const auto before = handlerCallsOutsideTheHostsThread();
    for (int instance = 0; instance < 12; ++instance)
    {
        clearDataFolder();
        Vst3WrapperHost host;
        host.processor().globalSettings[settingReceiveProgramChange] = 1;
        host.process({});
        host.setParamNormalized(host.programParameterId(), programValue(1 + instance % 5));
        host.process({});
        host.processor().setCurrentProgram(10 + instance); // a selection from another host thread
        // A MIDI program change, applied on the audio thread: the host hears of it later.
        host.processor().handleMidiMessage(juce::MidiMessage::programChange(1, 20 + instance));
        host.process({});
        letMessagesRun();
        const auto state = host.getState();
        host.setState(state);
        if (instance % 2 == 0)
            letMessagesRun();
        // A program change just before the host destroys the instance.
        host.setParamNormalized(host.programParameterId(), programValue(40 + instance));
    }
    letMessagesRun();
    const auto after = handlerCallsOutsideTheHostsThread();
    EXPECT_EQ(after.foreign - before.foreign, 0) << "edits from a thread other than the host's";
    EXPECT_EQ(after.late - before.late, 0) << "edits after destruction began";
}

TEST(Vst3Host, ARestoredStateIsNotReplacedByAProgramChosenBeforeTheRestore)
{
    clearDataFolder();
    Vst3WrapperHost host;
    auto& p = host.processor();
    host.process({});
    host.setParamNormalized(host.programParameterId(), programValue(3));
    ASSERT_EQ(p.getCurrentProgram(), 3);
    const auto stateOfProgram3 = host.getState();
    const auto valuesOfProgram3 = p.getEditBuffer();

    host.setParamNormalized(host.programParameterId(), programValue(7)); // the host picks 7...
    letMessagesRun();
    host.setState(stateOfProgram3); // ...then restores a project holding program 3

    // The host passes what the plug-in reports back to its controller (as JUCE's
    // host does), well after the restore's grace time.
    for (int block = 0; block < 4; ++block)
    {
        const auto reported = host.process({});
        p.lastStateLoadMs = 0;
        for (const auto& change : reported)
            host.setParamNormalized(change.first, change.second);
        letMessagesRun();
    }

    EXPECT_EQ(p.getCurrentProgram(), 3);
    EXPECT_EQ(p.getEditBufferName(), "Call from Another Place");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(valueOf(p, i), valuesOfProgram3.slots[i].value) << parameterTable[i].id;
}
