// Host programs and state: the host's view of the bank (128 named programs it
// can select and rename) and the "PRESET" document saved in the framework's
// binary state chunk. Also the plumbing every program operation shares: the
// program lock, the audio thread's deferred program change and the host
// notifications sent once the lock is released (core/CONCURRENCY.md).
#include "ZorvanVeltraneAudioProcessor.h"

#include "DecimalText.h"
#include "ProgramFields.h"
#include "UntrustedXml.h"

#include <cstring>
#include <limits>
#include <thread>

namespace
{
/** After a state restore, program selections only change the number for this long. */
constexpr juce::int64 stateRestoreGraceMs = 200;

int limitProgramNumber(int number) noexcept { return juce::jlimit(0, numPrograms - 1, number); }

/** int(x) truncated toward zero, limited to the int range; NaN gives 0. */
int truncateToInt(float x) noexcept
{
    if (!(x == x))
        return 0;
    if (x >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (x <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int) x;
}
} // namespace

//==============================================================================
int ZorvanVeltraneAudioProcessor::getNumPrograms() { return numPrograms; }

int ZorvanVeltraneAudioProcessor::getCurrentProgram()
{
    // The program list writes -1 just before it selects a slot: the host never sees it.
    return limitProgramNumber(currentProgram.load());
}

void ZorvanVeltraneAudioProcessor::setCurrentProgram(int index)
{
    index = limitProgramNumber(index);

    ProgramChange change;
    if (onRenderingThread())
    {
        // A MIDI program change inside processBlock: never wait for another
        // thread's program operation; when one is running, the next block applies
        // it. Even a change to the current number is this latest selection: it
        // replaces one still waiting, and while another thread's selection runs
        // it must wait too, since it came later.
        std::unique_lock<std::mutex> lock(programLock, std::try_to_lock);
        if (!lock.owns_lock())
        {
            pendingProgramChange.store(index);
            return;
        }
        pendingProgramChange.store(-1);
        selectProgramLocked(index, change);
        lock.unlock();
        publish(change);
        return;
    }

    // Any selection from another thread is later than a MIDI change still waiting.
    const bool midiChangeWaiting = supersedePendingProgramChange();
    if (index == currentProgram.load() && !midiChangeWaiting)
        return;
    {
        std::lock_guard<std::mutex> lock(programLock);
        selectProgramLocked(index, change);
    }
    publish(change);
}

bool ZorvanVeltraneAudioProcessor::supersedePendingProgramChange() noexcept
{
    // Called before programLock is taken: a MIDI change that finds the lock held
    // by this operation arrives after this point and stays waiting, as it should.
    return pendingProgramChange.exchange(-1) >= 0;
}

const juce::String ZorvanVeltraneAudioProcessor::getProgramName(int index)
{
    if (index < 0 || index >= numPrograms)
        return {};
    std::lock_guard<std::mutex> lock(programLock);
    return readProgramName(bank[index]);
}

void ZorvanVeltraneAudioProcessor::changeProgramName(int index, const juce::String& newName)
{
    if (index < 0 || index >= numPrograms)
        return;
    // Only the name: the bank file, the edit buffer and the host display are left alone.
    std::lock_guard<std::mutex> lock(programLock);
    writeTextField(bank[index].name, sizeof bank[index].name, newName);
    bankEdited[index] = true;
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // One snapshot: name, number and values are read together under the program
    // lock, so a program being applied on another thread is either wholly in the
    // state or not at all.
    juce::String name;
    int number = 0;
    float values[numParameters];
    {
        std::lock_guard<std::mutex> lock(programLock);
        name = readProgramName(editBuffer);
        number = getCurrentProgram();
        for (int i = 0; i < numParameters; ++i)
            values[i] = parameters[i]->getValue();
    }

    juce::XmlElement root("PRESET");
    auto* program = root.createNewChildElement("PROGRAM");
    program->setAttribute("NAME", name);
    program->setAttribute("NUMBER", number);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* p = parameters[i];
        const float value = values[i];
        auto* element = root.createNewChildElement("PARAM");
        element->setAttribute("NUM", i);
        element->setAttribute("ID", parameterTable[i].id);
        element->setAttribute("ValueMidi", truncateToInt((float) p->maxValue * value));
        element->setAttribute("ValueFloat", (double) value);
        element->addTextElement(parameterTable[i].name);
    }

