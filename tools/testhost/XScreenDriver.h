#pragma once
// Real X pointer events (XTest) and screen captures for the test host's editor
// commands, so that the window system routes clicks as it does a user's.
// Built only where X11 with XTest was found (ZV_HAS_XTEST).
#if ZV_HAS_XTEST
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

class XScreenDriver
{
public:
    XScreenDriver();
    ~XScreenDriver();

    /** True when the display is open and has the XTest extension. */
    bool usable() const noexcept { return display != nullptr && hasXTest; }

    /** A press and release of `button` (1 left, 3 right) at a screen position;
        JUCE's messages run in between and for a while after. */
    void click(juce::Point<int> at, unsigned int button);

    /** The whole screen as 0xRRGGBB values, row by row. */
    std::vector<uint32_t> capture(int& width, int& height);

private:
    Display* display = nullptr;
    bool hasXTest = false;

    JUCE_DECLARE_NON_COPYABLE(XScreenDriver)
};
#endif
