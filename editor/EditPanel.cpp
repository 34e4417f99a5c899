/*
 * Builds one row per parameter 45..67 from the parameter table and carries values both ways: a
 * user move calls onValueChange with a 0..1 value, and setParameterValue moves a row without
 * notification. Rows are added in index order, so getRow finds index i at position i minus 45. A
 * press outside the inner area or a plain Escape leads to close.
 */
#include "EditPanel.h"

#include "PanelFrame.h"
#include "ParameterHelpText.h"
#include "ParameterTable.h"

bool isPlainEscape(const juce::KeyPress& key) noexcept
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}

EditPanel::EditPanel(juce::MouseListener* menu) : contextMenu(menu)
{
    setBounds(0, 0, 1340, 700);
    addKeyListener(this);
    setWantsKeyboardFocus(true);
    for (int i = firstParameter; i <= lastParameter; ++i)
        addParameterSlider(i);
}

EditPanel::~EditPanel()
{
    removeKeyListener(this);
    for (int i = sliders.size(); --i >= 0;) // last row first
        sliders.remove(i);
}

void EditPanel::addParameterSlider(int i)
{
    const auto& row = parameterTable[i];
    auto* slider = new CompositeSlider(row.maxValue, row.name);
    slider->setComponentID(row.id);
    slider->setTopLeftPosition(nextX, nextY);
    // Double-click, or Alt-click, sets the table default through the normal value path.
    slider->setDoubleClickReturnValue(true, (double) row.defaultValue, juce::ModifierKeys::altModifier);
    slider->onValueChange = [this, slider, i] { sliderValueChangedCallback(*slider, i); };
    slider->colour = juce::Colour(row.colour);
    slider->setTooltip(getParameterHelpText(row.id));
    if (contextMenu != nullptr)
        slider->addMouseListener(contextMenu, false);
    addAndMakeVisible(slider);
    sliders.add(slider);

    // Columns of rows 55 px apart; a new column when the next row would pass y 545.
    nextY += 55;
    // The limit is 100 + 500 - 55 = 545. Rows sit at y 150, 205 ... 535, eight to a column, and
    // the ninth would land at 590, so the 23 rows fill columns at x 100, 470 and 840 with 8, 8 and
    // 7 rows.
    if (nextY > innerArea.getY() + innerArea.getHeight() - 55)
    {
        nextY = innerArea.getY() + 50;
        nextX += 370;
    }
}

void EditPanel::sliderValueChangedCallback(CompositeSlider& slider, int index)
{
    if (onValueChange)
        onValueChange(index, (float) slider.getValue() / (float) parameterTable[index].maxValue);
}

CompositeSlider* EditPanel::getRow(int index) const
{
    return index >= firstParameter && index <= lastParameter ? sliders[index - firstParameter] : nullptr;
}

void EditPanel::setParameterValue(const juce::String& id, float value, const juce::String& text)
{
    for (auto* slider : sliders)
    {
        if (slider->getComponentID() != id)
            continue;
        // The float is truncated to a whole step, so 63.9 shows step 63. No notification is sent,
        // so the row's onValueChange does not fire and write the parameter back.
        slider->setValue((double) (int) value, juce::dontSendNotification);
        slider->valueText = text;
        slider->repaint();
    }
}

void EditPanel::paint(juce::Graphics& g) { paintPanelFrame(g, innerArea, "EDIT PARAMETERS"); }

void EditPanel::close()
{
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().animateComponent(this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
    setVisible(false);
}

void EditPanel::mouseDown(const juce::MouseEvent& event)
{
    if (!innerArea.contains((int) event.position.x, (int) event.position.y))
        close();
}

bool EditPanel::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (isPlainEscape(key))
        close();
    return false;
}
