/*
 * Drives one reader of outside bytes with one input. Bank and program inputs are laid over real
 * bytes, written to a scratch file and imported. State bytes go straight to setStateInformation.
 * Settings and map inputs are written into the data folder, then loaded, changed, saved and loaded
 * again. After any reader, checkWhatEveryReaderMustLeave checks value and setting ranges, the
 * program number, a state save-and-restore round trip and a short render, and reports any broken
 * rule through the complaint function. That function prints and aborts until setComplaint replaces
 * it. seedsFor builds inputs of each kind from what this build itself writes.
 */
#include "ReaderHarness.h"

#include "ProgramFields.h"

#include <cstring>
#include <limits>

namespace zvharness
{
namespace
{
// Printing then aborting stops the run at the first broken rule, which is how a fuzz target
// reports it.
Complaint complain = [](const char* what) { std::fprintf(stderr, "reader harness: %s\n", what); std::abort(); };

void check(bool ok, const char* what)
{
    if (!ok)
        complain(what);
}

// Scratch inputs go in a "reader-harness" folder beside the data folder, not inside it.
juce::File scratchFile(ZorvanVeltraneAudioProcessor& p, const char* name)
{
    return juce::File(p.dataFolderPath).getParentDirectory().getChildFile("reader-harness").getChildFile(name);
}

void writeFile(const juce::File& f, const void* data, size_t size)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData(data, size);
}

/** `data` over the start of `base`; an input of exactly base's size replaces it. */
juce::MemoryBlock laidOver(juce::MemoryBlock base, const uint8_t* data, size_t size)
{
    // An input at least as long as the base is used on its own, so oversized inputs still reach
    // the size check. A shorter one, say 100 bytes over a 6696-byte record, replaces bytes 0..99
    // and keeps the rest of the base.
    if (size >= base.getSize())
        return juce::MemoryBlock(data, size);
    // A zero-size input returns the base unchanged without reading from data.
    if (size > 0)
        std::memcpy(base.getData(), data, size);
    return base;
}

juce::MemoryBlock stateOf(ZorvanVeltraneAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation(m);
    return m;
}

juce::MemoryBlock factoryBankBytes()
{
    // The block is zero-filled first; if the factory bank cannot be copied, init programs fill
    // every slot instead.
    juce::MemoryBlock m(bankFileSize, true);
    auto* records = static_cast<ProgramRecord*>(m.getData());
    if (!ZorvanVeltraneAudioProcessor::copyFactoryBank(records))
        for (int n = 0; n < numPrograms; ++n)
            records[n] = ZorvanVeltraneAudioProcessor::makeInitProgram(n);
    return m;
}

void checkWhatEveryReaderMustLeave(ZorvanVeltraneAudioProcessor& p)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float v = p.parameters[i]->getValue();
        check(v >= 0.0f && v <= 1.0f, "a host would see a parameter value outside 0..1");
    }
    const int program = p.getCurrentProgram();
    check(program >= 0 && program < numPrograms, "the program number is not a bank slot");
    for (int i = 0; i < numGlobalSettings; ++i)
    {
        const int v = p.getEffectiveSetting(i);
        check(v >= globalSettingTable[i].minValue && v <= globalSettingTable[i].maxValue, "a setting in use is out of its range");
    }
    // Steps of 37 read the names of programs 0, 37, 74 and 111, so stored name bytes of any kind
    // are turned into text.
    for (int n = 0; n < numPrograms; n += 37)
        p.getProgramName(n);

    // A saved state restores to the same state.
    const auto first = stateOf(p);
    p.setStateInformation(first.getData(), (int) first.getSize());
    const auto second = stateOf(p);
    // The first saved state is restored and then saved again; any byte difference between the two
    // fails.
    check(first == second, "a saved state does not restore to the same state");

    // The units still render, with a chord and a sweep of every controller.
    juce::MidiBuffer midi;
    // Controllers 0, 3, ..., 126 get the value cc × 7 masked to 0..127. Controller 21, for
    // example, gets 147 & 127 = 19. All of them land at sample 0 together with the four note-ons.
    for (int cc = 0; cc < 128; cc += 3)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, cc, (cc * 7) & 127), 0);
    for (int note : { 48, 60, 64, 67 })
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> audio(2, 32);
    audio.clear();
    p.processBlock(audio, midi);
    for (int note : { 48, 60, 64, 67 })
        p.handleMidiMessage(juce::MidiMessage::noteOff(1, note));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float s = audio.getSample(ch, i);
            // Every sample of the 2 × 32 block must stay within -1..1.
            check(s >= -1.0f && s <= 1.0f, "the output left -1..1");
        }
    p.takeFileNotices(); // kept from growing over many inputs
}
} // namespace

const char* nameOf(Reader reader)
{
    switch (reader)
    {
        case Reader::bankFile: return "bank_file";
        case Reader::programFile: return "program_file";
        case Reader::hostState: return "host_state";
        case Reader::settingsFile: return "settings_file";
        case Reader::mapFile: return "map_file";
    }
    return "unknown";
}

void setComplaint(Complaint complaint) { complain = complaint; }

