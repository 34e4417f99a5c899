/*
 * Paints the help text in grey on black, centred at the top, wrapped to at most 10 lines, within a
 * 3 px margin at each side.
 */
#include "HelpMenuEntry.h"

HelpMenuEntry::HelpMenuEntry(const juce::String& text) : helpText(text) { setSize(300, 60); }

HelpMenuEntry::~HelpMenuEntry() = default;

void HelpMenuEntry::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
    g.setColour(juce::Colour(0xffa0a0a0));
    g.setFont(16.0f);
    g.drawFittedText(helpText, 3, 0, getWidth() - 6, getHeight(), juce::Justification::centredTop, 10);
}
