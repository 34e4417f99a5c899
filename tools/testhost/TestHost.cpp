// zv_testhost: a small plug-in host built on JUCE's own hosting code.
//
//   zv_testhost info <plugin>
//       Loads the plug-in file (a .vst3 bundle or inner module, or a VST2 .so/.dll)
//       and prints its name, MIDI abilities, programs, parameters and the MIDI it
//       sends in its first block.
//   zv_testhost render <plugin> <out.wav> [options]
//       --rate HZ          host sample rate (44100)
//       --block N          block size (512)
//       --seconds S        length (2)
//       --program N        select a host program first
//       --set I=V          set parameter I to normalised V before rendering (repeatable)
//       --events LIST      MIDI to send, "seconds:hexbytes" separated by commas,
//                          e.g. "0:903c64,1.5:803c00"
//       --state-out FILE   save the plug-in state after rendering
//       --state-in FILE    restore this state before rendering
//   Prints "midi-out <sample> <hex>" for every event the plug-in sent, then the
//   plug-in's state after rendering: "current-program <n> <name>" and
//   "value <index> <normalised>" for every parameter.
//   zv_testhost editor <plugin> [--times N]
//       Opens the plug-in's editor in a window on the desktop, lets it run for a
//       moment and closes it, N times (1); prints "editor <width>x<height>" each
//       time. Needs a display (and a window manager on it).
//   zv_testhost audition <plugin> <outdir> [options]
//       Plays one phrase (a held six-note chord 48 55 60 64 67 72, a melody line,
//       a low note, all released at velocity 100)
//       through every factory program, each in a fresh instance, writes one WAV
//       per program and contact-sheet.png (a spectrogram and level curve per
//       program), and prints "chord <notes> velocity 100 held <s> s", then
//       "program <n> peak <p> rms <dB> centroid <Hz> name <name>" per program.
//       --rate HZ          host sample rate (44100)
//       --programs A-B     only programs A to B (0-85)
//       --stats-only       print the figures, write no files
//   zv_testhost headroom <plugin> [options]
//       The six-note chord's peak per program and the highest safe master
//       volume (ChordHeadroom.cpp).
//   zv_testhost rename-and-close <plugin> --program N --name TEXT --go FILE
//       Renames a program, then closes when FILE appears (RenameAndClose.cpp).

#include "ChordHeadroom.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostSupport.h"
#include "LearnCommand.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
juce::String hex(const juce::uint8* data, int size)
{
    return juce::String::toHexString(data, size, 0);
}

juce::MidiBuffer renderBlock(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, juce::MidiBuffer midi)
{
    plugin.processBlock(audio, midi);
    return midi;
}

void printMidi(const juce::MidiBuffer& midi, int offset)
{
    for (const auto m : midi)
        std::cout << "midi-out " << (offset + m.samplePosition) << " " << hex(m.data, m.numBytes) << "\n";
}

int info(juce::AudioPluginFormatManager& formats, const juce::String& path)
{
    juce::String error;
    auto plugin = loadPlugin(formats, path, 44100.0, 512, error);
    if (plugin == nullptr)
        return fail(error);

    std::cout << "name " << plugin->getName() << "\n";
    std::cout << "accepts-midi " << (plugin->acceptsMidi() ? 1 : 0) << "\n";
    std::cout << "produces-midi " << (plugin->producesMidi() ? 1 : 0) << "\n";
    std::cout << "outputs " << plugin->getTotalNumOutputChannels() << "\n";
    std::cout << "programs " << plugin->getNumPrograms() << "\n";
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        std::cout << "program " << i << " " << plugin->getProgramName(i) << "\n";

    const auto& params = plugin->getParameters();
    std::cout << "parameters " << params.size() << "\n";
    for (auto* p : params)
    {
        // Only what a host offers to the user: automatable and not hidden.
        bool hidden = false;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            hidden = hosted->getParameterID().isEmpty();
        std::cout << "parameter " << p->getParameterIndex() << " automatable=" << (p->isAutomatable() ? 1 : 0)
                  << " default=" << juce::String(p->getDefaultValue(), 6) << " name=" << p->getName(1024) << "\n";
        juce::ignoreUnused(hidden);
    }

    plugin->setPlayConfigDetails(0, 2, 44100.0, 512);
    plugin->prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> audio(juce::jmax(2, plugin->getTotalNumOutputChannels()), 512);
    audio.clear();
    printMidi(renderBlock(*plugin, audio, {}), 0);
    plugin->releaseResources();
    return 0;
}

