// Host programs and the host state block ("PRESET" in the framework's binary chunk).
#include "ProgramTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace zvtest;

namespace
{
// Clears the data folder before and after each test, so files one test leaves there never reach
// the next.
class HostState : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

// The processor's host state, fetched as a host would fetch it.
juce::MemoryBlock stateOf(Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation(m);
    return m;
}

/** A state block around XML text, in the framework's format. */
juce::MemoryBlock blockWithText(const juce::String& xml)
{
    // Builds a block by hand: the magic, a 32-bit length of the UTF-8 text, the text, then a zero
    // byte the length does not count; this lets tests feed documents the processor would never
    // write itself.
    juce::MemoryBlock m;
    const char* utf8 = xml.toRawUTF8();
    const auto length = (uint32_t) std::strlen(utf8);
    const uint32_t magic = 0x21324356;
    m.append(&magic, 4);
    m.append(&length, 4);
    m.append(utf8, length);
    // The trailing zero makes the block 9 bytes longer than the text, matching what the format
    // test below checks for the processor's own blocks.
    m.append("", 1);
    return m;
}

void restore(Processor& p, const juce::MemoryBlock& block) { p.setStateInformation(block.getData(), (int) block.getSize()); }

// Every parameter's integer step in table order, so two processors' values compare with one ==.
std::vector<int> allValues(Processor& p)
{
    std::vector<int> v;
    for (int i = 0; i < numParameters; ++i)
        v.push_back(valueOf(p, i));
    return v;
}

// Everything a restore can change: values, edit buffer name and program number; an unreadable
// block must leave all three as they were.
struct Snapshot
{
    std::vector<int> values;
    juce::String name;
    int program;
    bool operator==(const Snapshot& o) const { return values == o.values && name == o.name && program == o.program; }
};

Snapshot snapshot(Processor& p) { return { allValues(p), p.getEditBufferName(), p.getCurrentProgram() }; }

/** Holds the program lock on another thread, as a running program operation
    would, until release(). */
class HeldProgramLock
{
public:
    // The thread takes the lock and sets held; the constructor waits for that, so the lock is
    // surely held once construction returns.
    explicit HeldProgramLock(Processor& p)
        : other([this, &p] {
              // The lock lives on the other thread and is released only when the lambda returns,
              // after released is set.
              auto lock = p.holdProgramLockForTesting();
              {
                  std::lock_guard<std::mutex> g(m);
                  held = true;
              }
              cv.notify_all();
              std::unique_lock<std::mutex> g(m);
              // Both sides wait on the same condition variable, each with its own predicate, so
              // the notification for held cannot end this wait early.
              cv.wait(g, [this] { return released; });
          })
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [this] { return held; });
    }
    ~HeldProgramLock() { release(); }

    // Sets released, wakes the thread and joins it; a second call, as from the destructor after an
    // explicit release, finds the thread no longer joinable and skips the join.
    void release()
    {
        {
            std::lock_guard<std::mutex> g(m);
            released = true;
        }
        cv.notify_all();
        if (other.joinable())
            other.join();
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool held = false, released = false;
    // Declared after m, cv and the flags so that they are constructed before the thread, started
    // in the initialiser list, touches them.
    std::thread other;
};

// A program change on MIDI channel 1 at the first sample of the block.
juce::MidiBuffer programChangeMessage(int number)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, number), 0);
    return midi;
}

/** Records when the host would redraw its program display. */
struct DisplayListener : juce::AudioProcessorListener
{
    // Counts notifications per parameter and keeps the last normalised value; indices outside the
    // parameter table are ignored.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        if (index >= 0 && index < numParameters)
        {
            ++notified[(size_t) index];
            lastValue[(size_t) index] = value;
        }
    }
    // Counts processor-wide change notifications, which the tests read as the host redrawing its
    // program display.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
    int changes = 0;
    std::vector<int> notified = std::vector<int>(numParameters, 0);
    std::vector<float> lastValue = std::vector<float>(numParameters, -1.0f);
};
} // namespace

