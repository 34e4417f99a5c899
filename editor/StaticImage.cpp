/*
 * Draws one band of a vertically stacked filmstrip: the image height divided by the frame count
 * gives the band height, and setValue chooses which band paint copies.
 */
#include "StaticImage.h"

// At least one frame, so the division below never divides by zero.
StaticImage::StaticImage(juce::Image image, int frames) : filmstrip(image), numFrames(juce::jmax(1, frames))
{
    if (filmstrip.isValid())
    {
        frameWidth = filmstrip.getWidth();
        // Integer division: a 2-frame image 61 high gives 30-pixel frames, and its last row is
        // never drawn.
        frameHeight = filmstrip.getHeight() / numFrames;
    }
}

StaticImage::~StaticImage() = default;

void StaticImage::setValue(float v)
{
    value = v;
    // Host automation may hand over anything; the frame must stay inside the filmstrip.
    const float limited = v >= 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); // NaN counts as 0
    currentFrame = (int) ((float) (numFrames - 1) * limited);
    if (numFrames >= 2)
        repaint();
}

void StaticImage::paint(juce::Graphics& g)
{
    if (!filmstrip.isValid())
    {
        g.fillAll(juce::Colour(0xff000000));
        return;
    }
    g.drawImage(filmstrip, 0, 0, frameWidth, frameHeight, 0, currentFrame * frameHeight, frameWidth, frameHeight);
}