int render(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    if (args.size() < 4)
        return fail("render needs <plugin> <out.wav>");
    const juce::String path = args[2];
    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile(args[3]);

    double rate = 44100.0;
    int block = 512;
    double seconds = 2.0;
    int program = -1;
    juce::StringArray sets, events;
    juce::String stateIn, stateOut;
    for (int i = 4; i + 1 < args.size(); i += 2)
    {
        const auto& key = args[i];
        const auto& value = args[i + 1];
        if (key == "--rate") rate = value.getDoubleValue();
        else if (key == "--block") block = value.getIntValue();
        else if (key == "--seconds") seconds = value.getDoubleValue();
        else if (key == "--program") program = value.getIntValue();
        else if (key == "--set") sets.add(value);
        else if (key == "--events") events.addTokens(value, ",", "");
        else if (key == "--state-in") stateIn = value;
        else if (key == "--state-out") stateOut = value;
        else return fail("unknown option " + key);
    }
    if (rate <= 0 || block <= 0 || seconds < 0)
        return fail("bad rate, block or length");

    juce::String error;
    auto plugin = loadPlugin(formats, path, rate, block, error);
    if (plugin == nullptr)
        return fail(error);

    if (stateIn.isNotEmpty())
    {
        juce::MemoryBlock state;
        if (!juce::File(stateIn).loadFileAsData(state))
            return fail("cannot read " + stateIn);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
    }
    if (program >= 0)
    {
        plugin->setCurrentProgram(program);
        // A VST3 host hands the selection over with the next block: let it
        // arrive before any value set below, which must land on top of it.
        plugin->setPlayConfigDetails(0, 2, rate, block);
        plugin->prepareToPlay(rate, block);
        juce::AudioBuffer<float> scratch(juce::jmax(2, plugin->getTotalNumOutputChannels()), block);
        scratch.clear();
        renderBlock(*plugin, scratch, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    for (const auto& s : sets)
    {
        const int index = s.upToFirstOccurrenceOf("=", false, false).getIntValue();
        const float value = s.fromFirstOccurrenceOf("=", false, false).getFloatValue();
        if (auto* p = juce::isPositiveAndBelow(index, plugin->getParameters().size()) ? plugin->getParameters()[index] : nullptr)
            p->setValueNotifyingHost(value);
    }

    struct TimedEvent { juce::int64 sample; juce::MemoryBlock bytes; };
    std::vector<TimedEvent> timed;
    for (const auto& e : events)
    {
        TimedEvent t;
        t.sample = (juce::int64) (e.upToFirstOccurrenceOf(":", false, false).getDoubleValue() * rate);
        t.bytes.loadFromHexString(e.fromFirstOccurrenceOf(":", false, false));
        if (t.bytes.getSize() > 0)
            timed.push_back(std::move(t));
    }

    plugin->setPlayConfigDetails(0, 2, rate, block);
    plugin->prepareToPlay(rate, block);

    const auto total = (juce::int64) (seconds * rate);
    const int channels = juce::jmax(2, plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> out(2, (int) total);
    juce::AudioBuffer<float> audio(channels, block);
    for (juce::int64 start = 0; start < total; start += block)
    {
        const int n = (int) juce::jmin<juce::int64>(block, total - start);
        audio.setSize(channels, n, false, false, true);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& t : timed)
            if (t.sample >= start && t.sample < start + n)
                midi.addEvent(t.bytes.getData(), (int) t.bytes.getSize(), (int) (t.sample - start));
        printMidi(renderBlock(*plugin, audio, midi), (int) start);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom(ch, (int) start, audio, ch, 0, n);
    }
    plugin->releaseResources();

    // A VST3 host learns of parameter changes through messages: let them arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const int current = plugin->getCurrentProgram();
    std::cout << "current-program " << current << " " << plugin->getProgramName(current) << "\n";
    for (auto* p : plugin->getParameters())
        std::cout << "value " << p->getParameterIndex() << " " << juce::String(p->getValue(), 6) << "\n";

    if (stateOut.isNotEmpty())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        juce::File(stateOut).replaceWithData(state.getData(), state.getSize());
    }

    outFile.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(outFile), rate, 2, 32, {}, 0));
    if (writer == nullptr)
        return fail("cannot write " + outFile.getFullPathName());
    writer->writeFromAudioSampleBuffer(out, 0, out.getNumSamples());
    std::cout << "rendered " << total << " samples to " << outFile.getFullPathName() << "\n";
    return 0;
}
//==============================================================================
// audition: every factory program played with the same phrase, measured and drawn.