//==============================================================================
TEST_F(HostState, SavingAndRestoringReproducesNameNumberAndEveryValue)
{
    auto source = makeProcessor();
    // Program 9 is selected and then overwritten by an applied record named My Sound, so the state
    // must carry the number 9 together with a name that is not program 9's.
    source->setCurrentProgram(9);
    source->applyProgram(programWith("My Sound", {}));
    for (int i = 0; i < numParameters; ++i)
        setValueOf(*source, i, (i * 37 + 5) % (parameterTable[i].maxValue + 1));
    const auto block = stateOf(*source);

    auto target = makeProcessor();
    restore(*target, block);
    EXPECT_EQ(target->getEditBufferName(), "My Sound");
    EXPECT_EQ(target->getCurrentProgram(), 9);
    EXPECT_EQ(allValues(*target), allValues(*source));
    for (int n = 0; n < numPrograms; ++n)
        ASSERT_EQ(target->getProgramName(n), source->getProgramName(n)) << "the bank is never part of the state";
}

TEST_F(HostState, TheBlockIsAPresetDocumentInTheFrameworksBinaryChunk)
{
    auto p = makeProcessor();
    const auto block = stateOf(*p);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    // At least four magic bytes, four length bytes and the trailing zero.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    // The length is read little-endian from bytes 4..7 and must count only the XML text, not the
    // 8-byte header or the trailing zero.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ(length, block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8), (int) length);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.containsChar('\n'));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PRESET");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    // One PROGRAM element first, then one PARAM per parameter in table order; the loop below
    // relies on PARAM i sitting at child 1 + i.
    ASSERT_EQ(xml->getNumChildElements(), 1 + numParameters);
    const auto* program = xml->getChildElement(0);
    EXPECT_EQ(program->getTagName(), "PROGRAM");
    EXPECT_EQ(program->getAttributeName(0), "NAME");
    // A fresh processor reports program 0 with its factory name.
    EXPECT_EQ(program->getAttributeValue(0), "Welcome to Veltrane");
    EXPECT_EQ(program->getAttributeName(1), "NUMBER");
    EXPECT_EQ(program->getAttributeValue(1), "0");
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(i);
        const auto* e = xml->getChildElement(1 + i);
        EXPECT_EQ(e->getTagName(), "PARAM");
        ASSERT_EQ(e->getNumAttributes(), 4);
        EXPECT_EQ(e->getAttributeName(0), "NUM");
        EXPECT_EQ(e->getAttributeName(1), "ID");
        EXPECT_EQ(e->getAttributeName(2), "ValueMidi");
        EXPECT_EQ(e->getAttributeName(3), "ValueFloat");
        EXPECT_EQ(e->getIntAttribute("NUM"), i);
        EXPECT_EQ(e->getStringAttribute("ID"), parameterTable[i].id);
        EXPECT_EQ(e->getIntAttribute("ValueMidi"), valueOf(*p, i));
        // ValueFloat must match the normalised value exactly, and the element's text is the
        // parameter's display name.
        EXPECT_DOUBLE_EQ(e->getDoubleAttribute("ValueFloat"), (double) p->parameters[i]->getValue());
        EXPECT_EQ(e->getAllSubText(), parameterTable[i].name);
    }
}

TEST_F(HostState, ValuesBetweenStepsComeBackRoundedDown)
{
    auto p = makeProcessor();
    p->parameters[0]->setValue(0.5f);
    const auto block = stateOf(*p);
    p->parameters[0]->setValue(0.0f);
    restore(*p, block);
    // 0.5 of 127 steps is 63.5; the saved ValueMidi is the step rounded down, 63, so the restore
    // lands on 63/127 and not back on 0.5.
    EXPECT_FLOAT_EQ(p->parameters[0]->getValue(), 63.0f / 127.0f);
}

