#include "MainWindow.h"

#include "BankNotWrittenMessage.h"
#include "OpenGlAvailability.h"

#include "EditorImages.h"
#include "WindowSizeOptions.h"
#include "ZorvanVeltraneAudioProcessor.h"

namespace
{
constexpr int frontPanelParameters = 45; // parameters 0..44 have a control on the front panel
constexpr int sectionHeightSliding = 1313; // the front panel's bounds once it has slid
}

MainWindow::myToolTipWindow::myToolTipWindow() : juce::TooltipWindow(nullptr, delayMs) {}

MainWindow::myToolTipWindow::~myToolTipWindow() = default;

juce::String MainWindow::myToolTipWindow::getTipFor(juce::Component& component)
{
    if (!showTooltips)
        return {};
    return juce::TooltipWindow::getTipFor(component);
}

//==============================================================================
MainWindow::MainWindow(ZorvanVeltraneAudioProcessor& p) : processor(&p)
{
    if (processor->globalSettings[settingUseOpenGl].load() != 0 && canMakeOpenGlContext())
        openGLContext.attachTo(*this);

    setSize(designWidth, designHeight);

    // Never shown: it only opens menus and owns the learn window.
    contextMenu = std::make_unique<CContextMenu>(*processor);
    contextMenu->setBounds(0, 0, designWidth, designHeight);
    addChildComponent(*contextMenu);
    contextMenu->onMapNotWritten = [this](const juce::String& path) { showMapNotWritten(path); };

    tooltipWindow.showTooltips = processor->globalSettings[settingShowTooltips].load() > 0;
    tooltipLookAndFeel.setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xff2d0f02));
    tooltipLookAndFeel.setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xffe2dd20));
    tooltipLookAndFeel.setColour(juce::TooltipWindow::textColourId, juce::Colour(0xff101010));
    tooltipWindow.setLookAndFeel(&tooltipLookAndFeel);

    // Front panel; the context menu listens to its parameter controls.
    mainSection = std::make_unique<MainSection>(processor, contextMenu.get());
    mainSection->setBounds(0, 0, MainSection::width, MainSection::height);
    addAndMakeVisible(*mainSection);
    mainSection->incomingMidi = &processor->incomingMidiForEditor;
    mainSection->onLogoClicked = [this] { showAboutCallback(); };
    mainSection->onWheel = [this](int show) { togglePageCallback(show); };

    addChildComponent(messageDialog);
    messageDialog.setDialogHeight(210);

    addChildComponent(writeSelector);
    writeSelector.centreWithSize(writeSelector.getWidth(), writeSelector.getHeight());

    topSection = std::make_unique<TopSection>(designWidth, 158, processor, &messageDialog, &writeSelector);
    topSection->setBounds(0, 0, designWidth, 158);
    addAndMakeVisible(*topSection);
    topSection->getPageButton()->setToggleState(processor->effectsPageShown.load() > 0, juce::dontSendNotification);
    topSection->onPageToggled = [this](int show) { togglePageCallback(show); };
    topSection->onEdit = [this] { openEditPanelCallback(); };
    topSection->onSettings = [this] { openSettingsPanelCallback(); };
    topSection->onProgramList = [this] { openProgramListCallback(); };
    topSection->onAbout = [this] { showAboutCallback(); };

    bottomStrip = std::make_unique<StaticImage>(loadEditorImage("mask_cables_png"), 1);
    bottomStrip->setBounds(0, 685, designWidth, 15);
    addAndMakeVisible(*bottomStrip);

    editPanel = std::make_unique<EditPanel>(contextMenu.get());
    editPanel->setTopLeftPosition(0, 0);
    addChildComponent(*editPanel);
    editPanel->onValueChange = [this](int index, float value) { editParameterChangedCallback(index, value); };

    settingsPanel = std::make_unique<SettingsPanel>(processor->globalSettings);
    settingsPanel->setTopLeftPosition(0, 0);
    addChildComponent(*settingsPanel);
    settingsPanel->midiMap = &processor->midiMap;
    settingsPanel->onImportMap = [this](juce::String path) { return importMidiMapCallback(path); };
    settingsPanel->onExportMap = [this](juce::String path) { exportMidiMapCallback(path); };
    settingsPanel->onSettingChanged = [this](int index, int value) { settingChangedCallback(index, value); };

    programList = std::make_unique<ProgramList>(processor, &messageDialog);
    programList->onSelect = [this](int slot) { selectProgramCallback(slot); };
    programList->onSwap = [this](int a, int b) { swapProgramsCallback(a, b); };
    programList->onImport = [this](const juce::StringArray& files, int firstSlot) {
        return importProgramsCallback(files, firstSlot);
    };
    addChildComponent(*programList);

    aboutScreen.setBounds(0, 0, getWidth(), getHeight());
    addChildComponent(aboutScreen);

    for (int i = 0; i < numGlobalSettings; ++i)
        applyGlobalSetting(i, processor->globalSettings[i].load());

    // The page shown when the editor last closed comes back without a slide.
    showEffectsPage(processor->effectsPageShown.load(), 0);

    startTimer(50);

    // Notices about the user's files come once the host has put the window on
    // screen, so the message box is modal over a showing window.
    juce::Component::SafePointer<MainWindow> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->showFileNotices();
    });
}

