// The top bar itself: its pictures and buttons, the program name and its
// rename, stepping through the programs and the quick store on a right click.
#include "TopSection.h"

#include "EditorImages.h"
#include "InnerDialog.h"
#include "WriteProgramSelector.h"
#include "ZorvanVeltraneAudioProcessor.h"

// The processor must not be null, since the program name is read from it here; the dialog and
// selector pointers are only stored.
TopSection::TopSection(int width, int height, ZorvanVeltraneAudioProcessor* p, InnerDialog* dialog,
                       WriteProgramSelector* selector)
    : messageDialog(dialog),
      writeSelector(selector),
      lastBrowseDirectory(juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName()),
      processor(p)
{
    juce::ignoreUnused(width, height);
    // Default for the openUrl seam, which can be replaced after construction.
    openUrl = [](const juce::URL& url) { url.launchInDefaultBrowser(); };

    // Pop-up menu colours: a near-black, slightly transparent background and a light grey
    // highlight with black text.
    menuLookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xf0101010));
    menuLookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xffa0a0a0));
    menuLookAndFeel.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xff000000));

    background = std::make_unique<StaticImage>(loadEditorImage("mask_preset_png"), 1);
    background->setBounds(0, 0, 1340, 158); // the picture is 118 high; the 40 pixels below stay unpainted
    addAndMakeVisible(*background);

    // The top bar receives the label's mouse events, so its own mouseDown handles clicks on the
    // name; the destructor removes this listener.
    programNameLabel.addMouseListener(this, false);
    programNameLabel.setBounds(565, 18, 265, 30);
    auto name = processor->getProgramName(processor->getCurrentProgram());
    // An empty name is taken as a sign that the programs did not load, and an error text is shown
    // instead.
    programNameLabel.setText(name.isEmpty() ? juce::String("Couldn't load Programs!") : name, juce::dontSendNotification);
    programNameLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", 14.0f));
    programNameLabel.setColour(juce::Label::textColourId, juce::Colour(0xffabab2a));
    // Only a right click (mouseDown) opens the editor; losing the focus discards an edit.
    programNameLabel.setEditable(false, false, true);
    programNameLabel.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // Runs only for a finished user edit, because every other setText on the label uses
    // dontSendNotification.
    programNameLabel.onTextChange = [this] { programNameEditedCallback(); };
    addAndMakeVisible(programNameLabel);

    // Every image holds two frames; the toggle argument is true only for the page button, whose
    // toggle state pageToggledCallback reads.
    auto makeButton = [this](const char* image, bool toggle, juce::Rectangle<int> bounds, std::function<void()> click) {
        auto button = std::make_unique<ImgToggleButton>(loadEditorImage(image), 2, toggle);
        button->setBounds(bounds);
        button->onClick = std::move(click);
        addAndMakeVisible(*button);
        return button;
    };
    pageButton = makeButton("main_fx_png", true, { 62, 12, 384, 42 }, [this] { pageToggledCallback(); });
    writeButton = makeButton("write_png", false, { 434, 12, 67, 42 }, [this] { showWriteMenu(); });
    writeButton->onRightClick = [this] { writeRightClickedCallback(); };
    writeButton->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    fileButton = makeButton("file_png", false, { 501, 12, 60, 42 }, [this] { showProgramMenu(); });
    previousButton = makeButton("prev_png", false, { 842, 12, 32, 42 }, [this] { stepProgram(false); });
    nextButton = makeButton("next_png", false, { 874, 12, 32, 42 }, [this] { stepProgram(true); });
    // onEdit and onSettings are looked up at click time, so they can be set after construction;
    // while unset, a click does nothing.
    editButton = makeButton("edit_png", false, { 937, 12, 85, 42 }, [this] {
        if (onEdit)
            onEdit();
    });
    settingsButton = makeButton("settings_png", false, { 1024, 12, 157, 42 }, [this] {
        if (onSettings)
            onSettings();
    });
    helpButton = makeButton("help_png", false, { 1183, 12, 87, 42 }, [this] { showHelpMenu(); });

    programNameLabel.setTooltip("Click to open the Program list, right click to edit the Program name.");
    writeButton->setTooltip("Click to open the Write menu, right click to quickly overwrite current Program without notification.");
    fileButton->setTooltip("Import/Export presets/banks and other functions.");
    nextButton->setTooltip("Recall next Program.");
    previousButton->setTooltip("Recall previous Program.");
    editButton->setTooltip("Click to edit more sound parameters.");
    settingsButton->setTooltip("Click to set global settings.");
}

TopSection::~TopSection()
{
    programNameLabel.removeMouseListener(this);
}

void TopSection::paint(juce::Graphics&) {}

void TopSection::resized() {}

//==============================================================================
void TopSection::pageToggledCallback()
{
    if (onPageToggled)
        onPageToggled(pageButton->getToggleState() ? 1 : 0);
}

void TopSection::writeRightClickedCallback()
{
    // A quick store without notification; only a bank file that could not be
    // written is reported, so the user does not take the program for saved.
    writeProgram(processor->getCurrentProgram(), false);
}

void TopSection::programNameEditedCallback()
{
    // The edit buffer only; the bank takes the name when the program is stored.
    processor->setEditBufferName(programNameLabel.getText());
}

void TopSection::mouseDown(const juce::MouseEvent& e)
{
    // Only presses on the program name label are handled; other mouse-downs reaching the top bar
    // are ignored.
    if (e.eventComponent != &programNameLabel)
        return;
    // The right button opens the name editor; any other button opens the program list, if a
    // callback is set.
    if (e.mods.isRightButtonDown())
        programNameLabel.showEditor();
    else if (onProgramList)
        onProgramList();
}

void TopSection::refreshProgramName(juce::String name)
{
    // An empty argument asks for the edit buffer's name, which can differ from the stored
    // program's name after a rename.
    if (name.isEmpty())
        name = processor->getEditBufferName();
    programNameLabel.setText(name, juce::dontSendNotification);
    // Remembered so that the timer tick described in the header can tell whether the host changed
    // the program since the last refresh.
    shownProgram = processor->currentProgram.load();
}

void TopSection::stepProgram(bool forward)
{
    // Example: at program 0, stepping backward leaves the program unchanged, yet the label is
    // still reset to program 0's stored name.
    const int current = processor->getCurrentProgram();
    if (forward && current < numPrograms - 1)
        processor->setCurrentProgram(current + 1);
    else if (!forward && current > 0)
        processor->setCurrentProgram(current - 1);
    // Also at the ends: the stored name replaces an unsaved one in the label.
    programNameLabel.setText(processor->getProgramName(processor->getCurrentProgram()), juce::dontSendNotification);
}