constexpr int factoryProgramCount = 86; // 0..85 carry sounds; 86..127 are init programs

struct PhraseNote
{
    double on, off; // seconds
    int note;       // MIDI note; the instrument plays 48..96
};

// A full C major chord over two octaves, as a string machine is played (six
// notes at once, held 2 s: the loudest moment of the phrase, which must not
// reach the output's clip), a melody line above it and a low C, each released
// so that the program's release and effect tails are heard.
const PhraseNote auditionPhrase[] = {
    { 0.0, 2.0, 48 },  { 0.0, 2.0, 55 },  { 0.0, 2.0, 60 },  { 0.0, 2.0, 64 },  { 0.0, 2.0, 67 },  { 0.0, 2.0, 72 },
    { 2.2, 2.42, 72 }, { 2.45, 2.67, 74 }, { 2.7, 2.92, 76 }, { 2.95, 3.17, 79 },
    { 3.2, 3.42, 77 }, { 3.45, 3.67, 76 }, { 3.7, 4.3, 72 },
    { 4.6, 6.0, 48 },
};
constexpr double chordEnd = 2.0;         // the chord's note-off
constexpr double phraseEnd = 6.0;        // last note-off
constexpr double auditionSeconds = 8.5;  // with room for the tails
constexpr double loudnessWindow = 6.25;  // loudness is measured over the played part

/** What the audition measures of one program. */
struct ProgramSound
{
    int number = 0;
    juce::String name;
    float peak = 0;
    double rmsDb = -200;
    double centroidHz = 0;
    juce::AudioBuffer<float> audio; // freed once measured and drawn
    juce::Image tile;               // its contact-sheet tile
};

