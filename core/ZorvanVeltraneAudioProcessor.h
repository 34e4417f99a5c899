#pragma once
// The object the host talks to. It owns the 68 parameter objects, the edit
// buffer, bank and clipboard, the global settings, the MIDI controller map, the
// sound engine and the five effect units. Threading rules: core/CONCURRENCY.md.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "MidiCcMapping.h"
#include "MidiEventFifo.h"
#include "ParameterTable.h"
#include "ProgramRecord.h"
#include "RealtimeEventQueue.h"

class SynthEngine;
class GraphicEq;
class Phaser;
class Chorus;
class Delay;
class Reverb;

class ZorvanVeltraneAudioProcessor : public juce::AudioProcessor
{
public:
    /** Host-facing parameter: stores the normalised value and hands the integer
        value to applyParameter. Values are stored unclamped (getStoredValue);
        what the host sees (getValue, notifications) is limited to 0..1. */
    class QuvParameter : public juce::AudioProcessorParameter
    {
    public:
        QuvParameter(ZorvanVeltraneAudioProcessor& owner, int maxValue, const juce::String& id,
                     const juce::String& name, float defaultValue);
        ~QuvParameter() override;

        /** The stored value limited to 0..1 (NaN reads 0): a host never sees
            anything else, whatever a program or a host gave setValue. */
        float getValue() const override;
        void setValue(float newValue) override;

        /** The value exactly as given to setValue, out of range or not: the
            plug-in's own reads (applying, storing, display text) use this. */
        float getStoredValue() const noexcept { return value.load(std::memory_order_relaxed); }

        /** x limited to 0..1, NaN giving 0: the form a host may see. */
        static float limitForHost(float x) noexcept { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }
        float getDefaultValue() const override;
        juce::String getName(int maximumStringLength) const override;
        juce::String getLabel() const override;
        float getValueForText(const juce::String& text) const override;
        bool isMetaParameter() const override;
        Category getCategory() const override;

        /** int(maxValue x normalised) truncated toward zero; -1 for anything that
            cannot be a parameter value (NaN, infinities, huge products). */
        static int toIntegerValue(int maxValue, float normalised) noexcept;

        /** setValue followed by sendValueChangedMessageToListeners with the
            same value, limited for the host as getValue is. */
        void setValueNotifying(float newValue);

        ZorvanVeltraneAudioProcessor& owner;
        const int maxValue;
        const float defaultValue;
        const juce::String id;
        const juce::String name;

    private:
        std::atomic<float> value;
    };

    ZorvanVeltraneAudioProcessor();
    ~ZorvanVeltraneAudioProcessor() override;

    //==============================================================================
    // Identity
    const juce::String getName() const override { return "ZorvanVeltrane"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return true; }
    /** A stereo output, and a stereo, mono or no input (the input is never read). */
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // Audio
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    // Host programs and state
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Hands an integer parameter value to its unit and queues the controller echo.
        Any thread. Values outside 0..127 and calls while busy are dropped. */
    void applyParameter(int index, int value);

    /** The single entry for incoming MIDI: from processBlock on the audio thread,
        or from the on-screen keyboard on the message thread. */
    void handleMidiMessage(juce::MidiMessage message);

    /** Limits a sample to -1..1 (the last step of every frame). */
    static void hardClip(float& x) noexcept;
    /** hardClip on n samples in place, in vector lanes, bit for bit the same. */
    static void hardClipBlock(float* x, int n) noexcept;

    /** Display text of a parameter's current value. */
    juce::String getParameterValueText(int index);

    //==============================================================================
    // Programs and bank. Every operation below is serialised by programLock and
    // runs on the calling thread; a MIDI program change on the audio thread never
    // waits for it (see core/CONCURRENCY.md, "Programs and bank").

    /** A record named "Init Program <number>" holding every parameter's default
        in slots 0..67. Reads no member. */
    static ProgramRecord makeInitProgram(int number);

