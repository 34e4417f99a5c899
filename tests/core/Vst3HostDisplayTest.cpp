// The plug-in inside its real VST3 client, driven as a host drives it: program
// selections through the client's "Program" parameter, state restores, blocks,
// and instances made and destroyed in a row. The host hears of display changes
// (IComponentHandler edits and restarts) only on its own UI thread, none once
// destruction has begun; a program it selects is announced inside its call, one
// the plug-in selects reaches it from process(); and a restored state is not
// replaced by a program the host chose before.
#include "ProgramTestSupport.h"

#include "Vst3WrapperHost.h"

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace zvtest;

namespace
{
double programValue(int n) { return (double) n / 127.0; }

constexpr int paramValuesChanged = 1 << 2; // Steinberg::Vst::kParamValuesChanged

int restartsSince(const Vst3WrapperHost& host, size_t first)
{
    const auto calls = host.handlerCalls();
    int n = 0;
    for (size_t i = first; i < calls.size(); ++i)
        if (calls[i].kind == Vst3WrapperHost::HandlerCall::restart && ((int) calls[i].value & paramValuesChanged) != 0
            && calls[i].thread == host.hostThread())
            ++n;
    return n;
}

/** Gives the plug-in's message thread time for its 50 ms display timer and the
    client's deferred messages. On a slow machine they may not have run yet:
    where the test needs them, it waits with waitFor. */
void letMessagesRun() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }

/** Lets messages run until `done`, for at most a minute (a generous limit: it
    only ends a wait for something that never comes). */
bool waitFor(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        letMessagesRun();
    }
    return true;
}
} // namespace

TEST(Vst3Host, DisplayUpdatesReachTheHostOnlyOnItsThreadAndNoneAfterDestructionBegins)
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
    EXPECT_EQ(after.foreign - before.foreign, 0) << "edits or restarts from a thread other than the host's";
    EXPECT_EQ(after.late - before.late, 0) << "edits or restarts after destruction began";
}

TEST(Vst3Host, AProgramOrStateTheHostSetsIsAnnouncedInsideItsCall)
{
    clearDataFolder();
    Vst3WrapperHost host;
    auto& p = host.processor();
    host.process({});

    // No message loop runs in between: the answer comes inside the call.
    auto mark = host.handlerCalls().size();
    host.setParamNormalized(host.programParameterId(), programValue(5));
    ASSERT_EQ(p.getCurrentProgram(), 5);
    EXPECT_EQ(restartsSince(host, mark), 1);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR(host.getParamNormalized(host.parameterId(i)), p.getParameters()[i]->getValue(), 1e-6)
            << parameterTable[i].id;

    const auto stateOfProgram5 = host.getState();
    host.setParamNormalized(host.programParameterId(), programValue(9));
    mark = host.handlerCalls().size();
    host.setState(stateOfProgram5);
    EXPECT_GE(restartsSince(host, mark), 1);
    EXPECT_EQ(p.getCurrentProgram(), 5);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR(host.getParamNormalized(host.parameterId(i)), p.getParameters()[i]->getValue(), 1e-6)
            << parameterTable[i].id;
}

TEST(Vst3Host, AProgramChangeFromMidiReachesTheHostFromProcess)
{
    clearDataFolder();
    Vst3WrapperHost host;
    auto& p = host.processor();
    p.globalSettings[settingReceiveProgramChange] = 1;
    host.process({});
    const auto mark = host.handlerCalls().size();

    p.handleMidiMessage(juce::MidiMessage::programChange(1, 12));
    std::map<uint32_t, double> reported;
    int blocks = 0;
    waitFor([&] {
        for (const auto& change : host.process({}))
            reported[change.first] = change.second;
        return ++blocks >= 6 && reported.count(host.programParameterId()) > 0;
    });

    ASSERT_EQ(p.getCurrentProgram(), 12);
    ASSERT_TRUE(reported.count(host.programParameterId()));
    EXPECT_NEAR(reported[host.programParameterId()], programValue(12), 1e-6);
    int changed = 0;
    for (int i = 0; i < numParameters; ++i)
        if (reported.count(host.parameterId(i)))
        {
            ++changed;
            EXPECT_NEAR(reported[host.parameterId(i)], p.getParameters()[i]->getValue(), 1e-6) << parameterTable[i].id;
        }
    EXPECT_GT(changed, 10) << "program 12 differs from program 0 in many values";
    EXPECT_EQ(host.handlerCalls().size(), mark) << "nothing from the plug-in's own threads";
}

TEST(Vst3Host, AHostLockingAroundItsProgramSelectionHearsOfItAfterTheCall)
{
    // Ardour 7 holds a lock in its program selection that its restartComponent
    // takes: an answer inside the call would deadlock it.
    clearDataFolder();
    Vst3WrapperHost host(u"Ardour");
    host.process({});
    const auto mark = host.handlerCalls().size();
    host.setParamNormalized(host.programParameterId(), programValue(4));
    EXPECT_EQ(host.handlerCalls().size(), mark) << "nothing inside the host's call";
    auto restarts = [&] {
        const auto calls = host.handlerCalls();
        int n = 0;
        for (size_t i = mark; i < calls.size(); ++i)
            n += calls[i].kind == Vst3WrapperHost::HandlerCall::restart ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return restarts() > 0; })) << "the restart follows the call";
    EXPECT_EQ(restarts(), 1);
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
