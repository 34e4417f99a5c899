// zv_testhost headroom: how close every factory program comes to the output's
// hard clip on a full chord, and how far its master volume may go.
//
//   zv_testhost headroom <plugin> [options]
//       Plays the six-note chord 48 55 60 64 67 72 (velocity 100, held 2 s, then
//       1.5 s of release and effect tails) through each program, each in a fresh
//       instance playing the factory bank. The chord's peak depends on where the
//       free-running modulation and ensemble oscillators are when it starts, so
//       it is played after several lead-ins of silence and the highest peak
//       counts. Prints
//       "program <n> master <com_mst> peak <p> safe-master <m> name <name>",
//       where safe-master is the highest master volume, at most the program's
//       own, whose chord peak stays below the limit.
//       --programs A-B     programs A to B (0-127; default 0-85)
//       --rate HZ          host sample rate (44100)
//       --limit P          peak the safe master must stay below (0.9)
//       --set I=V          set parameter I to normalised V on top of the program
//                          (repeatable), to try a change before writing it into the bank
#include "ChordHeadroom.h"

#include "HostSupport.h"

#include <iostream>
#include <memory>

namespace
{
constexpr int masterIndex = 19; // com_mst, 0..127
constexpr int chordNotes[] = { 48, 55, 60, 64, 67, 72 };
constexpr double chordHeld = 2.0, chordTail = 1.5; // seconds
// Seconds of silence before the chord: twelve starting points spread over 4.4 s,
// longer than one cycle of the slowest modulation (0.25 Hz).
constexpr double leadIns[] = { 0.0, 0.41, 0.77, 1.18, 1.53, 1.96, 2.31, 2.74, 3.09, 3.52, 3.87, 4.3 };

void renderBlocks(juce::AudioPluginInstance& plugin, const juce::MidiBuffer& events, int total, int block, float& peak)
{
    renderInBlocks(plugin, events, total, block, [&peak](const juce::AudioBuffer<float>& audio, int, int n) {
        for (int ch = 0; ch < 2; ++ch)
            peak = juce::jmax(peak, audio.getMagnitude(ch, 0, n));
    });
}

struct ChordResult
{
    float peak = 0;
    int master = 0;
    juce::String name;
};

/** Plays the chord after `leadIn` seconds of silence through program `program`,
    its master volume replaced by `master` unless that is negative. */
/** What to play: the plug-in, the rate, and the --set pairs ("index=value") laid over every program. */
struct Setup
{
    juce::AudioPluginFormatManager& formats;
    juce::String path;
    double rate = 44100.0;
    juce::StringArray sets;
};

bool playChordOnce(const Setup& setup, int program, int master, double leadIn, ChordResult& result, juce::String& error)
{
    const int block = 512;
    const double rate = setup.rate;
    auto plugin = loadPlugin(setup.formats, setup.path, rate, block, error);
    if (plugin == nullptr)
        return false;
    plugin->setCurrentProgram(program);
    result.name = plugin->getProgramName(program);
    plugin->setPlayConfigDetails(0, 2, rate, block);
    plugin->prepareToPlay(rate, block);

    // A VST3 host hands the program over with the next block: let it arrive
    // before the master volume is set on top of it.
    float ignored = 0;
    renderBlocks(*plugin, {}, block, block, ignored);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const auto& parameters = plugin->getParameters();
    for (const auto& set : setup.sets)
    {
        const int index = set.upToFirstOccurrenceOf("=", false, false).getIntValue();
        if (juce::isPositiveAndBelow(index, parameters.size()))
            parameters[index]->setValueNotifyingHost(set.fromFirstOccurrenceOf("=", false, false).getFloatValue());
    }
    auto* volume = parameters[masterIndex];
    if (master >= 0)
        volume->setValueNotifyingHost((float) master / 127.0f);
    result.master = juce::roundToInt(volume->getValue() * 127.0f);

    const int start = (int) (leadIn * rate);
    juce::MidiBuffer chord;
    for (int note : chordNotes)
    {
        chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), start);
        chord.addEvent(juce::MidiMessage::noteOff(1, note), start + (int) (chordHeld * rate));
    }
    result.peak = 0;
    renderBlocks(*plugin, chord, start + (int) ((chordHeld + chordTail) * rate), block, result.peak);
    plugin->releaseResources();
    return true;
}

/** The highest peak of the chord over all lead-ins. */
bool playChord(const Setup& setup, int program, int master, ChordResult& result, juce::String& error)
{
    float highest = 0;
    for (double leadIn : leadIns)
    {
        if (!playChordOnce(setup, program, master, leadIn, result, error))
            return false;
        highest = juce::jmax(highest, result.peak);
    }
    result.peak = highest;
    return true;
}
} // namespace

int headroom(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    if (args.size() < 3)
        return fail("headroom needs <plugin>");
    Setup setup { formats, args[2] };
    float limit = 0.9f;
    int first = 0, last = 85;
    for (int i = 3; i + 1 < args.size(); i += 2)
    {
        const auto& key = args[i];
        const auto& value = args[i + 1];
        if (key == "--rate") setup.rate = value.getDoubleValue();
        else if (key == "--limit") limit = value.getFloatValue();
        else if (key == "--set") setup.sets.add(value);
        else if (key == "--programs")
        {
            first = value.upToFirstOccurrenceOf("-", false, false).getIntValue();
            last = value.containsChar('-') ? value.fromFirstOccurrenceOf("-", false, false).getIntValue() : first;
        }
        else
            return fail("unknown option " + key);
    }
    if (setup.rate <= 0 || limit <= 0 || first < 0 || last < first || last > 127)
        return fail("bad rate, limit or program range");

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A fresh HOME: the plug-in installs and plays the factory bank.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zv-headroom", "");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif

    int result = 0;
    for (int n = first; n <= last && result == 0; ++n)
    {
        juce::String error;
        ChordResult own;
        if (!playChord(setup, n, -1, own, error))
        {
            result = fail(error);
            break;
        }

        // The output follows the master volume nearly in proportion (only the
        // delay's saturation bends it): estimate from a quiet rendering, below
        // the clip, then step down by about 3 % until the chord stays below the limit.
        int safe = own.master;
        if (own.peak >= limit && own.master > 0)
        {
            ChordResult quiet;
            const int probe = juce::jmax(1, own.master / 4);
            playChord(setup, n, probe, quiet, error);
            safe = quiet.peak > 0 ? juce::jlimit(0, own.master, (int) ((float) probe * limit / quiet.peak)) : own.master;
            for (ChordResult check; safe > 0; safe = juce::jmin(safe - 1, (safe * 97) / 100))
                if (playChord(setup, n, safe, check, error) && check.peak < limit)
                    break;
        }
        std::cout << "program " << n << " master " << own.master << " peak " << juce::String(own.peak, 4) << " safe-master "
                  << safe << " name " << own.name << std::endl;
    }

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    setenv("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
#endif
    return result;
}