    /** Makes the record the edit buffer and sets every parameter: first to its
        default (unannounced), then to each named slot's value (value / maxValue,
        unclamped), notifying. From inside processBlock it never waits: while
        another thread holds the program lock the call does nothing. */
    void applyProgram(const ProgramRecord& program);

    /** Writes the current parameter values and `name` into bank slot 0..127,
        makes it the current program and saves the bank file. False when the
        bank file could not be written: the program is then in memory only. */
    bool storeProgram(int slot, const juce::String& name);

    /** Every slot to makeInitProgram, saved, then program 0 selected anew.
        False when the bank file could not be written (the bank stays in memory). */
    bool initBank();

    /** The built-in factory bank, saved, then program 0 selected anew. False
        when the bank file could not be written (the bank stays in memory). */
    bool reloadFactoryBank();

    /** Replaces the bank when the file is exactly 128 records and starts with the
        magic; false (bank untouched) otherwise, also when the file changes size
        while it is read. The file is not written back.
        Reading the data folder's own bank file without selecting (the program
        list's refresh) takes only the records this instance has not changed
        since it last read or wrote that file; records changed in memory and not
        saved yet stay, and so do the edit buffer and the program number. */
    bool loadBankFile(const juce::String& path, bool selectFirstProgram);

    /** Clears slots 68..255 and the reserved bytes of every record, then writes
        the whole bank, as it is in memory, to `path` (an export: the data
        folder's own file included, which then counts as saved). False when the
        file cannot be created or written; the previous file stays whole, the
        bank stays in memory and no new file is left behind. */
    bool saveBankFile(const juce::String& path);

    /** The save an instance makes when it closes: the records this instance
        changed since it last read or wrote the data folder's bank file, merged
        into what the file holds now (core/USER-FILES.md). */
    bool saveBankToDataFolder();

    /** Test seam: runs between the bank file's size check and its read. */
    std::function<void()> bankReadHookForTesting;

    /** Exchanges bank slots a and b (0..127) and saves the bank file; the current
        program number, the edit buffer and the parameters are left alone. False
        when the bank file could not be written (the swap stays in memory and is
        written at the next save) or a slot is out of range. */
    bool swapPrograms(int a, int b);

    // Program and bank files chosen by the user (message thread).
    bool importProgramFile(const juce::String& path);
    bool exportProgramFile(const juce::String& path);
    bool importProgramFiles(const juce::StringArray& paths, int firstSlot);

    /** Consistent copies for the editor: a record is never seen half copied. */
    ProgramRecord getBankProgram(int slot);
    ProgramRecord getEditBuffer();
    juce::String getEditBufferName();

    /** Renames the edit buffer only (name and second name, cut to 127 bytes of
        UTF-8); the bank keeps its name until the program is stored. */
    void setEditBufferName(const juce::String& name);

    /** Copies the built-in factory bank (128 records) into `destination`; false,
        leaving it untouched, when the plug-in was built without it. */
    static bool copyFactoryBank(ProgramRecord* destination) noexcept;

    /** Test access: holds the program lock as another thread's program operation would. */
    std::unique_lock<std::mutex> holdProgramLockForTesting() { return std::unique_lock<std::mutex>(programLock); }

    //==============================================================================
    // Global settings ("Settings.xml" in the data folder)
    void loadSettings();
    /** The save at close: the settings this instance changed, merged into the file. */
    void saveSettings();

    /** The user's change of a setting: stored and marked as this instance's
        to write at close, whatever the value. Message thread. */
    void setGlobalSetting(int index, int value);

    /** The window-size setting limited to the five sizes 0..4: the stored value
        is kept as the file said, every user must limit it. */
    int getWindowSizeIndex() const noexcept;

    /** A setting's value where it is used: the stored value when it lies in
        the setting's range, its default otherwise (a MIDI channel of 17 in the
        file means all channels, not none). The stored value stays as read. */
    int getEffectiveSetting(int index) const noexcept;

