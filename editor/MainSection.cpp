/*
 * Builds the front panel: a background picture with faders, buttons, knobs, lights and the
 * on-screen keyboard, each placed at pixel coordinates taken from the tables below or written
 * inline. Every parameter control goes through addParameterControl, which tags it with its
 * parameter id. Sliders and plain buttons report back through sliderValueChanged and
 * buttonClicked, which turn the id into an index and write the parameter. The four effect switches
 * instead write through switchCallback, which reads their light. Mouse-played notes reach the
 * processor through the keyboard state's listener calls, while the 1 ms timer copies incoming MIDI
 * into the same state with the section unhooked, so those notes only move keys.
 */
#include "MainSection.h"

#include "EditorImages.h"
#include "ParameterHelpText.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
// Only the left edge varies; every instrument fader shares y 232 and a 37 x 104 size.
struct FaderPlace { const char* id; int x; };
// A knob's id and top-left corner; makeKnob takes the square size separately.
struct Place { const char* id; int x, y; };

// The 15 instrument faders, left to right (y 232, 37 x 104, handle fader_png).
const FaderPlace frontFaderPlaces[15] = {
    { "flt_atk", 87 },  { "flt_dcy", 139 }, { "flt_rng", 191 }, { "flt_res", 243 }, { "brs_vol", 348 },
    { "seq_low", 452 }, { "seq_mid", 504 }, { "seq_hig", 555 }, { "sln_crs", 747 }, { "sln_sus", 799 },
    { "sln_vol", 851 }, { "mod_dln", 955 }, { "mod_rat", 1007 }, { "mod_dep", 1059 }, { "com_mst", 1215 },
};

// frames is handed to ImgToggleButton together with the picture named by image.
struct ButtonPlace { const char* id; const char* image; int frames; int x, y, w, h; };
// Entry i is paired with frontButtons[i]; the constructor loop walks the whole array.
const ButtonPlace frontButtonPlaces[5] = {
    { "brs_tog", "push_brass_png", 3, 288, 223, 52, 86 },
    { "sft_f16", "push_16_png", 3, 618, 223, 52, 86 },
    { "sft_f08", "push_8_png", 3, 670, 223, 52, 86 },
    { "mod_dst", "push_mod_png", 3, 1104, 223, 52, 86 },
    { "com_trs", "transpose_png", 2, 649, 309, 42, 27 },
};

// Graphic equaliser faders, parameters 20..27 (y 822, 44 x 96, handle eq_fader_png).
const int eqFaderX[8] = { 114, 138, 162, 186, 211, 235, 259, 292 };
// Fader i drives parameterTable[20 + i], so eqFaderX[7] (x 292) belongs to parameter 27.
constexpr int firstEqParameter = 20;

// The main window's refreshFrontPanel maps the same indices 28, 34, 38 and 44 to the lights, so
// both places must change together.
constexpr int eqSwitchIndex = 28, phaserSwitchIndex = 34, chorusSwitchIndex = 38, delaySwitchIndex = 44;
} // namespace