TEST_F(HostState, DocumentsAreReadByNameWithDefaultsForWhatIsMissing)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* name;
        int program;
        std::vector<std::pair<const char*, int>> values; // all others at their defaults
    };
    // Each case restores into a fresh processor: root and element names match in either case,
    // attribute names and ids only exactly, and a document without PROGRAM leaves the name empty
    // and the number 0.
    const Case cases[] = {
        { "the root in lower case", "<preset><PROGRAM NAME=\"a\" NUMBER=\"3\"/></preset>", "a", 3, {} },
        { "no NUMBER", "<PRESET><PROGRAM NAME=\"b\"/></PRESET>", "b", 0, {} },
        { "no PROGRAM", "<PRESET><PARAM ID=\"flt_atk\" ValueMidi=\"9\"/></PRESET>", "", 0, { { "flt_atk", 9 } } },
        { "a PARAM without ValueMidi", "<PRESET><PARAM ID=\"flt_dcy\"/></PRESET>", "", 0, { { "flt_dcy", 0 } } },
        { "unknown and wrongly cased ids", "<PRESET><PARAM ID=\"xyz\" ValueMidi=\"1\"/><PARAM ID=\"FLT_ATK\" ValueMidi=\"1\"/></PRESET>", "", 0, {} },
        { "a later PARAM wins", "<PRESET><PARAM ID=\"flt_res\" ValueMidi=\"10\"/><PARAM ID=\"flt_res\" ValueMidi=\"20\"/></PRESET>", "", 0, { { "flt_res", 20 } } },
        { "a later PROGRAM wins", "<PRESET><PROGRAM NAME=\"x\" NUMBER=\"1\"/><PROGRAM NAME=\"y\" NUMBER=\"2\"/></PRESET>", "y", 2, {} },
        { "NUM and the text are not read", "<PRESET><PARAM NUM=\"5\" ID=\"flt_atk\" ValueMidi=\"7\">Master Volume</PARAM></PRESET>", "", 0, { { "flt_atk", 7 } } },
        { "lower-case element names", "<PRESET><program NAME=\"c\" NUMBER=\"4\"/><param ID=\"flt_atk\" ValueMidi=\"2\"/></PRESET>", "c", 4, { { "flt_atk", 2 } } },
        { "attribute names are exact", "<PRESET><PROGRAM name=\"d\" number=\"4\"/><PARAM id=\"flt_atk\" valuemidi=\"2\"/></PRESET>", "", 0, {} },
        { "numbers with blanks, signs and tails", "<PRESET><PROGRAM NUMBER=\"  +12abc\"/><PARAM ID=\"flt_atk\" ValueMidi=\" 33x\"/></PRESET>", "", 12, { { "flt_atk", 33 } } },
        { "other elements are skipped", "<PRESET><OTHER NAME=\"z\" NUMBER=\"9\"/></PRESET>", "", 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = makeProcessor();
        restore(*p, blockWithText(c.xml));
        EXPECT_EQ(p->getEditBufferName(), c.name);
        EXPECT_EQ(p->getCurrentProgram(), c.program);
        for (int i = 0; i < numParameters; ++i)
        {
            // Any parameter the case does not name must sit at its table default, so a restore
            // also resets values its document leaves out.
            int expected = parameterTable[i].defaultValue;
            for (const auto& v : c.values)
                if (indexOf(v.first) == i)
                    expected = v.second;
            EXPECT_EQ(valueOf(*p, i), expected) << parameterTable[i].id;
        }
    }
}

