#pragma once
// A picture, or a lamp showing the frame its value selects: a 2-frame lamp is
// lit (frame 1) only at value 1. Without a picture it fills itself black.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class StaticImage : public juce::Component
{
public:
    StaticImage(juce::Image filmstrip, int numFrames);
    ~StaticImage() override;

    /** v in 0..1 (values outside are limited). Frame = int((numFrames - 1) x v),
        in single precision; repaints only filmstrips of 2 frames or more. */
    void setValue(float v);
    float getValue() const noexcept { return value; }
    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint(juce::Graphics& g) override;

private:
    juce::Image filmstrip;
    float value = 0.0f;
    int numFrames;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StaticImage)
};
