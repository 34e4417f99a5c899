// The program commands the top bar's menus end in: storing the sound into a
// bank slot, random values for a group of parameters, and the answers to the
// three reset questions. Each answer acts on the program current when it is given.
#include "TopSection.h"

#include "BankNotWrittenMessage.h"
#include "InnerDialog.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
constexpr int masterVolumeIndex = 19;                  // com_mst keeps its value
constexpr int firstTuningIndex = 45, lastTuningIndex = 57; // edt_tgl and the twelve note tunings keep theirs
constexpr int brassOnIndex = 4, strings16Index = 9, strings8Index = 10;
constexpr int brassVolumeIndex = 5, stringsVolumeIndex = 13, modulationDepthIndex = 16;

struct IndexRange { int first, last; };

IndexRange randomizeRange(int group)
{
    switch (group)
    {
        case 1: return { 0, 19 };  // synth
        case 2: return { 20, 44 }; // effects: equaliser, phaser, chorus, delay
        case 3: return { 45, 67 }; // edit page, the reverb included
        default: return { 0, numParameters - 1 };
    }
}
} // namespace

void TopSection::writeProgram(int slot, bool showMessage)
{
    const auto name = programNameLabel.getText();
    const bool written = processor->storeProgram(slot, name);
    const auto whatWasDone = "Program <<" + name + ">> Stored to location n. " + juce::String(slot);

    if (!written) // said also without showMessage: a lost store is never silent
        showBankNotWritten(*messageDialog, whatWasDone, "The program");
    else if (showMessage)
        messageDialog->show("Program stored.", whatWasDone, "OK|1000", "CANCEL", nullptr);
}

void TopSection::randomizeParameters(int group)
{
    juce::Random random;
    random.setSeedRandomly();

    const auto range = randomizeRange(group);
    for (int i = range.first; i <= range.last; ++i)
    {
        float x = random.nextFloat();
        if (i == masterVolumeIndex || (i >= firstTuningIndex && i <= lastTuningIndex))
            continue;
        if (parameterTable[i].maxValue == 1)
            x = x >= 0.5f ? 1.0f : 0.0f;
        else if (i == brassVolumeIndex || i == stringsVolumeIndex)
            x = juce::jmax(x, 0.4f);
        else if (i == modulationDepthIndex)
            x *= 0.5f;
        processor->parameters[i]->setValueNotifying(x);
    }

    // At least one sound section stays on, whatever the group.
    auto isOff = [this](int index) {
        const auto* p = processor->parameters[index];
        return ZorvanVeltraneAudioProcessor::QuvParameter::toIntegerValue(p->maxValue, p->getValue()) == 0;
    };
    if (isOff(brassOnIndex) && isOff(strings16Index) && isOff(strings8Index))
        processor->parameters[random.nextInt(2) == 0 ? brassOnIndex : strings16Index]->setValueNotifying(1.0f);
}

void TopSection::resetProgramCallback(int result)
{
    if (result == 0)
        return;
    processor->applyProgram(ZorvanVeltraneAudioProcessor::makeInitProgram(processor->getCurrentProgram()));
    programNameLabel.setText(processor->getEditBufferName(), juce::dontSendNotification);
    // The bank is unchanged: the stored program stays until the user writes.
}

void TopSection::resetBankCallback(int result)
{
    if (result == 0)
        return;
    const bool written = processor->initBank();
    refreshProgramName({});
    if (!written)
        showBankNotWritten(*messageDialog, "The bank was reset", "The bank");
}

void TopSection::reloadFactoryBankCallback(int result)
{
    if (result == 0)
        return;
    const bool written = processor->reloadFactoryBank();
    refreshProgramName({});
    if (!written)
        showBankNotWritten(*messageDialog, "The factory bank was reloaded", "The bank");
}
