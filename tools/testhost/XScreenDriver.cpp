#include "XScreenDriver.h"

#if ZV_HAS_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
void runFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
} // namespace

XScreenDriver::XScreenDriver() : display(XOpenDisplay(nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    hasXTest = display != nullptr && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0;
}

XScreenDriver::~XScreenDriver()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void XScreenDriver::click(juce::Point<int> at, unsigned int button)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), at.x, at.y, CurrentTime);
    XFlush(display);
    runFor(100);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
    runFor(80);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    runFor(400);
}

std::vector<uint32_t> XScreenDriver::capture(int& width, int& height)
{
    const auto root = DefaultRootWindow(display);
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, root, &attributes);
    width = attributes.width;
    height = attributes.height;
    std::vector<uint32_t> pixels((size_t) width * (size_t) height, 0);
    if (XImage* image = XGetImage(display, root, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t) y * (size_t) width + (size_t) x] = (uint32_t) (XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
    }
    return pixels;
}
#endif
