#include "ZorvanVeltraneAudioProcessor.h"

#include "SynthEngine.h"
#include "GraphicEq.h"
#include "Phaser.h"
#include "Chorus.h"
#include "Delay.h"
#include "Reverb.h"

#include <cstring>
#include <thread>

namespace
{
// The processor whose processBlock runs on this thread right now, if any.
thread_local const ZorvanVeltraneAudioProcessor* renderingProcessor = nullptr;

struct RenderingScope
{
    explicit RenderingScope(const ZorvanVeltraneAudioProcessor* p) : previous(renderingProcessor) { renderingProcessor = p; }
    ~RenderingScope() { renderingProcessor = previous; }
    const ZorvanVeltraneAudioProcessor* previous;
};

struct InFlightScope
{
    InFlightScope(std::atomic<uint64_t>& b, std::atomic<uint64_t>& e) : ended(e) { b.fetch_add(1); }
    ~InFlightScope() { ended.fetch_add(1); }
    std::atomic<uint64_t>& ended;
};
} // namespace

//==============================================================================
ZorvanVeltraneAudioProcessor::ZorvanVeltraneAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    dataFolderPath = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName()
                     + "/" + "Zorvan" + "/" + "ZorvanVeltrane" + "/";

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterTable[i];
        const float normalisedDefault = (float) row.defaultValue / (float) row.maxValue;
        auto* p = new QuvParameter(*this, row.maxValue, row.id, row.name, normalisedDefault);
        parameters[i] = p;
        addParameter(p);
        midiMap.set(i, MidiMap::defaultFor(i));
        audioMapShadow[i] = MidiMap::defaultFor(i);
    }

    busy = true;
    loadSettings();

    midiMapFilePath = dataFolderPath + "MidiMap.xml";
    for (int i = 0; i < numParameters; ++i)
        mapAsRead[i] = midiMap.get(i); // what a missing or unreadable file leaves
    loadMidiMap(midiMapFilePath);
    midiMap.clearEdited(); // what was read is nobody's change

    bankFilePath = dataFolderPath + "Veltrane_DefaultBank.ZorvanBank";
    installBankAtCreation();

    engineSampleRate = 44100.0f;
    createDspModules(44100.0f);

    busy = false;
    currentProgram = 0;
    requestHostDisplayUpdate();

    if (juce::Time::currentTimeMillis() - lastStateLoadMs.load() >= 200)
        applyProgram(bank[0]);
}

ZorvanVeltraneAudioProcessor::~ZorvanVeltraneAudioProcessor()
{
    hostDisplayRelay.shutDown(); // nothing reaches the host from an instance being destroyed
    saveSettings();
    saveMidiMapToDataFolder();
    saveBankToDataFolder();
    beginExclusive();
    destroyDspModules();
}


bool ZorvanVeltraneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
bool ZorvanVeltraneAudioProcessor::onRenderingThread() const noexcept { return renderingProcessor == this; }

void ZorvanVeltraneAudioProcessor::beginExclusive() noexcept
{
    busy.store(true);
    // A block that saw busy clear before we set it may still be rendering: let it finish.
    waitForBlocksInFlight();
}

