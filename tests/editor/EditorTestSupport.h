#pragma once
// Shared helpers for editor tests: a processor in a fresh data folder, its
// editor, simulated mouse events and snapshots.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "MainSection.h"
#include "MainWindow.h"
#include "ZorvanVeltraneAudioProcessor.h"
#include "ZorvanVeltraneAudioProcessorEditor.h"

#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // the framework's own message pump step
}

namespace zvtest
{
inline juce::File dataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("Zorvan/ZorvanVeltrane");
}

/** A processor made as at a first start, prepared at 44100 Hz, one block rendered. */
inline std::unique_ptr<ZorvanVeltraneAudioProcessor> makeProcessor()
{
    dataFolder().deleteRecursively();
    auto p = std::make_unique<ZorvanVeltraneAudioProcessor>();
    p->prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    p->processBlock(audio, midi);
    return p;
}

/** Renders `samples` frames with the given host MIDI; returns the RMS of the second half of channel 0. */
inline float renderRms(ZorvanVeltraneAudioProcessor& p, juce::MidiBuffer midi = {}, int samples = 8192)
{
    juce::AudioBuffer<float> audio(2, samples);
    audio.clear();
    p.processBlock(audio, midi);
    return audio.getRMSLevel(0, samples / 2, samples / 2);
}

/** A processor and its editor, as a host holds them. */
struct EditorFixture
{
    std::unique_ptr<ZorvanVeltraneAudioProcessor> processor = makeProcessor();
    std::unique_ptr<ZorvanVeltraneAudioProcessorEditor> editor;

    EditorFixture() { open(); }
    ~EditorFixture() { editor.reset(); }

    /** Puts the editor on the desktop as a host window, so that mouse hit tests
        work; false when there is no display (run under xvfb-run). */
    bool showOnDesktop()
    {
#if !ZV_TEST_HAS_X11
        return false; // the runner could not prepare a bare X server for JUCE's windows
#endif
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;
        editor->addToDesktop(0);
        editor->setVisible(true);
        return editor->getPeer() != nullptr;
    }

    void open()
    {
        editor.reset();
        editor.reset(dynamic_cast<ZorvanVeltraneAudioProcessorEditor*>(processor->createEditor()));
        editor->setVisible(true); // as a host shows it; hit tests only find visible components
        // Tests run the 50 ms and 1 ms ticks themselves, so that no tick lands
        // between two steps of a test when messages are dispatched.
        window().stopTimer();
        panel().stopTimer();
    }

    MainWindow& window() const { return *editor->getMainWindow(); }
    MainSection& panel() const { return *window().getMainSection(); }

    template <typename T>
    T* control(const char* id) const { return dynamic_cast<T*>(panel().findControl(id)); }
};

/** Mouse clicks on the keyboard are hit-tested against the real window: skip without a display. */
#define ZV_REQUIRE_DESKTOP(fixture)                                                   \
    if (!(fixture).showOnDesktop())                                                  \
    GTEST_SKIP() << "needs a display: run under xvfb-run"

/** Runs every message already posted (async notifications, repaints); never waits. */
inline void drainMessages()
{
    int dispatched = 0;
    while (juce::dispatchNextMessageOnSystemQueue(true))
        ++dispatched;
    (void) dispatched;
}

/** A mouse event at `pos` in `target`'s coordinates, as the framework would deliver it. */
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> pos,
                                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   juce::Point<float> downPos = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, now, downPos.isOrigin() ? pos : downPos, now, clicks, dragged);
}

/** True when both images have the same size and every pixel is equal. */
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** A left click (press and release) at `pos`. */
inline void click(juce::Component& target, juce::Point<float> pos,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    target.mouseDown(mouseEvent(target, pos, mods));
    target.mouseUp(mouseEvent(target, pos, mods));
}

/** Drags from `from` to `to` with the left button, leaving the button held when `release` is false. */
inline void drag(juce::Component& target, juce::Point<float> from, juce::Point<float> to, bool release = true)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    target.mouseDown(mouseEvent(target, from, left));
    target.mouseDrag(mouseEvent(target, to, left, from, 1, true));
    if (release)
        target.mouseUp(mouseEvent(target, to, left, from, 1, true));
}

inline void wheel(juce::Component& target, float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    const auto e = mouseEvent(target, { 5.0f, 5.0f }, juce::ModifierKeys());
    target.mouseWheelMove(e, details);
}

/** Counts host notifications (sendValueChangedMessageToListeners) per parameter. */
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    explicit NotificationCounter(ZorvanVeltraneAudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.parameters)
            parameter->addListener(this);
    }
    ~NotificationCounter() override
    {
        for (auto* parameter : processor.parameters)
            parameter->removeListener(this);
    }
    void parameterValueChanged(int index, float value) override
    {
        counts[(size_t) index]++;
        lastValues[(size_t) index] = value;
    }
    void parameterGestureChanged(int, bool) override { gestures++; }
    int total() const
    {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }

    ZorvanVeltraneAudioProcessor& processor;
    std::vector<int> counts = std::vector<int>(numParameters, 0);
    std::vector<float> lastValues = std::vector<float>(numParameters, -1.0f);
    int gestures = 0;
};

/** Writes a snapshot under the build tree for a person to look at. */
inline juce::File writeSnapshot(const juce::Image& image, const juce::String& name)
{
    const juce::File dir(ZV_SNAPSHOT_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}
} // namespace zvtest