MainSection::MainSection(ZorvanVeltraneAudioProcessor* owner, juce::MouseListener* menu)
    : processor(owner), background(loadEditorImage("background_png")), contextMenu(menu)
{
    // Instrument faders.
    const auto faderHandle = loadEditorImage("fader_png");
    // Entry i of frontFaderPlaces places fader i; the table has 15 entries, one for each array
    // slot.
    for (size_t i = 0; i < frontFaders.size(); ++i)
    {
        auto& fader = frontFaders[i];
        fader = std::make_unique<ImgVerticalSlider>();
        fader->setBounds(frontFaderPlaces[i].x, 232, 37, 104);
        fader->setHandleImage(faderHandle); // after the bounds: the travel comes from the height
        fader->addListener(this);
        // Also makes the fader visible; sliderValueChanged finds its parameter by this id.
        addParameterControl(*fader, frontFaderPlaces[i].id);
    }

    // Instrument buttons.
    for (size_t i = 0; i < frontButtons.size(); ++i)
    {
        const auto& place = frontButtonPlaces[i];
        auto& button = frontButtons[i];
        // Plain buttons use the Button listener, so buttonClicked writes their toggle state.
        button = std::make_unique<ImgToggleButton>(loadEditorImage(place.image), place.frames, true);
        button->setBounds(place.x, place.y, place.w, place.h);
        button->addListener(this);
        addParameterControl(*button, place.id);
    }

    // The modulation light lies over the upper 45 px of the destination button.
    modulationLed = std::make_unique<StaticImage>(loadEditorImage("mod_light_png"), 1);
    modulationLed->setBounds(1104, 223, 52, 45);
    // Added after the buttons, so it is drawn above the destination button it covers.
    addAndMakeVisible(*modulationLed);

    // 29 white keys of 41 px: notes 48..96 fill the 1189 px exactly.
    keyboard = std::make_unique<KeyboardCustom>(keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setBounds(77, 431, 1189, 254);
    // This is KeyboardCustom's own setAvailableRange, so its drawn range follows the framework's.
    keyboard->setAvailableRange(48, 96);
    keyboard->setScrollButtonsVisible(false);
    addAndMakeVisible(*keyboard);
    // The section hears mouse-played notes through handleNoteOn and handleNoteOff; the listener is
    // removed again in the destructor.
    keyboardState.addListener(this);

    // Graphic equaliser.
    eqSwitch = std::make_unique<ImgToggleButton>(loadEditorImage("eq_push_png"), 2, false);
    eqSwitch->setBounds(293, 918, 44, 44);
    // Uses onClick and no Button listener: buttonClicked would write the toggle state, while the
    // switch writes the opposite of what its light shows.
    eqSwitch->onClick = [this] { eqSwitchCallback(); };
    addParameterControl(*eqSwitch, "geq_byp");

    eqLed = std::make_unique<StaticImage>(loadEditorImage("eq_led_png"), 2);
    eqLed->setBounds(268, 918, 25, 44);
    addAndMakeVisible(*eqLed);

    const auto eqHandle = loadEditorImage("eq_fader_png");
    for (size_t i = 0; i < eqSliders.size(); ++i)
    {
        auto& fader = eqSliders[i];
        fader = std::make_unique<ImgVerticalSlider>();
        fader->setBounds(eqFaderX[i], 822, 44, 96);
        fader->setHandleImage(eqHandle);
        fader->addListener(this);
        // The ids come from the parameter table rather than from a local list.
        addParameterControl(*fader, parameterTable[firstEqParameter + (int) i].id);
    }

    // Phaser.
    phaserSwitch = std::make_unique<ImgToggleButton>(loadEditorImage("ph_push_png"), 2, false);
    phaserSwitch->setBounds(458, 918, 44, 44);
    phaserSwitch->onClick = [this] { phaserSwitchCallback(); };
    addParameterControl(*phaserSwitch, "pha_byp");

    phaserTypeButton = std::make_unique<ImgToggleButton>(loadEditorImage("ph_switch_png"), 2, true);
    phaserTypeButton->setBounds(501, 784, 47, 58);
    phaserTypeButton->addListener(this);
    addParameterControl(*phaserTypeButton, "pha_typ");

    phaserLed = std::make_unique<StaticImage>(loadEditorImage("ph_led_png"), 2);
    phaserLed->setBounds(501, 730, 44, 44);
    addAndMakeVisible(*phaserLed);

    // Each knob gets its picture, a square of the given size, the Slider listener and its
    // parameter id.
    auto makeKnob = [this](std::unique_ptr<ImgRotaryKnob>& knob, const char* image, const Place& place, int size) {
        knob = std::make_unique<ImgRotaryKnob>(loadEditorImage(image));
        knob->setBounds(place.x, place.y, size, size);
        knob->addListener(this);
        addParameterControl(*knob, place.id);
    };
    makeKnob(phaserDepth, "ph_knob_png", { "pha_dep", 426, 729 }, 47);
    makeKnob(phaserFeedback, "ph_knob_png", { "pha_fbk", 426, 788 }, 47);
    makeKnob(phaserRate, "ph_knob_png", { "pha_rat", 426, 847 }, 47);
    makeKnob(phaserManual, "ph_knob_png", { "pha_man", 501, 847 }, 47);

    // Chorus.
    chorusSwitch = std::make_unique<ImgToggleButton>(loadEditorImage("ch_push_png"), 2, false);
    chorusSwitch->setBounds(799, 918, 44, 44);
    chorusSwitch->onClick = [this] { chorusSwitchCallback(); };
    addParameterControl(*chorusSwitch, "cho_byp");

    chorusLed = std::make_unique<StaticImage>(loadEditorImage("ch_led_png"), 2);
    chorusLed->setBounds(799, 889, 44, 29);
    addAndMakeVisible(*chorusLed);

    makeKnob(chorusDepth, "ch_knob_png", { "cho_dep", 719, 799 }, 57);
    makeKnob(chorusFeedback, "ch_knob_png", { "cho_fbk", 793, 799 }, 57);
    makeKnob(chorusRate, "ch_knob_png", { "cho_rat", 644, 799 }, 57);

    // Delay.
    delaySwitch = std::make_unique<ImgToggleButton>(loadEditorImage("dl_push_png"), 2, false);
    delaySwitch->setBounds(993, 918, 44, 44);
    delaySwitch->onClick = [this] { delaySwitchCallback(); };
    addParameterControl(*delaySwitch, "dly_byp");

    delayLed = std::make_unique<StaticImage>(loadEditorImage("dl_led_png"), 2);
    delayLed->setBounds(1121, 730, 44, 44);
    addAndMakeVisible(*delayLed);

    makeKnob(delayFeedback, "dl_knob_png", { "dly_fbk", 1115, 799 }, 55);
    makeKnob(delayModRate, "dl_knob_png", { "dly_mrt", 1115, 886 }, 55);
    makeKnob(delayLevel, "dl_knob_png", { "dly_lev", 1190, 725 }, 55);
    makeKnob(delayTime, "dl_knob_png", { "dly_tim", 1190, 799 }, 55);
    makeKnob(delayModDepth, "dl_knob_png", { "dly_mdp", 1190, 886 }, 55);

    // Must follow the creation of every control, because it finds sliders by id among the
    // children.
    setupParameterSliders();
    // A 1 ms period, so incoming MIDI moves the keys with little delay.
    startTimer(1);
}

MainSection::~MainSection()
{
    // Stopped first, so no tick touches keyboardState or the processor once teardown begins.
    stopTimer();
    keyboardState.removeListener(this);
}

void MainSection::addParameterControl(juce::Component& control, const char* id)
{
    control.setComponentID(id);
    // The context menu hears this control's mouse events without the control being its child.
    if (contextMenu != nullptr)
        control.addMouseListener(contextMenu, false);
    // Only controls that accept a tooltip get the help text.
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(&control))
        tooltipClient->setTooltip(getParameterHelpText(id));
    addAndMakeVisible(control);
}