/** In-place radix-2 FFT; data.size() must be a power of two. */
void fft(std::vector<std::complex<float>>& data)
{
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi / (double) len;
        const std::complex<float> step((float) std::cos(angle), (float) std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto a = data[i + k], b = data[i + k + len / 2] * w;
                data[i + k] = a + b;
                data[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

constexpr int spectrumSize = 2048;

/** Power spectrum (bins 0..size/2) of the mono mix of `audio` around frame `centre`,
    Hann-windowed and scaled so that a full-scale sine peaks near 1. */
std::vector<float> powerSpectrum(const juce::AudioBuffer<float>& audio, int centre)
{
    std::vector<std::complex<float>> data(spectrumSize);
    const int start = centre - spectrumSize / 2;
    for (int i = 0; i < spectrumSize; ++i)
    {
        const int s = start + i;
        float x = 0;
        if (s >= 0 && s < audio.getNumSamples())
            x = 0.5f * (audio.getSample(0, s) + audio.getSample(1, s));
        const float w = 0.5f - 0.5f * std::cos(2.0f * juce::MathConstants<float>::pi * (float) i / (float) spectrumSize);
        data[(size_t) i] = { x * w, 0.0f };
    }
    fft(data);
    std::vector<float> power(spectrumSize / 2 + 1);
    const float scale = 4.0f / (float) spectrumSize;
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(data[k] * scale);
    return power;
}

/** Peak, RMS over the played part (both channels) and the spectral centroid of
    the power spectrum averaged over the same part. */
void measure(ProgramSound& sound, double rate)
{
    const auto& a = sound.audio;
    const int window = juce::jmin(a.getNumSamples(), (int) (loudnessWindow * rate));
    sound.peak = juce::jmax(a.getMagnitude(0, 0, a.getNumSamples()), a.getMagnitude(1, 0, a.getNumSamples()));
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < window; ++i)
            sum += (double) a.getSample(ch, i) * a.getSample(ch, i);
    const double meanSquare = sum / (2.0 * juce::jmax(1, window));
    sound.rmsDb = meanSquare > 0 ? 10.0 * std::log10(meanSquare) : -200.0;

    std::vector<double> total(spectrumSize / 2 + 1, 0.0);
    for (int centre = spectrumSize / 2; centre < window; centre += spectrumSize / 2)
    {
        const auto p = powerSpectrum(a, centre);
        for (size_t k = 0; k < total.size(); ++k)
            total[k] += p[k];
    }
    double weighted = 0, all = 0;
    for (size_t k = 1; k < total.size(); ++k)
    {
        weighted += total[k] * (double) k * rate / spectrumSize;
        all += total[k];
    }
    sound.centroidHz = all > 0 ? weighted / all : 0;
}

bool renderProgram(juce::AudioPluginFormatManager& formats, const juce::String& path, double rate, ProgramSound& sound,
                   juce::String& error)
{
    const int block = 512;
    auto plugin = loadPlugin(formats, path, rate, block, error);
    if (plugin == nullptr)
        return false;
    plugin->setCurrentProgram(sound.number);
    sound.name = plugin->getProgramName(sound.number);

    juce::MidiBuffer phrase;
    for (const auto& n : auditionPhrase)
    {
        phrase.addEvent(juce::MidiMessage::noteOn(1, n.note, (juce::uint8) 100), (int) (n.on * rate));
        phrase.addEvent(juce::MidiMessage::noteOff(1, n.note), (int) (n.off * rate));
    }

    plugin->setPlayConfigDetails(0, 2, rate, block);
    plugin->prepareToPlay(rate, block);
    const int total = (int) (auditionSeconds * rate);
    sound.audio.setSize(2, total);
    renderInBlocks(*plugin, phrase, total, block, [&sound](const juce::AudioBuffer<float>& audio, int start, int n) {
        for (int ch = 0; ch < 2; ++ch)
            sound.audio.copyFrom(ch, start, audio, ch, 0, n);
    });
    plugin->releaseResources();
    return true;
}

juce::Colour heat(float x)
{
    static const juce::ColourGradient map = []
    {
        juce::ColourGradient g(juce::Colour(0xff000000), 0, 0, juce::Colour(0xfffff6c0), 1, 0, false);
        g.addColour(0.3, juce::Colour(0xff2a1b6e));
        g.addColour(0.55, juce::Colour(0xffa8306a));
        g.addColour(0.8, juce::Colour(0xfff08a2c));
        return g;
    }();
    return map.getColourAtPosition(juce::jlimit(0.0, 1.0, (double) x));
}

/** One tile of the contact sheet: name and figures above a spectrogram (time
    across, 30 Hz..16 kHz logarithmic upwards, -90..0 dB) with the level curve
    (-60..0 dB RMS) drawn over it and the note-offs marked. */
void drawTile(juce::Graphics& g, juce::Rectangle<int> area, const ProgramSound& sound, double rate)
{
    g.setColour(juce::Colour(0xff1c1c22));
    g.fillRect(area);
    auto header = area.removeFromTop(30).reduced(4, 1);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(juce::String(sound.number) + "  " + sound.name.trim(), header.removeFromTop(15), juce::Justification::left);
    g.setFont(juce::Font(11.0f));
    g.setColour(juce::Colours::lightgrey);
    g.drawText(juce::String(sound.rmsDb, 1) + " dB   peak " + juce::String(sound.peak, 2) + "   centroid "
                   + juce::String(juce::roundToInt(sound.centroidHz)) + " Hz",
               header, juce::Justification::left);

    const auto plot = area.reduced(4, 3);
    const int width = plot.getWidth(), height = plot.getHeight();
    const int total = sound.audio.getNumSamples();
    const double lowHz = 30, highHz = 16000;
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Path level;
    for (int x = 0; x < width; ++x)
    {
        const int centre = (int) ((x + 0.5) * total / width);
        const auto p = powerSpectrum(sound.audio, centre);
        for (int y = 0; y < height; ++y)
        {
            const double f0 = lowHz * std::pow(highHz / lowHz, (double) (height - 1 - y) / height);
            const double f1 = lowHz * std::pow(highHz / lowHz, (double) (height - y) / height);
            const int k0 = juce::jlimit(1, spectrumSize / 2, (int) (f0 * spectrumSize / rate));
            const int k1 = juce::jlimit(k0, spectrumSize / 2, (int) (f1 * spectrumSize / rate));
            float strongest = 0;
            for (int k = k0; k <= k1; ++k)
                strongest = juce::jmax(strongest, p[(size_t) k]);
            const float db = 10.0f * std::log10(strongest + 1e-12f);
            image.setPixelAt(x, y, heat((db + 90.0f) / 90.0f));
        }
        const int from = x * total / width, to = juce::jmax(from + 1, (x + 1) * total / width);
        const float rms = juce::jmax(sound.audio.getRMSLevel(0, from, to - from), sound.audio.getRMSLevel(1, from, to - from));
        const float db = juce::jlimit(-60.0f, 0.0f, juce::Decibels::gainToDecibels(rms, -100.0f));
        const float y = (float) plot.getY() + (float) height * (-db / 60.0f);
        if (x == 0)
            level.startNewSubPath((float) plot.getX(), y);
        else
            level.lineTo((float) (plot.getX() + x), y);
    }
    g.drawImageAt(image, plot.getX(), plot.getY());
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    for (double off : { chordEnd, 4.3, phraseEnd })
        g.drawVerticalLine(plot.getX() + (int) (off * rate * width / total), (float) plot.getY(), (float) plot.getBottom());
    g.setColour(juce::Colour(0xff7fffd4));
    g.strokePath(level, juce::PathStrokeType(1.3f));
}

constexpr int tileWidth = 300, tileHeight = 122;

juce::Image makeTile(const ProgramSound& sound, double rate)
{
    juce::Image tile(juce::Image::RGB, tileWidth, tileHeight, true);
    juce::Graphics g(tile);
    drawTile(g, tile.getBounds(), sound, rate);
    return tile;
}

bool writeContactSheet(const std::vector<ProgramSound>& sounds, const juce::File& file)
{
    const int columns = 6, gap = 4;
    const int rows = ((int) sounds.size() + columns - 1) / columns;
    juce::Image sheet(juce::Image::RGB, columns * (tileWidth + gap) + gap, rows * (tileHeight + gap) + gap + 26, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff0b0b0e));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    g.drawText("ZorvanVeltrane factory programs: six-note chord, melody, low C (lines mark the note-offs); "
               "spectrogram 30 Hz-16 kHz, level curve -60..0 dB",
               gap, 4, sheet.getWidth() - 2 * gap, 20, juce::Justification::left);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const int column = (int) i % columns, row = (int) i / columns;
        g.drawImageAt(sounds[i].tile, gap + column * (tileWidth + gap), 26 + gap + row * (tileHeight + gap));
    }
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(sheet, out);
}

