#pragma once
// One-line help for every parameter, shown as control tooltips, on the edit
// page and at the top of the parameter context menu.

#include <juce_core/juce_core.h>

/** The help text resource: lines "|id|name|description" in parameter order,
    grouped by section with empty lines between (81 lines, ASCII). */
juce::String parameterHelpText();

/** The description of the parameter whose id equals `id` exactly
    (case-sensitive); "No help for this parameter..." when no line has that id.
    Reads the whole text on each call; nothing is cached. */
juce::String getParameterHelpText(const juce::String& id);