juce::Component* MainSection::findControl(const juce::String& id) const
{
    // Searches direct children only, in child order, so a duplicated id resolves to the control
    // added earlier.
    for (auto* child : getChildren())
        if (child->getComponentID() == id)
            return child;
    return nullptr;
}

//==============================================================================
// Parameters

void MainSection::setupParameterSliders()
{
    // Every parameter id is tried; ids with no Slider on the panel (buttons, or ids without a
    // control) are skipped.
    for (int i = 0; i < numParameters; ++i)
    {
        auto* slider = dynamic_cast<juce::Slider*>(findControl(parameterTable[i].id));
        if (slider == nullptr)
            continue;

        // The popup value is shown inside this section and hides 2000 ms after the mouse stops.
        slider->setPopupDisplayEnabled(true, false, this, 2000);
        // The parameter's display text is kept in the suffix, so the popup shows it.
        slider->setTextValueSuffix(processor->getParameterValueText(i));
        // The lambdas capture the slider and its index and refresh the text when a drag starts and
        // on each value change.
        slider->onDragStart = [this, slider, i] { updateValueTextCallback(*slider, i); };
        slider->onValueChange = [this, slider, i] { updateValueTextCallback(*slider, i); };
        // Alt+double-click returns to the default as a normalised value: a default of 3 with a
        // maximum of 12 gives 0.25. sliderValueChanged writes slider values unscaled, so these
        // controls run 0..1.
        slider->setDoubleClickReturnValue(true, (double) parameterTable[i].defaultValue / (double) parameterTable[i].maxValue,
                                          juce::ModifierKeys::altModifier);
    }
}

void MainSection::updateValueTextCallback(juce::Slider& slider, int index)
{
    slider.setTextValueSuffix(processor->getParameterValueText(index));
}

