#pragma once
// The help item at the top of the parameter context menu: the parameter's
// help text in grey on black, 300 x 60. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class HelpMenuEntry : public juce::Component
{
public:
    explicit HelpMenuEntry(const juce::String& helpText);
    ~HelpMenuEntry() override;

    void paint(juce::Graphics& g) override;

    const juce::String helpText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HelpMenuEntry)
};