    /** Messages about the user's files that the editor shows the next time it
        opens (for example an unreadable file that was kept aside and replaced).
        Takes them: a second call returns nothing until something new happens.
        Message thread. */
    juce::StringArray takeFileNotices();

    /** Test access: a notice as the settings and map readers leave one. */
    void addFileNoticeForTesting(const juce::String& notice)
    {
        const std::lock_guard<std::mutex> lock(fileNoticesLock);
        fileNotices.add(notice);
    }

    // MIDI controller map files
    /** Sets the entries a map file names (an import: they count as changed
        here); false, with nothing changed, when the file cannot be read. */
    bool loadMidiMap(const juce::String& path);
    /** Writes the whole map to `path` (an absolute path: an export, the data
        folder's own file included, which then counts as saved); false when the
        file could not be written (an earlier file there is then kept whole and
        no new file is left behind). */
    bool saveMidiMap(const juce::String& path);
    /** The save at close: the entries this instance changed, merged into the
        data folder's map file. */
    bool saveMidiMapToDataFolder();

    //==============================================================================
    // Members shared with the editor (see core/CONCURRENCY.md for who may touch what).
    juce::String dataFolderPath;
    // editBuffer and bank are guarded by programLock: other threads read them
    // through getEditBuffer, getBankProgram and getProgramName.
    ProgramRecord editBuffer {};
    ProgramRecord programClipboard {}; // the editor's alone
    ProgramRecord bank[numPrograms] {};
    bool programClipboardValid = false;
    std::atomic<int> currentProgram { 0 };
    juce::String bankFilePath;
    QuvParameter* parameters[numParameters] {};
    std::atomic<int> globalSettings[numGlobalSettings] {};
    juce::String midiMapFilePath;
    MidiMap midiMap;
    std::atomic<int> midiLearnTarget { -1 };
    /** Message thread: ends a MIDI learn (clears the target) and gives the
        target's mapping back `saved`, with its edited mark as `savedEdited`. A
        block that read the target just before it was cleared may still be
        writing its capture, so the restore waits until every block begun
        before the clear has finished, for learnAbortWaitLimitMs at most (a
        block can be held up in a host callback). Only this thread waits; the
        audio thread never does. False when it stopped waiting. */
    bool abortMidiLearn(const MidiCcMapping& saved, bool savedEdited);
    static constexpr int learnAbortWaitLimitMs = 1000;
    // Test seams: the first runs on the audio thread inside a controller
    // capture, between reading the learn target and writing the mapping; the
    // second on a thread that has to wait for a block still rendering.
    std::function<void()> learnCaptureHookForTesting;
    std::function<void()> blockWaitHookForTesting;
    MidiEventFifo incomingMidiForEditor;
    std::atomic<int> effectsPageShown { 0 };
    std::atomic<int64_t> lastStateLoadMs { 0 };

    /** Raw modulation oscillator output of the last rendered frame, -1..1, for the editor's lamp. */
    float getLfoValue() const noexcept { return lfoValue.load(std::memory_order_relaxed); }
    float getEngineSampleRate() const noexcept { return engineSampleRate.load(); }
    int getHoldCount() const noexcept { return holdCount.load(); }
    bool isBusy() const noexcept { return busy.load(); }
    bool isEffectOn(int switchIndex) const noexcept; // 28, 34, 38 or 44

    /** Test access to the units; only while no block renders. */
    SynthEngine* getEngineForTesting() noexcept { return engine.get(); }

private:
    friend class QuvParameter;

