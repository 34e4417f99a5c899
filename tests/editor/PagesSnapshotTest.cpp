// The edit page, the settings page, the learn window and the about screen drawn
// offscreen and written to PNG files under the build tree, for a person to look
// at (the README shows them); the checks only catch an empty picture.
#include "EditorTestSupport.h"

#include "CContextMenu.h"

using namespace zvtest;

namespace
{
void settle(juce::Component* c) { juce::Desktop::getInstance().getAnimator().cancelAnimation(c, true); }

void writeAndCheck(EditorFixture& f, const char* name)
{
    const auto image = f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(writeSnapshot(image, name).existsAsFile());
    int distinct = 0;
    const auto first = image.getPixelAt(700, 167);
    for (int x = 100; x < 1240 && distinct < 10; x += 3)
        distinct += image.getPixelAt(x, 167) != first ? 1 : 0;
    EXPECT_GT(distinct, 0) << name;
}
} // namespace

TEST(PagesSnapshot, EditSettingsLearnAndAboutAreDrawnAndWritten)
{
    {
        EditorFixture f;
        f.window().timerCallback();
        f.window().openEditPanelForTesting();
        settle(f.window().getEditPanel());
        writeAndCheck(f, "editor-edit-page");
    }
    {
        EditorFixture f;
        f.window().openSettingsPanelForTesting();
        settle(f.window().getSettingsPanel());
        f.window().getSettingsPanel()->getMidiTable().getTable().selectRow(16);
        writeAndCheck(f, "editor-settings-page");
    }
    {
        EditorFixture f;
        f.window().timerCallback();
        auto& menu = *f.window().getContextMenu();
        menu.handleMenuResult(61, CContextMenu::startLearnItem);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(3, 74, 90), 0);
        renderRms(*f.processor, midi, 64);
        f.window().timerCallback();
        settle(menu.getLearnWindow());
        writeAndCheck(f, "editor-learn-window");
        f.processor->midiLearnTarget = -1;
    }
    {
        EditorFixture f;
        f.window().showAboutForTesting();
        f.window().getAboutScreen().finishSlideForTesting();
        writeAndCheck(f, "editor-about");
    }
}
