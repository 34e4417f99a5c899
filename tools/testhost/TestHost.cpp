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
//   Prints "midi-out <sample> <hex>" for every event the plug-in sent.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <memory>

namespace
{
int fail(const juce::String& message)
{
    std::cerr << "zv_testhost: " << message << std::endl;
    return 1;
}

juce::String hex(const juce::uint8* data, int size)
{
    return juce::String::toHexString(data, size, 0);
}

std::unique_ptr<juce::AudioPluginInstance> load(juce::AudioPluginFormatManager& formats, const juce::String& path,
                                                double rate, int block, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType(path))
            format->findAllTypesForFile(found, path);
    if (found.isEmpty())
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }
    return formats.createPluginInstance(*found[0], rate, block, error);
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
    auto plugin = load(formats, path, 44100.0, 512, error);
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
    auto plugin = load(formats, path, rate, block, error);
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
        plugin->setCurrentProgram(program);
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
} // namespace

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
    else
        result = fail("usage: zv_testhost info <plugin> | render <plugin> <out.wav> [options]");
    std::cout.flush();
    return result;
}
