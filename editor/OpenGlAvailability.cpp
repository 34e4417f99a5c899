/*
 * Answers, once per process, whether an OpenGL context can be made: on Linux and BSD by asking GLX
 * for a window frame-buffer configuration on the X display, and elsewhere always yes.
 */
#include "OpenGlAvailability.h"

#include <juce_core/juce_core.h> // the platform macros

#if JUCE_LINUX || JUCE_BSD
 // Makes the framework's header declare its X11 window-system classes, which the query below uses.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

bool canMakeOpenGlContext()
{
#if JUCE_LINUX || JUCE_BSD
    // A function-local static: the lambda runs on the first call only, and every later call
    // returns its answer.
    static const bool available = [] {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        // With no X display there can be no context.
        if (display == nullptr)
            return false;
        // Holds the X lock across the GLX query and the free.
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        // The framework's default pixel format: RGBA 8 bits each, 16-bit depth, double-buffered window.
        const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                   GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16, None };
        int count = 0;
        // count receives the number of matching configurations; a non-null array has to be
        // released with XFree.
        auto* configs = glXChooseFBConfig(display, juce::X11Symbols::getInstance()->xDefaultScreen(display), attributes, &count);
        if (configs != nullptr)
            juce::X11Symbols::getInstance()->xFree(configs);
        return configs != nullptr && count > 0;
    }();
    return available;
#else
    return true;
#endif
}