bool writeWav(const ProgramSound& sound, double rate, const juce::File& file)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), rate, 2, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(sound.audio, 0, sound.audio.getNumSamples());
}

int audition(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    if (args.size() < 4)
        return fail("audition needs <plugin> <outdir>");
    const juce::String path = args[2];
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile(args[3]);
    double rate = 44100.0;
    int first = 0, last = factoryProgramCount - 1;
    bool writeFiles = true;
    for (int i = 4; i < args.size(); ++i)
    {
        const auto& key = args[i];
        if (key == "--stats-only")
            writeFiles = false;
        else if (key == "--rate" && i + 1 < args.size())
            rate = args[++i].getDoubleValue();
        else if (key == "--programs" && i + 1 < args.size())
        {
            first = args[++i].upToFirstOccurrenceOf("-", false, false).getIntValue();
            last = args[i].containsChar('-') ? args[i].fromFirstOccurrenceOf("-", false, false).getIntValue() : first;
        }
        else
            return fail("unknown option " + key);
    }
    if (rate <= 0 || first < 0 || last < first || last >= factoryProgramCount)
        return fail("bad rate or program range");
    if (writeFiles && !outDir.createDirectory())
        return fail("cannot create " + outDir.getFullPathName());

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // The plug-in plays the bank file of its data folder under HOME; a fresh HOME
    // makes it install and play the factory bank, whatever the user has stored.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zv-audition", "");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif

    // The chord every program is heard with, for whoever checks the figures.
    std::cout << "chord";
    for (const auto& n : auditionPhrase)
        if (n.on == 0.0)
            std::cout << " " << n.note;
    std::cout << " velocity 100 held " << chordEnd << " s" << std::endl;

    std::vector<ProgramSound> sounds;
    int result = 0;
    for (int n = first; n <= last && result == 0; ++n)
    {
        ProgramSound sound;
        sound.number = n;
        juce::String error;
        if (!renderProgram(formats, path, rate, sound, error))
        {
            result = fail(error);
            break;
        }
        measure(sound, rate);
        std::cout << "program " << n << " peak " << juce::String(sound.peak, 4) << " rms " << juce::String(sound.rmsDb, 2)
                  << " centroid " << juce::roundToInt(sound.centroidHz) << " name " << sound.name << std::endl;
        if (writeFiles)
        {
            const auto file = outDir.getChildFile(juce::String(n).paddedLeft('0', 2) + " "
                                                  + juce::File::createLegalFileName(sound.name.trim()) + ".wav");
            if (!writeWav(sound, rate, file))
                result = fail("cannot write " + file.getFullPathName());
        }
        if (writeFiles)
            sound.tile = makeTile(sound, rate);
        sound.audio.setSize(0, 0);
        sounds.push_back(std::move(sound));
    }

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    setenv("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
#endif
    if (result != 0)
        return result;

    std::vector<double> levels;
    for (const auto& s : sounds)
        levels.push_back(s.rmsDb);
    std::sort(levels.begin(), levels.end());
    std::cout << "median-rms " << juce::String(levels[levels.size() / 2], 2) << " lowest " << juce::String(levels.front(), 2)
              << " highest " << juce::String(levels.back(), 2) << std::endl;

    if (writeFiles)
    {
        const auto sheet = outDir.getChildFile("contact-sheet.png");
        if (!writeContactSheet(sounds, sheet))
            return fail("cannot write " + sheet.getFullPathName());
        std::cout << "contact sheet " << sheet.getFullPathName() << std::endl;
    }
    return 0;
}
} // namespace

