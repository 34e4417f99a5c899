#pragma once
// The edit page: an overlay over the whole editor with one CompositeSlider row
// for each of the 23 parameters that have no control on the front panel
// (45..67: tunings, noise, sustain modification, filter type, ensemble, reverb).
// Rows work in the parameter's integer steps and write the parameter through
// onValueChange; the main window's 50 ms timer sets them back from the
// parameters without notification. A click outside the inner area, or Escape,
// fades the page out. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "CompositeSlider.h"

class EditPanel : public juce::Component, public juce::KeyListener
{
public:
    /** contextMenu becomes the mouse listener of every row (may be null). */
    explicit EditPanel(juce::MouseListener* contextMenu);
    ~EditPanel() override;

    /** A row was moved: parameter index and its new normalised value 0..1. */
    std::function<void(int index, float value)> onValueChange;

    /** From the main window's timer: the row with component ID `id` shows
        step int(value) and the display text `text`. Unknown ids change nothing. */
    void setParameterValue(const juce::String& id, float value, const juce::String& text);

    void paint(juce::Graphics& g) override;
    /** A press outside the inner area closes the page; inside it does nothing. */
    void mouseDown(const juce::MouseEvent& event) override;
    /** Escape without Shift, Ctrl or Alt closes the page. Never consumes the key. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    /** Fades the page out over 200 ms (when showing) and hides it at once. */
    void close();

    CompositeSlider* getRow(int index) const; // parameter index 45..67, null otherwise
    const juce::Rectangle<int> innerArea { 80, 100, 1180, 500 };

    static constexpr int firstParameter = 45;
    static constexpr int lastParameter = 67;
    static constexpr int fadeMs = 200;

private:
    void addParameterSlider(int index);
    void sliderValueChangedCallback(CompositeSlider& slider, int index);

    juce::OwnedArray<CompositeSlider> sliders;
    int nextX = 100, nextY = 150;
    juce::MouseListener* contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditPanel)
};

/** Escape with none of Shift, Ctrl and Alt: the key that closes the pages. */
bool isPlainEscape(const juce::KeyPress& key) noexcept;
