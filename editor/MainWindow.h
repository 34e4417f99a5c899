#pragma once
// The editor's only child: a 1340 x 700 component holding every page, overlay
// and dialog, drawn scaled as a whole by the window-size setting. It applies the
// global settings, slides the front panel between its main and effects halves,
// and follows the parameters with a 50 ms timer that never writes back.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

#include "CContextMenu.h"
#include "EditPanel.h"
#include "InnerDialog.h"
#include "MainSection.h"
#include "ProgramList.h"
#include "QuvAboutScreen.h"
#include "SettingsPanel.h"
#include "StaticImage.h"
#include "TopSection.h"
#include "WriteProgramSelector.h"

class ZorvanVeltraneAudioProcessor;

class MainWindow : public juce::Component, public juce::Timer
{
public:
    explicit MainWindow(ZorvanVeltraneAudioProcessor& processor);
    ~MainWindow() override;

    /** Stores global setting `index` (0..4) in the processor and applies it:
        0 tooltips, 1 window size, 2 OpenGL; 3 and 4 are only stored. Any other
        index does nothing. */
    void applyGlobalSetting(int index, int value);

    /** Slides the front panel to its effects half (show != 0) or its main half
        over animationMs; 0 ms moves it at once. Records the page in the processor. */
    void showEffectsPage(int show, int animationMs);

    /** Every 50 ms: refreshes the top bar's program name when the current
        program changed, sets the front-panel controls and lights and the edit
        page's rows from the parameters without notification, and shows a
        controller captured by a running MIDI learn in the learn window. */
    void timerCallback() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Tooltip window: 700 ms before a tip shows; no tips while switched off. */
    class myToolTipWindow : public juce::TooltipWindow
    {
    public:
        myToolTipWindow();
        ~myToolTipWindow() override;
        juce::String getTipFor(juce::Component& component) override;
        bool showTooltips = true;
        static constexpr int delayMs = 700; // hovering time before a tip shows
    };

    static constexpr int effectsPageOffset = 313; // pixels the front panel slides up
    static constexpr int pageSlideMs = 500;

    // Parts for tests and for the sections that arrive later.
    TopSection* getTopSection() const noexcept { return topSection.get(); }
    MainSection* getMainSection() const noexcept { return mainSection.get(); }
    ProgramList* getProgramList() const noexcept { return programList.get(); }
    InnerDialog& getMessageDialog() noexcept { return messageDialog; }
    WriteProgramSelector& getWriteSelector() noexcept { return writeSelector; }
    StaticImage* getBottomStrip() const noexcept { return bottomStrip.get(); }
    myToolTipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }
    EditPanel* getEditPanel() const noexcept { return editPanel.get(); }
    SettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    QuvAboutScreen& getAboutScreen() noexcept { return aboutScreen; }
    CContextMenu* getContextMenu() const noexcept { return contextMenu.get(); }

    // Test access to the page commands of the top bar.
    void openEditPanelForTesting() { openEditPanelCallback(); }
    void openSettingsPanelForTesting() { openSettingsPanelCallback(); }
    void showAboutForTesting() { showAboutCallback(); }

private:
    void togglePageCallback(int show) { showEffectsPage(show, pageSlideMs); }
    void refreshFrontPanel();
    void showFileNotices();

    // Program list
    void openProgramListCallback();
    void selectProgramCallback(int slot);
    void swapProgramsCallback(int a, int b);
    bool importProgramsCallback(const juce::StringArray& files, int firstSlot);
    void refreshEditPanel();
    void refreshLearnWindow();

    // Edit page, settings page and about screen
    void openEditPanelCallback();
    void openSettingsPanelCallback();
    void showAboutCallback();
    void editParameterChangedCallback(int index, float value);
    void settingChangedCallback(int index, int value);
    int shownSettingValue(int index) const;
    bool importMidiMapCallback(const juce::String& path);
    void exportMidiMapCallback(const juce::String& path);
    /** A map export (settings page or context menu) that wrote nothing is said,
        so the user does not take the map for saved. */
    void showMapNotWritten(const juce::String& path);

    myToolTipWindow tooltipWindow;
    juce::LookAndFeel_V4 tooltipLookAndFeel;
    ZorvanVeltraneAudioProcessor* processor;
    juce::OpenGLContext openGLContext;
    std::unique_ptr<TopSection> topSection;
    std::unique_ptr<MainSection> mainSection;
    std::unique_ptr<StaticImage> bottomStrip;
    std::unique_ptr<EditPanel> editPanel;
    std::unique_ptr<SettingsPanel> settingsPanel;
    std::unique_ptr<ProgramList> programList;
    InnerDialog messageDialog; // shared by the top bar and the program list
    WriteProgramSelector writeSelector;
    QuvAboutScreen aboutScreen;
    std::unique_ptr<CContextMenu> contextMenu; // mouse listener of every parameter control; destroyed first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
