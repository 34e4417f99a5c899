#pragma once
// The top bar: a 1340 x 158 strip above the front panel with the current
// program's name and eight image buttons (page toggle, WRITE, FILE, previous,
// next, EDIT, SETTINGS, HELP). It steps through the programs, renames and
// stores the program being edited, opens the program, write and help menus and
// runs their commands. The page toggle, the edit and settings pages, the
// program list and the about screen belong to the main window, reached through
// five callbacks.
//
// Menus, file choosers and questions are asynchronous (no modal loops in a
// plug-in): every answer that arrives after the top bar is gone does nothing,
// and one that arrives after the host changed the program acts on the program
// current when it is answered. Message thread only.
//
// Implementation: TopSection.cpp (bar, name, stepping), TopSectionMenus.cpp
// (program, write and help menus, file chooser), TopSectionCommands.cpp
// (store, randomize, resets).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "ImgToggleButton.h"
#include "StaticImage.h"

class ZorvanVeltraneAudioProcessor;
class InnerDialog;
class WriteProgramSelector;

class TopSection : public juce::Component
{
public:
    /** width and height are unused: the owner sets the bounds (1340 x 158). */
    TopSection(int width, int height, ZorvanVeltraneAudioProcessor* processor, InnerDialog* messageDialog,
               WriteProgramSelector* writeSelector);
    ~TopSection() override;

    std::function<void(int)> onPageToggled; // 1 show the effects half, 0 the main half
    std::function<void()> onEdit;
    std::function<void()> onSettings;
    std::function<void()> onProgramList; // left click on the program name
    std::function<void()> onAbout;       // help menu "About"

    /** Shows `name`, or the edit buffer's name when empty, without notification,
        and remembers the current program as shown. */
    void refreshProgramName(juce::String name);

    /** Next (forward) or previous program, stopping at 0 and 127; the label then
        shows the stored name of the program now current. */
    void stepProgram(bool forward);

    /** Number of the program whose name the label last received from
        refreshProgramName; -1 before the first, so the first timer tick refreshes. */
    int shownProgram = -1;

    //==============================================================================
    // Menus (pop-up menus, built at each click, answered asynchronously).
    void showProgramMenu();
    void showWriteMenu();
    void showHelpMenu();
    juce::PopupMenu buildProgramMenu();
    juce::PopupMenu buildWriteMenu();
    juce::PopupMenu buildHelpMenu();
    /** What the chosen item does; 0 and unknown ids do nothing. */
    void programMenuItemChosen(int id);
    void writeMenuItemChosen(int id);
    void helpMenuItemChosen(int id);

    /** Fills the program-location panel from the bank and makes it modal. */
    void showWriteProgramSelector();

    /** Asks for a program or bank file to import or export; `whenChosen` gets the
        full path, the extension appended when it was typed without it. Nothing
        is called when the user cancels, nor when the top bar is gone. */
    void chooseProgramOrBankFile(bool forImport, bool isProgram, std::function<void(const juce::String&)> whenChosen);

    //==============================================================================
    // Program commands.
    /** Stores the current values under the label's name into `slot` (0..127),
        which becomes the current program, and saves the bank file. */
    void writeProgram(int slot, bool showMessage);
    /** Random values for group 0 all, 1 synth (0..19), 2 effects (20..44), 3 edit (45..67). */
    void randomizeParameters(int group);
    void resetProgramCallback(int result);
    void resetBankCallback(int result);
    void reloadFactoryBankCallback(int result);

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The maker's web site, the host of the help menu's two pages. */
    static constexpr const char* makerWebSite = "https://www.zorvan-instruments.example";

    //==============================================================================
    // Seams. openUrl opens a help page (the default browser unless replaced).
    // answerFileChooser, when set, answers every file chooser at once in place of
    // the user: it gets the chooser's title and starting file or folder and
    // returns the chosen file, or a default juce::File for a cancel.
    std::function<void(const juce::URL&)> openUrl;
    std::function<juce::File(const juce::String& title, const juce::File& start)> answerFileChooser;

    const juce::String& getLastBrowseDirectory() const noexcept { return lastBrowseDirectory; }
    juce::Label& getProgramNameLabel() noexcept { return programNameLabel; }
    ImgToggleButton* getPageButton() const noexcept { return pageButton.get(); }
    ImgToggleButton* getWriteButton() const noexcept { return writeButton.get(); }
    ImgToggleButton* getFileButton() const noexcept { return fileButton.get(); }
    ImgToggleButton* getPreviousButton() const noexcept { return previousButton.get(); }
    ImgToggleButton* getNextButton() const noexcept { return nextButton.get(); }
    ImgToggleButton* getEditButton() const noexcept { return editButton.get(); }
    ImgToggleButton* getSettingsButton() const noexcept { return settingsButton.get(); }
    ImgToggleButton* getHelpButton() const noexcept { return helpButton.get(); }
    juce::LookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

private:
    void pageToggledCallback();
    void writeRightClickedCallback();
    void programNameEditedCallback();
    void writeLocationChosenCallback(int result);
    void showMessage(const juce::String& title, const juce::String& text, const juce::String& primaryText);
    void askQuestion(const juce::String& title, const juce::String& text, void (TopSection::*answer)(int));
    void showMenu(juce::PopupMenu menu, void (TopSection::*chosen)(int));

    InnerDialog* messageDialog;
    WriteProgramSelector* writeSelector;
    juce::String lastBrowseDirectory;
    ZorvanVeltraneAudioProcessor* processor;
    juce::LookAndFeel_V4 menuLookAndFeel;
    std::unique_ptr<StaticImage> background;
    std::unique_ptr<ImgToggleButton> pageButton;
    std::unique_ptr<ImgToggleButton> writeButton;
    std::unique_ptr<ImgToggleButton> fileButton;
    std::unique_ptr<ImgToggleButton> previousButton;
    std::unique_ptr<ImgToggleButton> nextButton;
    std::unique_ptr<ImgToggleButton> editButton;
    std::unique_ptr<ImgToggleButton> settingsButton;
    std::unique_ptr<ImgToggleButton> helpButton;
    juce::Label programNameLabel;
    std::unique_ptr<juce::FileChooser> fileChooser; // alive while its chooser is open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopSection)
};