    // Programs: the host notifications of one operation, sent after programLock is released.
    struct ProgramChange
    {
        struct Notification { int index; float value; };
        Notification notifications[numProgramSlots];
        int numNotifications = 0;
        bool programNumberChanged = false;
    };
    void applyProgramLocked(const ProgramRecord& program, ProgramChange& change) noexcept;
    void selectProgramLocked(int index, ProgramChange& change) noexcept;
    void selectFirstProgramAnewLocked(ProgramChange& change) noexcept;
    void publish(const ProgramChange& change);
    void applyPendingProgramChange() noexcept; // audio thread, block start
    /** Other threads, before taking programLock for a selection: drops a MIDI
        program change still waiting; true when there was one. */
    bool supersedePendingProgramChange() noexcept;
    juce::MemoryBlock snapshotBankForSaving();
    bool writeBankSnapshot(const juce::String& path, const juce::MemoryBlock& snapshot);

    void applyParameterNow(int index, int value, float normalised) noexcept;
    void handleMidiMessageNow(const uint8_t* bytes, int numBytes) noexcept;
    void queueEcho(int index, int value) noexcept;
    bool onRenderingThread() const noexcept;
    void drainEventQueue() noexcept;

    // Effect chain
    void createDspModules(float sampleRate);
    void destroyDspModules();
    void resetDspModules();
    // n frames of the engine and the effect chain (n <= maxChunkFrames).
    void renderFrames(float* left, float* right, int n) noexcept;
    static constexpr int maxChunkFrames = 256;
    float chunkLeft[maxChunkFrames] {};
    float chunkRight[maxChunkFrames] {};

    /** Sets busy and waits until no block that started before is still running. */
    void beginExclusive() noexcept;
    /** Returns once every block begun before the call has finished, or false
        once limitMs have passed (a negative limit waits as long as it takes).
        Blocks begun during the wait are not waited for. Never called from
        inside processBlock. */
    bool waitForBlocksInFlight(int limitMs = -1);
    void endExclusive() noexcept;

    std::atomic<float> engineSampleRate { 44100.0f };
    std::atomic<int> holdCount { 0 };
    std::atomic<bool> busy { true };
    // Blocks of this processor begun and finished: the difference is in flight.
    std::atomic<uint64_t> blocksBegun { 0 }, blocksEnded { 0 };
    std::atomic<float> lfoValue { 0.0f };

    // Controller echoes, queued and sent on the audio thread only: a ring that
    // processBlock empties at sample position 1, at most maxEchoesPerBlock a
    // block; the rest, in order, go with the next block.
public:
    static constexpr int maxEchoesPerBlock = 2048;
    static constexpr int maxPendingEchoes = 16384;
private:
    struct Echo { uint8_t bytes[3]; };
    Echo pendingMidiOut[maxPendingEchoes] {};
    int firstPendingEcho = 0, numPendingEchoes = 0;
    void sendPendingEchoes(juce::MidiBuffer& midiMessages) noexcept;

    RealtimeEventQueue eventQueue;
    MidiCcMapping audioMapShadow[numParameters] {}; // the audio thread's last good copy of midiMap

    std::unique_ptr<SynthEngine> engine;
    std::unique_ptr<GraphicEq> graphicEq;
    std::unique_ptr<Phaser> phaser;
    std::unique_ptr<Chorus> chorus;
    std::unique_ptr<Delay> delay;
    std::unique_ptr<Reverb> reverb;
    bool graphicEqOn = false, phaserOn = false, chorusOn = false, delayOn = false;

    // Programs and bank: programLock serialises every program operation; the
    // audio thread only ever try-locks it. A program change it cannot apply at
    // once waits in pendingProgramChange (-1 = none) for the next block.
    // bankFileLock keeps bank file writes in order, outside programLock.
    std::mutex programLock;
    std::mutex bankFileLock;
    std::atomic<int> pendingProgramChange { -1 };

    std::mutex fileNoticesLock;
    juce::StringArray fileNotices; // guarded by fileNoticesLock
    void addFileNotice(const juce::String& notice);

