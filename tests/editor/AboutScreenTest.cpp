// The about screen inside the real editor: opened from the name plate and the
// help menu's command, slid in and out, closed by a click.
#include "EditorTestSupport.h"

#include <regex>

using namespace zvtest;

namespace
{
/** A left click delivered by the window system at `pos` in the editor: the
    framework finds the component under it and its mouse listeners. It runs no
    messages, so a slide it starts has not moved on when it returns. */
void clickThroughPeer(EditorFixture& f, juce::Point<float> pos)
{
    auto* peer = f.editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent(source, pos, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent(source, pos, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now + 1);
}

/** Called right after the slide-in started, before any message has run: the
    slides move only on the screen's animator timer, which runs on messages, so
    the test holds their clock until it drains the messages. */
void slideInAndOut(EditorFixture& f)
{
    auto& about = f.window().getAboutScreen();
    ASSERT_TRUE(about.isVisible());
    EXPECT_TRUE(about.isSliding());
    EXPECT_EQ(about.getBounds(), juce::Rectangle<int>(0, 0, 1340, 700));

    click(about, { 600.0f, 300.0f }); // during the slide-in: ignored
    about.finishSlideForTesting();
    EXPECT_EQ(about.getPicture().getBounds(), juce::Rectangle<int>(0, 0, 1340, 700));
    EXPECT_EQ(about.getSnapshot().getBounds(), juce::Rectangle<int>(-1340, 0, 1340, 700));
    drainMessages();
    EXPECT_TRUE(about.isVisible());

    clickThroughPeer(f, { 100.0f, 100.0f }); // on the picture: its listener, the screen, hears it
    EXPECT_TRUE(about.isSliding());
    click(about, { 600.0f, 300.0f }); // during the slide-out: ignored
    about.finishSlideForTesting();
    drainMessages();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.getPicture().getBounds(), juce::Rectangle<int>(1340, 0, 1340, 700));
}
} // namespace

TEST(AboutScreen, OpensFromTheNamePlateAndClosesOnAClick)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    EXPECT_FALSE(f.window().getAboutScreen().isVisible());
    clickThroughPeer(f, { 300.0f, 180.0f }); // the name plate
    slideInAndOut(f);
}

TEST(AboutScreen, OpensFromTheHelpMenuCommandAtAnyWindowSize)
{
    EditorFixture f;
    ZV_REQUIRE_DESKTOP(f);
    f.window().applyGlobalSetting(settingWindowSize, 4);
    f.window().showAboutForTesting();
    slideInAndOut(f);
    // Opened a second time, from the name plate (scaled by 1.25 on screen), it slides again.
    clickThroughPeer(f, { 300.0f * 1.25f, 180.0f * 1.25f });
    slideInAndOut(f);
}

TEST(AboutScreen, ShowsTheVersionAndBuildDateBelowTheCredits)
{
    EditorFixture f;
    f.window().showAboutForTesting();
    auto& label = f.window().getAboutScreen().getVersionLabel();
    EXPECT_EQ(label.getName(), "lblVersionInfo");
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(604, 392, 420, 140));
    EXPECT_EQ(label.getParentComponent(), &f.window().getAboutScreen().getPicture());

    const auto text = label.getText().toStdString();
    EXPECT_EQ(text.front(), '\n');
    const std::regex versionLine("[\\s\\S]*\n\nVersion: 1\\.0\\.0 - build date: [1-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 20[0-9]{2} $");
    EXPECT_TRUE(std::regex_match(text, versionLine)) << text;
    f.window().getAboutScreen().finishSlideForTesting();
}