void MainSection::writeParameter(int index, float v)
{
    // An unknown id gives an out-of-range index and a null slot skips the write; in either case
    // nothing is written.
    if (index < 0 || index >= numParameters || processor->parameters[index] == nullptr)
        return;
    processor->parameters[index]->setValueNotifying(v);
}

void MainSection::sliderValueChanged(juce::Slider* slider)
{
    // The slider's value goes through as the normalised parameter value.
    writeParameter(findParameterIndex(slider->getComponentID()), (float) slider->getValue());
}

void MainSection::buttonClicked(juce::Button* button)
{
    // On writes 1 and off writes 0.
    writeParameter(findParameterIndex(button->getComponentID()), button->getToggleState() ? 1.0f : 0.0f);
}

// The effect switches turn their effect on at 1 and off at 0. A switch reads the
// state from its light (what the main window last showed) and writes the other
// state; the light follows at the next 50 ms tick.
void MainSection::switchCallback(const StaticImage* light, int index)
{
    // Example: if the eq light shows 0, parameter 28 becomes 1; a light at any other value writes
    // 0.
    writeParameter(index, light->getValue() == 0.0f ? 1.0f : 0.0f);
}

void MainSection::eqSwitchCallback() { switchCallback(eqLed.get(), eqSwitchIndex); }
void MainSection::phaserSwitchCallback() { switchCallback(phaserLed.get(), phaserSwitchIndex); }
void MainSection::chorusSwitchCallback() { switchCallback(chorusLed.get(), chorusSwitchIndex); }
void MainSection::delaySwitchCallback() { switchCallback(delayLed.get(), delaySwitchIndex); }

//==============================================================================
// MIDI

void MainSection::timerCallback()
{
    // There is nothing to read until the owner sets incomingMidi.
    if (incomingMidi == nullptr)
        return;

    // popAll takes each event out of the processor's single-reader FIFO once,
    // so reading and emptying are one step with respect to the audio thread.
    incomingMidi->popAll([this](const uint8_t* data, int numBytes, int samplePosition) {
        // The sample position becomes the message's time stamp.
        const juce::MidiMessage message(data, numBytes, (double) samplePosition);

        // Shown on the keys only: the section is not listening, so nothing is sent back.
        keyboardState.removeListener(this);
        keyboardState.processNextMidiEvent(message);
        keyboardState.addListener(this);

        // All-notes-off releases the keys held on channel 1 (the mouse's channel),
        // and this time the processor hears the releases.
        if (message.isController() && message.getControllerNumber() == 123)
            keyboardState.allNotesOff(1);
    });
}

void MainSection::handleNoteOn(juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // Status 0x90 is note-on on channel 1; the keyboard's channel and velocity are dropped and
    // velocity 127 is always sent.
    processor->handleMidiMessage(juce::MidiMessage(0x90, midiNoteNumber, 127, 0.0));
}

void MainSection::handleNoteOff(juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // Status 0x80 is note-off on channel 1, with the same fixed velocity.
    processor->handleMidiMessage(juce::MidiMessage(0x80, midiNoteNumber, 127, 0.0));
}

//==============================================================================
// Mouse

void MainSection::mouseDown(const juce::MouseEvent& event)
{
    const int x = (int) event.position.x;
    const int y = (int) event.position.y;
    // The coordinates are the section's own, so the plate test holds whether the section sits at y
    // 0 or has slid to y -313.
    const bool onNamePlate = x >= 104 && x < 428 && y >= 173 && y < 195;
    if (onNamePlate && onLogoClicked)
        onLogoClicked();
}

void MainSection::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Only the panel itself, or the keyboard that forwards its wheel events here, may switch
    // pages.
    if (event.eventComponent != this && event.eventComponent != keyboard.get())
        return;
    if (!onWheel)
        return;
    if (juce::Desktop::getInstance().getAnimator().isAnimating(this))
        return; // a slide in progress is not interrupted
    // Wheel up (deltaY above 0) asks for the main half (0); wheel down or zero asks for the
    // effects half (1).
    onWheel(wheel.deltaY > 0.0f ? 0 : 1);
}

void MainSection::paint(juce::Graphics& g)
{
    // Drawn at its own size from the corner; if the load failed, the section stays unpainted.
    if (background.isValid())
        g.drawImageAt(background, 0, 0);
}