TEST_F(HostState, NumbersOutsideTheirRangesAreLimited)
{
    struct Case { const char* number; int program; const char* value; int flt_atk; const char* switchValue; int brs_tog; };
    // Each row gives the program number, flt_atk and brs_tog texts with the limited results:
    // program and flt_atk stay within 0..127 and the switch within 0..1, so 2 becomes 1 and -5
    // becomes 0.
    const Case cases[] = {
        { "128", 127, "128", 127, "2", 1 },
        { "99999999999999", 127, "99999999999999", 127, "99999999999999", 1 },
        { "-1", 0, "-1", 0, "-1", 0 },
        { "-99999999999999", 0, "-99999999999999", 0, "-5", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        auto p = makeProcessor();
        restore(*p, blockWithText(juce::String("<PRESET><PROGRAM NAME=\"n\" NUMBER=\"") + c.number + "\"/>"
                                  + "<PARAM ID=\"flt_atk\" ValueMidi=\"" + c.value + "\"/>"
                                  + "<PARAM ID=\"brs_tog\" ValueMidi=\"" + c.switchValue + "\"/></PRESET>"));
        EXPECT_EQ(p->getCurrentProgram(), c.program);
        EXPECT_EQ(valueOf(*p, 0), c.flt_atk);
        EXPECT_EQ(valueOf(*p, 4), c.brs_tog);
        // The normalised value stays within 0..1 however far the text was out of range.
        EXPECT_GE(p->parameters[0]->getValue(), 0.0f);
        EXPECT_LE(p->parameters[0]->getValue(), 1.0f);
    }
}

TEST_F(HostState, ALongMultiByteNameIsCutAtACharacterBoundary)
{
    // The repeated character is three UTF-8 bytes long.
    const auto longName = juce::String::repeatedString(juce::String::fromUTF8("\xe2\x82\xac"), 100); // 300 bytes
    auto p = makeProcessor();
    restore(*p, blockWithText("<PRESET><PROGRAM NAME=\"" + longName + "\" NUMBER=\"1\"/></PRESET>"));
    const auto name = p->getEditBufferName();
    // Forty-two characters are 126 bytes; the cut keeps whole characters only, so no partial byte
    // sequence ends the name.
    EXPECT_EQ(name, juce::String::repeatedString(juce::String::fromUTF8("\xe2\x82\xac"), 42));
    EXPECT_TRUE(longName.startsWith(name));

    // And it survives a save and a restore unchanged.
    const auto block = stateOf(*p);
    auto q = makeProcessor();
    restore(*q, block);
    EXPECT_EQ(q->getEditBufferName(), name);
}

TEST_F(HostState, UnreadableBlocksChangeNothingButTheRestoreTime)
{
    const auto good = [] {
        auto p = makeProcessor();
        p->setCurrentProgram(3);
        juce::MemoryBlock m;
        p->getStateInformation(m);
        return m;
    }();

    // Copies the good block and overwrites only the length field at bytes 4..7, leaving the magic
    // and the XML untouched.
    auto withLength = [&](uint32_t length) {
        auto m = good;
        std::memcpy(static_cast<char*>(m.getData()) + 4, &length, 4);
        return m;
    };
    auto wrongMagic = good;
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock garbage(5000);
    juce::Random random(42);
    random.fillBitsRandomly(garbage.getData(), garbage.getSize());
    auto garbageWithMagic = garbage;
    // Copies the good block's 8-byte header onto the random bytes, so only the body is unreadable.
    std::memcpy(garbageWithMagic.getData(), good.getData(), 8);
    auto truncated = good;
    // Halving the size cuts the XML mid-document while the header still claims its full length.
    truncated.setSize(good.getSize() / 2);

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock(good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", withLength(0) },
        { "length with its top bit set", withLength(0x80000010u) },
        { "truncated in the middle of the XML", truncated },
        { "random bytes", garbage },
        { "random bytes after a good header", garbageWithMagic },
        { "not XML", blockWithText("PRESET NAME=x") },
        { "another root", blockWithText("<ALLSETTINGS><PROGRAM NAME=\"x\" NUMBER=\"5\"/></ALLSETTINGS>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = makeProcessor();
        p->setCurrentProgram(1);
        const auto before = snapshot(*p);
        // Zeroed so the check below proves that even a rejected restore stamps the restore time.
        p->lastStateLoadMs = 0;

        restore(*p, c.block);
        EXPECT_TRUE(snapshot(*p) == before);
        EXPECT_GT(p->lastStateLoadMs.load(), 0);
    }

    auto p = makeProcessor();
    // A null pointer with a nonzero size must be ignored as well, leaving program 0's name in
    // place.
    p->setStateInformation(nullptr, 100);
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
}

//==============================================================================
TEST_F(HostState, ProgramSelectionsRightAfterARestoreOnlyChangeTheNumber)
{
    auto p = makeProcessor();
    restore(*p, blockWithText("<PRESET><PROGRAM NAME=\"Restored\" NUMBER=\"0\"/><PARAM ID=\"flt_atk\" ValueMidi=\"11\"/></PRESET>"));

    // A restore that the clock still counts as just made, however slow the
    // machine is between here and the selection.
    p->lastStateLoadMs = juce::Time::currentTimeMillis() + 60000;
    // Inside the window the selection changes the number, while the restored name and flt_atk
    // value stay.
    p->setCurrentProgram(1);
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(p->getEditBufferName(), "Restored");
    EXPECT_EQ(valueOf(*p, 0), 11);

    // 250 ms ago counts as outside the window; the detour through 5 is needed because selecting
    // the current number 1 again would do nothing.
    p->lastStateLoadMs = juce::Time::currentTimeMillis() - 250;
    p->setCurrentProgram(5);
    p->setCurrentProgram(1);
    EXPECT_EQ(p->getEditBufferName(), "Veltrane Piano");
    EXPECT_EQ(valueOf(*p, 0), 0);
}

TEST_F(HostState, AnUnreadableRestoreAlsoStartsTheWindow)
{
    auto p = makeProcessor();
    // Starting from 0 lets the bounds below show that this restore set the time.
    p->lastStateLoadMs = 0;
    const auto before = juce::Time::currentTimeMillis();
    restore(*p, blockWithText("not a document"));
    // The window starts at the restore (what a selection in it does is tested above).
    EXPECT_GE(p->lastStateLoadMs.load(), before);
    EXPECT_LE(p->lastStateLoadMs.load(), juce::Time::currentTimeMillis());
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
}

TEST_F(HostState, SelectingTheCurrentProgramDoesNothingUnlessTheNumberWasCleared)
{
    auto p = makeProcessor();
    setValueOf(*p, 0, 1);
    p->setCurrentProgram(0);
    // The edited value survives because program 0 is already current.
    EXPECT_EQ(valueOf(*p, 0), 1);

    p->currentProgram = -1; // what the program list does to force a reload
    p->setCurrentProgram(0);
    // With the number cleared, program 0 loads again and parameter 0 returns to its stored 64.
    EXPECT_EQ(valueOf(*p, 0), 64);
}

TEST_F(HostState, ProgramNumbersOutsideTheBankAreLimited)
{
    auto p = makeProcessor();
    EXPECT_EQ(p->getNumPrograms(), 128);
    // 500 is limited to the last program, 127, and -3 to 0; each limited selection loads that
    // program's name, while names asked for outside 0..127 read as empty.
    p->setCurrentProgram(500);
    EXPECT_EQ(p->getCurrentProgram(), 127);
    EXPECT_EQ(p->getEditBufferName(), "Init Program 127");
    p->setCurrentProgram(-3);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");
    EXPECT_EQ(p->getProgramName(-1), "");
    EXPECT_EQ(p->getProgramName(128), "");
}

TEST_F(HostState, SelectingAProgramTellsTheHostAndNotifiesItsParameters)
{
    auto p = makeProcessor();
    DisplayListener listener;
    p->addListener(&listener);
    p->setCurrentProgram(1);
    p->removeListener(&listener);
    // The selection sends at least one processor-wide change to the host.
    EXPECT_GE(listener.changes, 1);

    // Every parameter is notified, the last time with program 1's stored value.
    const auto stored = p->getBankProgram(1);
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(parameterTable[i].id);
        int value = -1;
        // The stored value is found by id in the record's slots, not by position, then compared
        // with the listener's last value, which must be that value divided by maxValue.
        for (const auto& slot : stored.slots)
            if (std::strcmp(slot.id, parameterTable[i].id) == 0)
            {
                value = slot.value;
                break;
            }
        ASSERT_GE(value, 0);
        EXPECT_GE(listener.notified[(size_t) i], 1);
        EXPECT_EQ(listener.lastValue[(size_t) i], (float) value / (float) parameterTable[i].maxValue);
    }
}

TEST_F(HostState, RenamingAProgramChangesOnlyItsName)
{
    auto p = makeProcessor();
    // Taken before the rename, which must leave the bank file's bytes, the program's second name
    // and the edit buffer name as they were.
    const auto fileBefore = fileBytes(bankFile());
    const auto recordBefore = p->getBankProgram(3);
    p->changeProgramName(3, "Renamed");
    EXPECT_EQ(p->getProgramName(3), "Renamed");
    const auto after = p->getBankProgram(3);
    EXPECT_STREQ(after.secondName, recordBefore.secondName);
    EXPECT_EQ(fileBytes(bankFile()), fileBefore);
    EXPECT_EQ(p->getEditBufferName(), "Welcome to Veltrane");

    p->changeProgramName(3, juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 200));
    // 200 two-byte characters are cut to 63 whole ones, 126 bytes.
    EXPECT_EQ(p->getProgramName(3), juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 63));
    // Program numbers outside the bank must be ignored without failing.
    p->changeProgramName(128, "ignored");
    p->changeProgramName(-1, "ignored");
}