MainWindow::~MainWindow()
{
    openGLContext.detach();
    stopTimer();
    tooltipWindow.setLookAndFeel(nullptr);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation(mainSection.get(), false);
    animator.cancelAnimation(bottomStrip.get(), false);
    animator.cancelAnimation(programList.get(), false);
    animator.cancelAnimation(editPanel.get(), false);
    animator.cancelAnimation(settingsPanel.get(), false);
}

void MainWindow::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff000000)); }

void MainWindow::resized() {}

//==============================================================================
void MainWindow::settingChangedCallback(int index, int value)
{
    if ((unsigned) index >= (unsigned) numGlobalSettings)
        return;
    // The switches also report hover and press changes with the value they
    // show: that is no change of the user's, and it must not claim the
    // setting in the shared settings file.
    if (value == shownSettingValue(index))
        return;
    processor->setGlobalSetting(index, value); // the user's change: saved at close whatever the value
    applyGlobalSetting(index, value);
}

int MainWindow::shownSettingValue(int index) const
{
    // What the setting's control shows for the stored value: a switch shows
    // any value above 0 as on (a hand-edited file may hold 5).
    const int value = processor->globalSettings[index].load();
    return globalSettingTable[index].maxValue == 1 ? (value > 0 ? 1 : 0) : value;
}

void MainWindow::applyGlobalSetting(int index, int value)
{
    if ((unsigned) index >= (unsigned) numGlobalSettings)
        return;

    processor->globalSettings[index].store(value);

    switch (index)
    {
        case settingShowTooltips:
            tooltipWindow.showTooltips = value > 0;
            break;

        case settingWindowSize:
        {
            const float scale = windowSizeOptionFor(value).scale;
            setTransform(juce::AffineTransform::scale(scale));
            if (auto* parent = getParentComponent())
                parent->setSize(scaledEditorWidth(scale), scaledEditorHeight(scale));
            break;
        }

        case settingUseOpenGl:
            if (value <= 0)
                openGLContext.detach();
            else if (openGLContext.getTargetComponent() != this && canMakeOpenGlContext()) // attached once, however often switched on
                openGLContext.attachTo(*this);
            repaint();
            break;

        default: // MIDI channel and program change: the processor reads them
            break;
    }
}

void MainWindow::showEffectsPage(int show, int animationMs)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const juce::Rectangle<int> target(0, show != 0 ? -effectsPageOffset : 0, designWidth, sectionHeightSliding);

    if (animationMs > 0)
    {
        // Start and end speeds of 0: the slide accelerates from rest and comes to rest.
        if (show != 0)
        {
            animator.animateComponent(mainSection.get(), target, 1.0f, animationMs, false, 0.0, 0.0);
            animator.fadeOut(bottomStrip.get(), animationMs);
        }
        else
        {
            animator.fadeIn(bottomStrip.get(), animationMs);
            animator.animateComponent(mainSection.get(), target, 1.0f, animationMs, false, 0.0, 0.0);
        }
    }
    else
    {
        // No animation: the animator would still wait for its next tick, so place at once.
        animator.cancelAnimation(mainSection.get(), false);
        animator.cancelAnimation(bottomStrip.get(), false);
        mainSection->setBounds(target);
        mainSection->setAlpha(1.0f);
        bottomStrip->setAlpha(1.0f);
        bottomStrip->setVisible(show == 0);
    }

    processor->effectsPageShown.store(show);
    if (topSection != nullptr)
        topSection->getPageButton()->setToggleState(show != 0, juce::dontSendNotification);
}

//==============================================================================
void MainWindow::timerCallback()
{
    if (topSection != nullptr && topSection->shownProgram != processor->currentProgram.load())
        topSection->refreshProgramName({});
    refreshFrontPanel();
    refreshEditPanel();
    refreshLearnWindow();
}