//==============================================================================
// editor: the plug-in's own window, opened and closed as a host does.
int editor(juce::AudioPluginFormatManager& formats, const juce::StringArray& args)
{
    int times = 1;
    for (int i = 3; i + 1 < args.size(); i += 2)
        if (args[i] == "--times")
            times = juce::jmax(1, args[i + 1].getIntValue());

    juce::String error;
    auto plugin = loadPlugin(formats, args[2], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail(error);
    if (!plugin->hasEditor())
        return fail("the plug-in has no editor");

    for (int i = 0; i < times; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window(plugin->createEditorIfNeeded());
        if (window == nullptr)
            return fail("createEditor gave nothing");
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        window->setVisible(true);
        // Let it paint and run its timers for a moment.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        std::cout << "editor " << window->getWidth() << "x" << window->getHeight() << "\n";
        plugin->editorBeingDeleted(window.get());
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    std::cout << "editors-opened " << times << "\n";
    return 0;
}

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    int result = 1;
    if (args.size() >= 3 && args[1] == "info")
        result = info(formats, args[2]);
    else if (args.size() >= 2 && args[1] == "render")
        result = render(formats, args);
    else if (args.size() >= 2 && args[1] == "audition")
        result = audition(formats, args);
    else if (args.size() >= 3 && args[1] == "editor")
        result = editor(formats, args);
    else if (args.size() >= 3 && args[1] == "editor-next") { int editorNextProgram(juce::AudioPluginFormatManager&, const juce::StringArray&); result = editorNextProgram(formats, args); }
    else if (args.size() >= 3 && args[1] == "editor-name") { int editorNameClick(juce::AudioPluginFormatManager&, const juce::StringArray&); result = editorNameClick(formats, args); } // EditorNameClick.cpp
    else if (args.size() >= 3 && args[1] == "learn") result = learnFromEditor(formats, args);
    else if (args.size() >= 3 && args[1] == "headroom")
        result = headroom(formats, args);
    else if (args.size() >= 3 && args[1] == "rename-and-close") { int renameAndClose(juce::AudioPluginFormatManager&, const juce::StringArray&); result = renameAndClose(formats, args); } // RenameAndClose.cpp
    else if (args.size() >= 3 && args[1] == "churn") { int churn(juce::AudioPluginFormatManager&, const juce::StringArray&); result = churn(formats, args); } // Churn.cpp
    else
        result = fail("usage: zv_testhost info <plugin> | render <plugin> <out.wav> [options]"
                      " | audition <plugin> <outdir> [options] | editor <plugin> [--times N]");
    std::cout.flush();
    return result;
}