    copyXmlToBinary(root, destData);
}

void ZorvanVeltraneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    lastStateLoadMs.store(juce::Time::currentTimeMillis());

    if (data == nullptr || sizeInBytes <= 8)
        return;
    // The framework's block format, read without handing the text to its parser.
    const auto document = parseUntrustedXmlBlock(data, sizeInBytes);
    if (document == nullptr || !document->getTagName().equalsIgnoreCase("PRESET"))
        return;

    auto record = makeInitProgram(0);
    juce::String name;
    int number = 0;

    for (const auto* element : document->getChildIterator())
    {
        const auto& tag = element->getTagName();
        if (tag.equalsIgnoreCase("PROGRAM"))
        {
            name = element->getStringAttribute("NAME");
            number = readDecimalInt(element->getStringAttribute("NUMBER"));
        }
        else if (tag.equalsIgnoreCase("PARAM"))
        {
            const int index = findParameterIndex(element->getStringAttribute("ID"));
            if (index >= 0)
                record.slots[index].value = juce::jlimit(0, parameterTable[index].maxValue,
                                                         (int) readDecimalInt(element->getStringAttribute("ValueMidi")));
        }
    }

    writeProgramName(record, name);

    supersedePendingProgramChange(); // a restore is the latest selection
    ProgramChange change;
    {
        std::lock_guard<std::mutex> lock(programLock);
        currentProgram.store(limitProgramNumber(number));
        applyProgramLocked(record, change);
    }
    publish(change);
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::selectProgramLocked(int index, ProgramChange& change) noexcept
{
    if (index < 0 || index >= numPrograms || index == currentProgram.load())
        return;
    currentProgram.store(index);
    change.programNumberChanged = true;
    if (juce::Time::currentTimeMillis() - lastStateLoadMs.load() >= stateRestoreGraceMs)
        applyProgramLocked(bank[index], change);
}

void ZorvanVeltraneAudioProcessor::selectFirstProgramAnewLocked(ProgramChange& change) noexcept
{
    currentProgram.store(-1);
    selectProgramLocked(0, change);
}

void ZorvanVeltraneAudioProcessor::publish(const ProgramChange& change)
{
    for (int n = 0; n < change.numNotifications; ++n)
    {
        const auto& note = change.notifications[n];
        parameters[note.index]->sendValueChangedMessageToListeners(QuvParameter::limitForHost(note.value));
    }

    if (change.programNumberChanged)
        requestHostDisplayUpdate();
}

void ZorvanVeltraneAudioProcessor::requestHostDisplayUpdate()
{
    if (hostDisplayRelay.closing.load())
        return; // nothing reaches the host from an instance being destroyed
    // Never from the audio thread: JUCE's VST3 client answers with parameter edits.
    if (onRenderingThread())
        hostDisplayRelay.request();
    else
        updateHostDisplay();
}

void ZorvanVeltraneAudioProcessor::HostDisplayRelay::timerCallback()
{
    inCallback.store(true);
    if (!closing.load() && pending.exchange(false))
        owner.updateHostDisplay();
    inCallback.store(false);
}

void ZorvanVeltraneAudioProcessor::HostDisplayRelay::shutDown() noexcept
{
    closing.store(true);
    stopTimer();
    // A callback already past its check on the message thread finishes first.
    while (inCallback.load() && !juce::MessageManager::existsAndIsCurrentThread())
        std::this_thread::yield();
}

void ZorvanVeltraneAudioProcessor::applyPendingProgramChange() noexcept
{
    if (pendingProgramChange.load(std::memory_order_relaxed) < 0)
        return;
    std::unique_lock<std::mutex> lock(programLock, std::try_to_lock);
    if (!lock.owns_lock())
        return; // still busy: try again next block
    const int index = pendingProgramChange.exchange(-1);
    if (index < 0)
        return;

    ProgramChange change;
    selectProgramLocked(index, change);
    lock.unlock();
    publish(change);
}
