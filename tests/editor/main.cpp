// Test runner for the editor: every run gets its own HOME, so the plug-in's
// data folder is a fresh temporary folder, and this thread is the message thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#if ZV_TEST_HAS_X11
 #include <X11/Xlib.h>

// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that
// JUCE looks up without creating, and JUCE then sets a property with atom 0,
// which kills the process. Creating them first makes such a server look like a desktop.
static void createWindowManagerAtoms()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return;
    if (Display* d = XOpenDisplay(nullptr))
    {
        const char* names[] = { "KWM_WIN_DECORATION", "WM_CHANGE_STATE", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_STATE",
                                "WM_TAKE_FOCUS", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS",
                                "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA", "_WIN_HINTS" };
        for (const char* name : names)
            XInternAtom(d, name, False);
        XSync(d, False);
        // Kept open: a bare server resets, and forgets its atoms, when its last client leaves.
    }
}
#else
static void createWindowManagerAtoms() {}
#endif

int main(int argc, char** argv)
{
    std::string home = "/tmp/zv-editor-tests-XXXXXX";
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::File(home).deleteRecursively();
    return result;
}
