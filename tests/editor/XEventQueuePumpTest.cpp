// X events that Xlib read off the framework's connection while waiting for a
// reply: nothing wakes an event loop for them, and without the editor's pump
// they wait for the next byte from the X server. Needs a display (the runner
// puts the tests on one); skipped without.
#include "TopBarTestSupport.h"
#include "XEventQueuePump.h"
#include "XStrandedEvents.h"

using namespace zvtest;

namespace
{
struct CloseRequestCounter : juce::Component
{
    int closeRequests = 0;
    void userTriedToCloseWindow() override { ++closeRequests; }
};
} // namespace

TEST(XEventQueuePump, HandsTheFrameworkAnEventThatXlibHoldsWithTheSocketEmpty)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    CloseRequestCounter window;
    window.setSize(120, 80);
    window.addToDesktop(0);
    window.setVisible(true);
    auto* peer = window.getPeer();
    if (peer == nullptr || eventsHeldByXlib() < 0)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    pumpFor(200); // mapped and painted

    ASSERT_TRUE(strandCloseRequest(*peer));
    ASSERT_GT(eventsHeldByXlib(), 0) << "the request should wait in Xlib's queue";

    EXPECT_TRUE(XEventQueuePump::dispatchWaitingEvents());
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_EQ(eventsHeldByXlib(), 0);
}

TEST(XEventQueuePump, TheProgramNameAnswersAClickThatXlibReadOutsideTheEventLoop)
{
    // The editor's own pump, on its timer: the press opens the program list
    // and the release ends the press, so the next window's first press is a
    // press again and not the continuation of a drag.
    TopBarFixture f;
    ZV_REQUIRE_TOP_BAR_DESKTOP(f);
    auto* peer = f.editor->getPeer();
    ASSERT_NE(peer, nullptr);
    if (eventsHeldByXlib() < 0)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    pumpFor(200);
    ASSERT_FALSE(f.list().isVisible());

    const auto name = f.editor->getLocalPoint(&f.nameLabel(), f.nameLabel().getLocalBounds().getCentre());
    ASSERT_TRUE(strandLeftClick(*peer, name));
    ASSERT_GT(eventsHeldByXlib(), 0) << "the click should wait in Xlib's queue";

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    EXPECT_TRUE(pumpUntil([&] { return f.list().isVisible() && !mouse.isDragging(); }));
    EXPECT_TRUE(f.list().isVisible()) << "the press opens the program list";
    EXPECT_FALSE(mouse.isDragging()) << "the release ends the press";
    EXPECT_FALSE(f.nameLabel().isBeingEdited());
}