void read(Reader reader, ZorvanVeltraneAudioProcessor& p, const uint8_t* data, size_t size)
{
    switch (reader)
    {
        case Reader::bankFile:
        {
            // The base bank is built on the first bank input and kept for every later one.
            static const auto base = factoryBankBytes();
            const auto bytes = laidOver(base, data, size);
            const auto file = scratchFile(p, "input.ZorvanBank");
            writeFile(file, bytes.getData(), bytes.getSize());
            const bool loaded = p.loadBankFile(file.getFullPathName(), true);
            // Acceptance must match exactly: a size of bankFileSize and a leading program magic;
            // any other input must be refused.
            check(loaded == (bytes.getSize() == bankFileSize && startsWithProgramMagic(bytes.getData(), bytes.getSize())),
                  "a bank file was accepted or refused against its size and magic");
            for (int n = 0; n < numPrograms; n += 9)
            {
                // currentProgram is reset to -1 before each switch, so slots 0, 9, ..., 126 are
                // each selected from the same starting value.
                p.currentProgram = -1;
                p.setCurrentProgram(n);
            }
            break;
        }
        case Reader::programFile:
        {
            // Init program 1 is the record that shorter program inputs are laid over.
            const auto init = ZorvanVeltraneAudioProcessor::makeInitProgram(1);
            const auto bytes = laidOver(juce::MemoryBlock(&init, sizeof init), data, size);
            const auto file = scratchFile(p, "input.ZorvanProgram");
            writeFile(file, bytes.getData(), bytes.getSize());
            const bool imported = p.importProgramFile(file.getFullPathName());
            check(imported == (bytes.getSize() == sizeof(ProgramRecord) && startsWithProgramMagic(bytes.getData(), bytes.getSize())),
                  "a program file was accepted or refused against its size and magic");
            const juce::StringArray three { file.getFullPathName(), file.getFullPathName(), file.getFullPathName() };
            // The same file is imported three times, starting at slot 126.
            p.importProgramFiles(three, 126);
            break;
        }
        case Reader::hostState:
            // setStateInformation takes an int size, so a larger size is clamped to the int
            // maximum.
            p.setStateInformation(data, (int) juce::jmin(size, (size_t) std::numeric_limits<int>::max()));
            break;
        case Reader::settingsFile:
        {
            const juce::File file(p.dataFolderPath + "Settings.xml");
            writeFile(file, data, size);
            p.loadSettings();
            p.globalSettings[settingMidiChannel] = p.globalSettings[settingMidiChannel].load() ^ 1; // something to save
            p.saveSettings();
            p.loadSettings();
            break;
        }
        case Reader::mapFile:
        {
            p.midiMap.setDefaults();
            writeFile(juce::File(p.midiMapFilePath), data, size);
            p.loadMidiMap(p.midiMapFilePath);
            p.midiMap.clearEdited(); // as read at the start: only entry 0 is this instance's
            p.midiMap.set(0, { 5, 0, 0, 127 }); // something to save
            p.saveMidiMapToDataFolder();
            p.loadMidiMap(p.midiMapFilePath);
            break;
        }
    }
    checkWhatEveryReaderMustLeave(p);
}

std::vector<juce::MemoryBlock> seedsFor(Reader reader, ZorvanVeltraneAudioProcessor& p)
{
    std::vector<juce::MemoryBlock> seeds;
    switch (reader)
    {
        case Reader::bankFile:
        {
            // The start of the factory bank: programs 0 and 1 (the rest is laid under every input).
            const auto bank = factoryBankBytes();
            // Two whole records (13392 bytes) and a quarter of one (1674 bytes); read lays each
            // over the full factory bank.
            seeds.emplace_back(bank.getData(), sizeof(ProgramRecord) * 2);
            seeds.emplace_back(bank.getData(), sizeof(ProgramRecord) / 4);
            break;
        }
        case Reader::programFile:
        {
            const auto bank = factoryBankBytes();
            // Records 0, 1, 41 and 100 of the factory bank, each as a whole program file.
            for (int n : { 0, 1, 41, 100 })
                seeds.emplace_back(static_cast<const char*>(bank.getData()) + (size_t) n * sizeof(ProgramRecord), sizeof(ProgramRecord));
            break;
        }
        case Reader::hostState:
            for (int n : { 0, 7, 41 })
            {
                // currentProgram and lastStateLoadMs are cleared before each switch; the state
                // saved after selecting programs 0, 7 and 41 becomes a seed.
                p.currentProgram = -1;
                p.lastStateLoadMs = 0;
                p.setCurrentProgram(n);
                seeds.push_back(stateOf(p));
            }
            break;
        case Reader::settingsFile:
        case Reader::mapFile:
        {
            const bool settings = reader == Reader::settingsFile;
            const juce::File file(settings ? p.dataFolderPath + "Settings.xml" : p.midiMapFilePath);
            // Deleting the file first means the load finds none, so the saved file is what this
            // build writes when no file was present.
            file.deleteFile();
            if (settings)
            {
                p.loadSettings();
                p.saveSettings();
            }
            else
            {
                p.midiMap.setDefaults();
                p.saveMidiMapToDataFolder();
            }
            juce::MemoryBlock m;
            file.loadFileAsData(m);
            seeds.push_back(m);
            break;
        }
    }
    return seeds;
}
} // namespace zvharness
