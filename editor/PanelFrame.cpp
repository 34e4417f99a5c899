/*
 * Draws the panel's frame back to front: the dimming veil, the black inner area, the title bar
 * across its top, and last the border, so that no fill covers it.
 */
#include "PanelFrame.h"

void paintPanelFrame(juce::Graphics& g, juce::Rectangle<int> innerArea, const juce::String& title)
{
    g.fillAll(juce::Colour(0xa0000000)); // the window beneath stays visible, dimmed
    g.setColour(juce::Colour(0xff000000));
    g.fillRect(innerArea);

    const juce::Rectangle<int> titleBar(innerArea.getX(), innerArea.getY(), innerArea.getWidth(), 30);
    g.setColour(juce::Colour(0xff555555));
    g.fillRect(titleBar);
    g.setColour(juce::Colour(0xffffffff));
    g.setFont(24.0f);
    g.drawFittedText(title, titleBar, juce::Justification::centred, 1);

    g.setColour(juce::Colour(0xff808080));
    g.drawRect(innerArea, 2);
}