void MainWindow::refreshFrontPanel()
{
    if (mainSection == nullptr)
        return;

    for (int i = 0; i < frontPanelParameters; ++i)
    {
        const float v = processor->parameters[i]->getValue();

        StaticImage* light = nullptr;
        switch (i)
        {
            case 28: light = mainSection->getEqLed(); break;
            case 34: light = mainSection->getPhaserLed(); break;
            case 38: light = mainSection->getChorusLed(); break;
            case 44: light = mainSection->getDelayLed(); break;
            default: break;
        }
        if (light != nullptr)
            light->setValue(v);

        auto* control = mainSection->findControl(parameterTable[i].id);
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            slider->setValue(v, juce::dontSendNotification);
        else if (auto* button = dynamic_cast<juce::ToggleButton*>(control))
            button->setToggleState(v > 0.0f, juce::dontSendNotification);
    }

    // The modulation light blinks with the modulation oscillator.
    mainSection->getModulationLed()->setAlpha(processor->getLfoValue() > 0.0f ? 1.0f : 0.0f);
}

void MainWindow::showFileNotices()
{
    const auto notices = processor->takeFileNotices();
    if (!notices.isEmpty())
        messageDialog.show("NOTICE", notices.joinIntoString("\n"), "OK", "CANCEL", nullptr);
}

//==============================================================================
void MainWindow::openProgramListCallback()
{
    // The list shows the bank as the bank file holds it now, so programs other
    // instances stored appear; records changed here and not saved yet (an
    // imported bank, dropped program files) stay as they are in memory, and the
    // whole bank in memory stays when the file cannot be read.
    processor->loadBankFile(processor->bankFilePath, false);
    if (const int current = processor->currentProgram.load(); current >= 0)
        programList->selectedProgram = current;
    programList->rebuildEntries();
    juce::Desktop::getInstance().getAnimator().fadeIn(programList.get(), ProgramList::fadeMs);
    programList->grabKeyboardFocus();
}

void MainWindow::selectProgramCallback(int slot)
{
    // -1 first, so the chosen program is always loaded, also when it is the current one.
    processor->currentProgram.store(-1);
    processor->setCurrentProgram(slot);
}

void MainWindow::swapProgramsCallback(int a, int b)
{
    // The swap stays in memory and is written at the next save; a failed write is said.
    if (!processor->swapPrograms(a, b))
        showBankNotWritten(messageDialog, "Programs " + juce::String(a) + " and " + juce::String(b) + " were swapped",
                           "The swap");
}

bool MainWindow::importProgramsCallback(const juce::StringArray& files, int firstSlot)
{
    return processor->importProgramFiles(files, firstSlot);
}

void MainWindow::refreshEditPanel()
{
    if (editPanel == nullptr)
        return;
    for (int i = EditPanel::firstParameter; i <= EditPanel::lastParameter; ++i)
    {
        const auto& row = parameterTable[i];
        const float step = (float) (int) ((float) row.maxValue * processor->parameters[i]->getValue());
        editPanel->setParameterValue(row.id, step, processor->getParameterValueText(i));
    }
}

void MainWindow::refreshLearnWindow()
{
    const int target = processor->midiLearnTarget.load();
    if (target < 0 || target >= numParameters || contextMenu == nullptr)
        return;
    auto* learnWindow = contextMenu->getLearnWindow();
    const auto m = processor->midiMap.get(target);
    if (learnWindow != nullptr && m.cc >= 0)
        learnWindow->setReceivedController(m.cc, m.channel);
}

//==============================================================================
// Edit page, settings page and about screen

void MainWindow::openEditPanelCallback()
{
    juce::Desktop::getInstance().getAnimator().fadeIn(editPanel.get(), EditPanel::fadeMs);
    editPanel->grabKeyboardFocus();
}

void MainWindow::openSettingsPanelCallback()
{
    settingsPanel->refreshMidiTable();
    juce::Desktop::getInstance().getAnimator().fadeIn(settingsPanel.get(), EditPanel::fadeMs);
    settingsPanel->grabKeyboardFocus();
}

void MainWindow::showAboutCallback() { aboutScreen.show(); }

void MainWindow::editParameterChangedCallback(int index, float value)
{
    if (index >= 0 && index < numParameters)
        processor->parameters[index]->setValueNotifying(value);
}

bool MainWindow::importMidiMapCallback(const juce::String& path) { return processor->loadMidiMap(path); }

void MainWindow::exportMidiMapCallback(const juce::String& path)
{
    if (!processor->saveMidiMap(path))
        showMapNotWritten(path);
}

void MainWindow::showMapNotWritten(const juce::String& path)
{
    messageDialog.show("MIDI map not written!",
                       "The MIDI map could not be written to\n" + path + "\n\nThe map was not saved.", "OK",
                       "CANCEL", nullptr);
}