//==============================================================================
TEST_F(HostState, AMidiProgramChangeSelectsTheProgramInTheSameBlock)
{
    auto p = makeProcessor();
    // Turns on reception of MIDI program changes for this processor.
    p->globalSettings[settingReceiveProgramChange] = 1;
    DisplayListener listener;
    p->addListener(&listener);

    juce::MidiBuffer midi;
    // The change sits at sample 10, inside the block, and still takes effect by the block's end.
    midi.addEvent(juce::MidiMessage::programChange(1, 1), 10);
    renderBlock(*p, 64, midi);

    EXPECT_EQ(listener.changes, 0) << "the host display is never updated from the audio thread";
    p->removeListener(&listener);
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(p->getEditBufferName(), "Veltrane Piano");
    // flt_rng reads program 1's stored 120, so the values were loaded and not just the number.
    EXPECT_EQ(valueOf(*p, indexOf("flt_rng")), 120);
}

TEST_F(HostState, AMidiProgramChangeNeverWaitsForAnotherThreadsProgramOperation)
{
    auto p = makeProcessor();
    p->globalSettings[settingReceiveProgramChange] = 1;

    HeldProgramLock other(*p);
    renderBlock(*p, 64, programChangeMessage(1)); // returns although the lock is held
    // Only lock-free reads while the other thread holds the lock.
    EXPECT_EQ(p->getCurrentProgram(), 0) << "deferred, not applied";
    EXPECT_EQ(valueOf(*p, indexOf("flt_rng")), 64);
    other.release();

    // The next block, with the lock free, applies the deferred change to program 1.
    renderBlock(*p);
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(p->getEditBufferName(), "Veltrane Piano");
    EXPECT_EQ(valueOf(*p, indexOf("flt_rng")), 120);
}