bool ZorvanVeltraneAudioProcessor::waitForBlocksInFlight(int limitMs)
{
    if (onRenderingThread())
        return true;
    // Blocks run one after another, so the earlier ones have all ended once
    // as many have ended as had begun. A block begun from now on is not
    // waited for: a host rendering back to back would otherwise never let go.
    const auto begunBefore = blocksBegun.load();
    if (blocksEnded.load() >= begunBefore)
        return true;
    if (blockWaitHookForTesting)
        blockWaitHookForTesting();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (blocksEnded.load() < begunBefore)
    {
        if (limitMs >= 0 && juce::Time::getMillisecondCounterHiRes() - start >= limitMs)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool ZorvanVeltraneAudioProcessor::abortMidiLearn(const MidiCcMapping& saved, bool savedEdited)
{
    // processBlock counts itself begun before it reads the target, so once the
    // target is cleared every block that could still capture into it is
    // counted; the restore comes after the last of them. A block can be held
    // up in the host (a VST2 host answering a parameter change from the audio
    // thread may wait for its own GUI thread): the editor must not freeze with
    // it, so after a while the mapping is given back anyway.
    const int target = midiLearnTarget.exchange(-1);
    if (target < 0 || target >= numParameters)
        return true;
    const bool waited = waitForBlocksInFlight(learnAbortWaitLimitMs);
    midiMap.restore(target, saved, savedEdited);
    return waited;
}

void ZorvanVeltraneAudioProcessor::endExclusive() noexcept { busy.store(false); }

bool ZorvanVeltraneAudioProcessor::isEffectOn(int switchIndex) const noexcept
{
    switch (switchIndex)
    {
        case 28: return graphicEqOn;
        case 34: return phaserOn;
        case 38: return chorusOn;
        case 44: return delayOn;
        default: return false;
    }
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::prepareToPlay(double sampleRate, int)
{
    const float rate = (sampleRate == 48000.0 || sampleRate == 96000.0 || sampleRate == 192000.0 || sampleRate == 384000.0)
                           ? 48000.0f
                           : 44100.0f;
    // A nonsensical host rate must not make the conversion undefined.
    const float ratio = (float) sampleRate / rate;
    holdCount = (ratio > -1.0e6f && ratio < 1.0e6f) ? (int) ratio - 1 : 0;

    if (rate == engineSampleRate.load())
    {
        busy = false;
        return;
    }

    engineSampleRate = rate;
    beginExclusive();
    destroyDspModules();
    createDspModules(rate);
    endExclusive();

    // Applied after busy is cleared: values applied while it is set would be dropped.
    for (int i = 0; i < numParameters; ++i)
    {
        auto* p = parameters[i];
        applyParameter(i, QuvParameter::toIntegerValue(p->maxValue, p->getStoredValue()));
    }
    busy = false;
}

void ZorvanVeltraneAudioProcessor::releaseResources()
{
    if (engine == nullptr)
        return;
    beginExclusive();
    resetDspModules();
    endExclusive();
}

void ZorvanVeltraneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    InFlightScope inFlight(blocksBegun, blocksEnded);
    RenderingScope rendering(this);

    const int numSamples = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels())
            buffer.clear(ch, 0, numSamples);

    if (!busy.load())
    {
        drainEventQueue();
        applyPendingProgramChange();
    }

    for (const auto metadata : midiMessages)
    {
        // Only short messages can mean anything to the handler; longer ones
        // (system exclusive) are still copied for the editor.
        if (metadata.numBytes <= 3)
            handleMidiMessageNow(metadata.data, metadata.numBytes);
        incomingMidiForEditor.push(metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    midiMessages.clear();

    sendPendingEchoes(midiMessages);

    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer(0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : nullptr;
    // Frames are rendered at samples 0, step, 2 step, ... and each is held
    // until the next (step > 1 when the host runs at a multiple of the engine
    // rate); the count restarts every block.
    const int step = std::max(holdCount.load(), 0) + 1;
    const int frames = numSamples > 0 ? (numSamples - 1) / step + 1 : 0;
    for (int first = 0; first < frames;)
    {
        const int n = std::min(frames - first, maxChunkFrames);
        renderFrames(chunkLeft, chunkRight, n);
        if (step == 1)
        {
            if (left != nullptr)
                std::memcpy(left + first, chunkLeft, sizeof(float) * (size_t) n);
            if (right != nullptr)
                std::memcpy(right + first, chunkRight, sizeof(float) * (size_t) n);
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                const int begin = (first + j) * step;
                const int end = std::min(begin + step, numSamples);
                for (int i = begin; i < end; ++i)
                {
                    if (left != nullptr)
                        left[i] = chunkLeft[j];
                    if (right != nullptr)
                        right[i] = chunkRight[j];
                }
            }
        }
        first += n;
    }

    if (!busy.load() && engine != nullptr)
        lfoValue.store(engine->getLfoValue(), std::memory_order_relaxed);
}

void ZorvanVeltraneAudioProcessor::drainEventQueue() noexcept
{
    eventQueue.drain([this](const RealtimeEvent& e) {
        if (e.kind == RealtimeEvent::parameter)
            applyParameterNow(e.index, e.value, e.normalised);
        else
            handleMidiMessageNow(e.bytes, 3);
    });
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::applyParameter(int index, int value)
{
    if (busy.load() || value < 0 || value > 127 || index < 0 || index >= numParameters)
        return;

    const float b = parameters[index]->getStoredValue();
    if (onRenderingThread())
        applyParameterNow(index, value, b);
    else
        eventQueue.postParameter(index, value, b);
}

void ZorvanVeltraneAudioProcessor::queueEcho(int index, int value) noexcept
{
    MidiCcMapping m;
    if (midiMap.tryGet(index, m))
        audioMapShadow[index] = m;
    else
        m = audioMapShadow[index];

    // A full store (only when far more than a block's worth keeps arriving
    // every block) keeps the older echoes and drops this one.
    if (m.cc < 0 || numPendingEchoes >= maxPendingEchoes)
        return;

    const auto channel = juce::jlimit<int64_t>(0, 15, (int64_t) m.channel - 1);
    auto& echo = pendingMidiOut[(firstPendingEcho + numPendingEchoes++) % maxPendingEchoes];
    echo.bytes[0] = (uint8_t) (0xB0 + channel);
    echo.bytes[1] = (uint8_t) (m.cc & 0x7F);
    echo.bytes[2] = (uint8_t) (value & 0x7F);
}

void ZorvanVeltraneAudioProcessor::sendPendingEchoes(juce::MidiBuffer& midiMessages) noexcept
{
    // Queued at position 0, they leave at 1; what does not fit waits, in order.
    const int count = juce::jmin(numPendingEchoes, maxEchoesPerBlock);
    for (int i = 0; i < count; ++i)
        midiMessages.addEvent(pendingMidiOut[(firstPendingEcho + i) % maxPendingEchoes].bytes, 3, 0 + 1);
    firstPendingEcho = (firstPendingEcho + count) % maxPendingEchoes;
    numPendingEchoes -= count;
}

//==============================================================================
void ZorvanVeltraneAudioProcessor::handleMidiMessage(juce::MidiMessage message)
{
    if (busy.load())
        return;

    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    if (onRenderingThread())
    {
        handleMidiMessageNow(raw, size);
        return;
    }
    if (size >= 1 && size <= 3)
        eventQueue.postMidi(raw[0], size > 1 ? raw[1] : 0, size > 2 ? raw[2] : 0);
}

void ZorvanVeltraneAudioProcessor::handleMidiMessageNow(const uint8_t* bytes, int numBytes) noexcept
{
    if (busy.load() || numBytes < 1)
        return;

    const int status = bytes[0];
    const int data1 = numBytes > 1 ? bytes[1] : 0;
    const int data2 = numBytes > 2 ? bytes[2] : 0;
    const int channel = (status & 0x0F) + 1;
    const int type = status & 0xF0;

    const int channelSetting = getEffectiveSetting(settingMidiChannel);
    if (channelSetting > 0 && (status >= 0xF0 || channel != channelSetting))
        return;

    if (type == 0x90 && data2 != 0)
    {
        if (data1 >= 48 && data1 <= 96 && engine != nullptr)
            engine->noteOn(data1);
        return;
    }
    if (type == 0x80 || type == 0x90)
    {
        if (data1 >= 48 && data1 <= 96 && engine != nullptr)
            engine->noteOff(data1);
        return;
    }
    if (type == 0xC0)
    {
        if (getEffectiveSetting(settingReceiveProgramChange) != 0)
            setCurrentProgram(data1);
        return;
    }
    if (type != 0xB0)
        return;

    const int controller = data1;
    const int controllerValue = data2;

    const int target = midiLearnTarget.load();
    if (target >= 0 && target < numParameters)
    {
        if (learnCaptureHookForTesting)
            learnCaptureHookForTesting();
        MidiCcMapping captured;
        if (!midiMap.tryGet(target, captured))
            captured = audioMapShadow[target];
        captured.cc = controller;
        captured.channel = channel;
        audioMapShadow[target] = captured;
        midiMap.trySet(target, captured); // a busy writer on another thread keeps its value; the next message captures again
    }

    for (int i = 0; i < numParameters; ++i)
    {
        MidiCcMapping e;
        if (i == target)
            e = audioMapShadow[i];
        else if (midiMap.tryGet(i, e))
            audioMapShadow[i] = e;
        else
            e = audioMapShadow[i];

        if (e.cc != controller || (e.channel != 0 && e.channel != channel))
            continue;
        if (e.minValue == e.maxValue)
            return;

        // Entries hold whatever a map file said: work in 64 bits so nothing overflows.
        const int64_t d = (int64_t) e.maxValue - (int64_t) e.minValue;
        const int64_t base = d > 0 ? e.minValue : e.maxValue;
        const float factor = 127.0f / (float) (d < 0 ? -d : d) + 1e-8f;
        const float m = (float) ((int64_t) controllerValue - base) * factor;
        int v = m >= 127.0f ? 127 : (m <= 0.0f ? 0 : (int) m);
        if (d < 0)
            v = 127 - v;
        parameters[i]->setValueNotifying((float) v / 127.0f);
    }
}
