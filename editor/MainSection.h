#pragma once
// The front panel: one 1340 x 1013 background picture with the controls of
// parameters 0..44, five lights and the on-screen keyboard. The upper part is
// the instrument (brass, strings, modulation, master), the keyboard lies at
// y 431..684, the lower part is the effects pedalboard. The main window shows
// either the upper half (section at y 0) or the effects half (y -313).
//
// Every parameter control carries its parameter id as component ID; that is the
// only link between control and parameter. Controls write their parameter with
// notification; the main window's 50 ms timer sets them without notification.
// Message thread only.

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>

#include "ImgRotaryKnob.h"
#include "ImgToggleButton.h"
#include "ImgVerticalSlider.h"
#include "KeyboardCustom.h"
#include "StaticImage.h"

class ZorvanVeltraneAudioProcessor;
class MidiEventFifo;

class MainSection : public juce::Component,
                    public juce::MidiKeyboardState::Listener,
                    public juce::Timer,
                    public juce::Slider::Listener,
                    public juce::Button::Listener
{
public:
    /** contextMenu receives the mouse events of every parameter control (may be null). */
    MainSection(ZorvanVeltraneAudioProcessor* processor, juce::MouseListener* contextMenu);
    ~MainSection() override;

    /** A click on the name plate (x 104..427, y 173..194). */
    std::function<void()> onLogoClicked;
    /** The wheel over the panel or the keyboard: 1 = effects half, 0 = main half. */
    std::function<void(int)> onWheel;

    /** The processor's copy of incoming MIDI; set by the owner right after
        construction, before the first timer tick. */
    MidiEventFifo* incomingMidi = nullptr;

    // Lights, set by the main window's timer.
    StaticImage* getModulationLed() const noexcept { return modulationLed.get(); }
    StaticImage* getEqLed() const noexcept { return eqLed.get(); }
    StaticImage* getPhaserLed() const noexcept { return phaserLed.get(); }
    StaticImage* getChorusLed() const noexcept { return chorusLed.get(); }
    StaticImage* getDelayLed() const noexcept { return delayLed.get(); }

    KeyboardCustom* getKeyboard() const noexcept { return keyboard.get(); }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** First child, in child order, whose component ID is `id`; null when none. */
    juce::Component* findControl(const juce::String& id) const;

    /** Popup display, value text and double-click default for every fader and knob. */
    void setupParameterSliders();

    /** Refreshes the popup text of `slider` from parameter `index`. */
    void updateValueTextCallback(juce::Slider& slider, int index);

    void eqSwitchCallback();
    void phaserSwitchCallback();
    void chorusSwitchCallback();
    void delaySwitchCallback();

    /** Every 1 ms: moves incoming MIDI into the keyboard state without playing it back. */
    void timerCallback() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void handleNoteOn(juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    static constexpr int width = 1340;
    static constexpr int height = 1013;

private:
    /** Writes v to parameter `index` and tells the host. */
    void writeParameter(int index, float v);
    void switchCallback(const StaticImage* light, int index);
    /** Component ID, context-menu listener, tooltip, then adds the control visible. */
    void addParameterControl(juce::Component& control, const char* id);

    ZorvanVeltraneAudioProcessor* processor;
    // Held for the section's life: the image cache would otherwise drop the
    // decoded picture between paints and decode it again.
    juce::Image background;

    std::array<std::unique_ptr<ImgVerticalSlider>, 15> frontFaders;
    std::array<std::unique_ptr<ImgToggleButton>, 5> frontButtons; // brs_tog, sft_f16, sft_f08, mod_dst, com_trs
    std::unique_ptr<StaticImage> modulationLed;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<KeyboardCustom> keyboard; // after keyboardState: destroyed first
    std::array<std::unique_ptr<ImgVerticalSlider>, 8> eqSliders;

    std::unique_ptr<ImgToggleButton> eqSwitch;
    std::unique_ptr<StaticImage> eqLed;
    std::unique_ptr<ImgToggleButton> phaserSwitch;
    std::unique_ptr<ImgToggleButton> phaserTypeButton;
    std::unique_ptr<StaticImage> phaserLed;
    std::unique_ptr<ImgRotaryKnob> phaserDepth, phaserFeedback, phaserRate, phaserManual;
    std::unique_ptr<ImgToggleButton> chorusSwitch;
    std::unique_ptr<StaticImage> chorusLed;
    std::unique_ptr<ImgRotaryKnob> chorusDepth, chorusFeedback, chorusRate;
    std::unique_ptr<ImgToggleButton> delaySwitch;
    std::unique_ptr<StaticImage> delayLed;
    std::unique_ptr<ImgRotaryKnob> delayModDepth, delayFeedback, delayModRate, delayTime, delayLevel;

    juce::MouseListener* contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainSection)
};