TEST_F(HostState, ADeferredMidiProgramChangeNeverOverridesALaterSelection)
{
    struct Case
    {
        const char* later;
        std::function<void(Processor&, HeldProgramLock&)> select;
        int program;
        juce::String name;
    };
    // Program 3 as a host state, saved before the MIDI change arrives.
    juce::MemoryBlock stateOfProgram3;
    {
        // Saved from a separate processor, so the state holds program 3's number and name.
        auto source = makeProcessor();
        source->setCurrentProgram(3);
        stateOfProgram3 = stateOf(*source);
    }
    // Each case makes a later choice while the MIDI change to 5 is still deferred; that later
    // choice must stand and program 5 must never be applied; the editor case keeps number 0 with
    // the applied record's name.
    const std::vector<Case> cases {
        { "the host selects program 7", [](Processor& p, HeldProgramLock& held) { held.release(); p.setCurrentProgram(7); },
          7, "Paow Lead" },
        { "the host selects the current program", [](Processor& p, HeldProgramLock& held) { held.release(); p.setCurrentProgram(0); },
          0, "Welcome to Veltrane" },
        { "the host restores a state", [&](Processor& p, HeldProgramLock& held) { held.release(); restore(p, stateOfProgram3); },
          3, "Call from Another Place" },
        { "a MIDI change back to the current program",
          [](Processor& p, HeldProgramLock& held) { renderBlock(p, 64, programChangeMessage(0)); held.release(); },
          0, "Welcome to Veltrane" },
        { "the editor applies a program", [](Processor& p, HeldProgramLock& held) { held.release(); p.applyProgram(p.makeInitProgram(9)); },
          0, "Init Program 9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.later);
        auto p = makeProcessor();
        p->globalSettings[settingReceiveProgramChange] = 1;
        {
            HeldProgramLock held(*p);
            // The lock is held, so the change to 5 is deferred and the number stays 0.
            renderBlock(*p, 64, programChangeMessage(5)); // waits: another operation holds the lock
            ASSERT_EQ(p->getCurrentProgram(), 0);
            c.select(*p, held);
        }
        // Two blocks give a deferred change that was still pending every chance to be applied.
        renderBlock(*p);
        renderBlock(*p);
        EXPECT_EQ(p->getCurrentProgram(), c.program);
        EXPECT_EQ(p->getEditBufferName(), c.name);
    }
}

TEST_F(HostState, TheStateIsOneProgramWholeWhileAnotherThreadSelectsPrograms)
{
    auto p = makeProcessor();
    const auto bankProgram = [&](int n) { return p->getBankProgram(n); };
    // The two records whose names tell which program a saved state claims to be.
    const ProgramRecord programs[] = { bankProgram(1), bankProgram(7) };

    p->setCurrentProgram(1);
    std::atomic<bool> stop { false };
    // Switches between programs 1 and 7 as fast as it can while the main thread keeps saving
    // states.
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i)
            p->setCurrentProgram(i % 2 == 0 ? 1 : 7);
    });

    int mixed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const auto block = stateOf(*p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
        const auto* program = xml != nullptr ? xml->getChildByName("PROGRAM") : nullptr;
        const ProgramRecord* match = nullptr;
        for (const auto& r : programs)
            if (program != nullptr && readProgramName(r) == program->getStringAttribute("NAME"))
                match = &r;
        // A state whose name matches neither program counts as mixed.
        if (match == nullptr)
        {
            ++mixed;
            continue;
        }
        // Every PARAM's ValueMidi must equal the matched program's stored value at index NUM; one
        // mismatch marks the whole state as mixed.
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
        {
            const int index = param->getIntAttribute("NUM");
            if (param->getIntAttribute("ValueMidi") != match->slots[index].value)
            {
                ++mixed;
                break;
            }
        }
    }
    stop = true;
    host.join();
    EXPECT_EQ(mixed, 0) << "states holding one program's name with another's values";
}
