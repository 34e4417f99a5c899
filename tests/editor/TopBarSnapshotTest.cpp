// The top bar, the program list and an open program menu drawn to PNG files
// under the build tree, for a person to look at (docs/ keeps copies).
#include "TopBarTestSupport.h"

using namespace zvtest;

namespace
{
juce::Image snapshotOf(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

/** The editor on the desktop, drawn by the software renderer: a snapshot cannot read back OpenGL. */
struct SnapshotFixture : TopBarFixture
{
    SnapshotFixture() { window().applyGlobalSetting(settingUseOpenGl, 0); }
};

/** True when the area is not all one colour. */
bool drawn(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto first = image.getPixelAt(area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (image.getPixelAt(x, y) != first)
                return true;
    return false;
}
} // namespace

TEST(TopBarSnapshot, TheWindowWithTheTopBarIsDrawn)
{
    SnapshotFixture f;
    f.processor->setCurrentProgram(29);
    f.window().timerCallback();
    const auto image = snapshotOf(*f.editor);
    EXPECT_TRUE(drawn(image, { 565, 18, 265, 30 })) << "the program name";
    EXPECT_TRUE(drawn(image, { 842, 12, 64, 42 })) << "previous and next";
    EXPECT_TRUE(writeSnapshot(image, "editor-top-bar").existsAsFile());
}

TEST(TopBarSnapshot, TheProgramListIsDrawnOverTheWindow)
{
    SnapshotFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.processor->setCurrentProgram(37);
    f.window().timerCallback();
    f.top().mouseDown(mouseEvent(f.nameLabel(), { 10.0f, 10.0f }));
    juce::Desktop::getInstance().getAnimator().cancelAnimation(&f.list(), true); // the end of the fade-in
    const auto image = snapshotOf(*f.editor);
    EXPECT_EQ(image.getPixelAt(24 + 162 * 5 + 2, 64 + 38 * 4 + 2), juce::Colour(0xffaa1010)) << "entry 37 highlighted";
    EXPECT_EQ(image.getPixelAt(26, 66), juce::Colour(0xff353540));
    EXPECT_TRUE(writeSnapshot(image, "editor-program-list").existsAsFile());
}

TEST(TopBarSnapshot, AnOpenProgramMenuIsDrawnBelowTheFileButton)
{
    SnapshotFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    f.window().timerCallback();
    auto& desktop = juce::Desktop::getInstance();
    juce::Array<juce::Component*> before;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        before.add(desktop.getComponent(i));

    click(*f.top().getFileButton(), { 5.0f, 5.0f }); // the real menu, in its own window
    drainMessages();
    juce::Component* menuWindow = nullptr;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (!before.contains(desktop.getComponent(i)))
            menuWindow = desktop.getComponent(i);
    ASSERT_NE(menuWindow, nullptr) << "no menu window opened";
    desktop.getAnimator().cancelAnimation(menuWindow, true);
    menuWindow->setAlpha(1.0f);
    const auto menu = snapshotOf(*menuWindow);
    EXPECT_GT(menu.getHeight(), 200);

    // Composed onto the window below the FILE button, where a click there opens it.
    auto image = snapshotOf(*f.editor);
    {
        juce::Graphics g(image);
        g.drawImageAt(menu, 501, 54);
    }
    EXPECT_TRUE(drawn(image, { 501, 54, menu.getWidth(), menu.getHeight() }));
    EXPECT_TRUE(writeSnapshot(image, "editor-program-menu").existsAsFile());
    juce::PopupMenu::dismissAllActiveMenus();
    drainMessages();
}