    // The user's files in the data folder are shared by every instance. Each
    // instance remembers what it last read from or wrote to them; at a save it
    // writes only what it changed since, over what the file holds by then, so
    // another instance's newer data stays (core/USER-FILES.md).
    // An explicit change (a store, a swap, a rename, a setting the user sets)
    // also marks its item as this instance's until it is saved, whatever the
    // value; the map keeps its marks in MidiMap.
    int settingsAsRead[numGlobalSettings] {};   // constructing and destroying thread
    std::atomic<bool> settingEdited[numGlobalSettings] {};
    MidiCcMapping mapAsRead[numParameters] {}; // message thread
    std::vector<ProgramRecord> bankAsSaved;    // guarded by bankFileLock; empty until the bank file is read
    bool wholeBankReplaced = false;            // guarded by bankFileLock: an import replaced every record
    bool bankEdited[numPrograms] {};           // guarded by programLock
    struct BankSnapshot
    {
        juce::MemoryBlock bytes;
        bool changed[numPrograms] {};
        bool marksTaken[numPrograms] {}; // bankEdited marks moved into this snapshot
        bool anyChanged = false;
        bool factoryBankStandsIn = false; // at creation, in place of a missing or unreadable file
    };
    /** Copies the bank for a save and takes its edited marks. Caller holds
        bankFileLock and programLock. */
    BankSnapshot snapshotBankChanges();
    /** True when bank[n] was changed explicitly or differs from what this
        instance last read from or wrote to the data folder's file, or an import
        replaced the whole bank since: a record not saved yet. Caller holds
        bankFileLock and programLock. */
    bool bankRecordChanged(int n) const noexcept;
    /** Writes the snapshot's changed records into the data folder's file; a
        failed save gives the snapshot's marks back. Caller holds bankFileLock only. */
    bool mergeBankIntoDataFolder(const BankSnapshot& snapshot);
    /** The merge itself. When nothing is this instance's and the file is
        readable, nothing is written and, if asked, the file's bytes are given. */
    bool writeBankChanges(const BankSnapshot& snapshot, juce::MemoryBlock* readableFileFound = nullptr);
    /** At creation: the data folder's bank file, or the factory bank in place
        of a missing or unreadable one; program 0 selected anew. */
    void installBankAtCreation();
    void installFactoryBankLocked() noexcept; // caller holds programLock
    /** The bank becomes `read`, the data folder's file as just read, with
        nothing of this instance's. Caller holds bankFileLock and programLock. */
    void takeDataFolderBankLocked(const ProgramRecord* read) noexcept;
    /** The data folder's file holds the snapshot's records now. Caller holds bankFileLock. */
    void bankSaved(const BankSnapshot& snapshot);
    void giveBackBankMarks(const BankSnapshot& snapshot); // caller holds bankFileLock only
    /** The map's save into the data folder's file: the entries this instance
        changed, or every entry (an export onto that file). */
    bool mergeMidiMapIntoDataFolder(bool wholeMap);

    // updateHostDisplay is never called on the audio thread (JUCE's VST3 client
    // answers it with parameter edits): a program change there raises a flag
    // that a 50 ms timer on the message thread passes on. Nothing is sent once
    // destruction has begun. (Which thread the VST3 host hears it on is the
    // client's business: see plugin/juce-patches/0002-* and 0003-*.)
    void requestHostDisplayUpdate();
    struct HostDisplayRelay : private juce::Timer
    {
        explicit HostDisplayRelay(ZorvanVeltraneAudioProcessor& p) : owner(p) { startTimer(50); }
        ~HostDisplayRelay() override { shutDown(); }
        void request() noexcept { pending.store(true); }
        /** Any thread: no update is sent once this returns. */
        void shutDown() noexcept;
        void timerCallback() override;

        ZorvanVeltraneAudioProcessor& owner;
        std::atomic<bool> pending { false }, closing { false }, inCallback { false };
    };
    HostDisplayRelay hostDisplayRelay { *this }; // late in the class: stopped before the other members go

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorvanVeltraneAudioProcessor)
};
