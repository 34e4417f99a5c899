/*
 * Serves the help text from the embedded resource and finds one parameter's description by
 * scanning that text line by line.
 */
#include "ParameterHelpText.h"

#if ZV_HAS_BINARY_DATA
 #include <BinaryData.h>
#endif

juce::String parameterHelpText()
{
#if ZV_HAS_BINARY_DATA
    int size = 0;
    // Empty when the resource is absent or when binary data is not built in.
    if (const char* data = BinaryData::getNamedResource("ParameterHelpText_txt", size); data != nullptr)
        return juce::String::createStringFromData(data, size);
#endif
    return {};
}

juce::String getParameterHelpText(const juce::String& id)
{
    juce::StringArray lines;
    lines.addLines(parameterHelpText());

    for (const auto& line : lines)
    {
        // "|id|name|description": field 0 is the empty text before the first bar.
        juce::StringArray fields;
        fields.addTokens(line, "|", "");
        const juce::String lineId = fields.size() >= 2 ? fields[1] : juce::String();
        // The first line with a matching id wins; a line with fewer than four fields gives an
        // empty description.
        if (lineId == id)
            return fields.size() >= 4 ? fields[3] : juce::String();
    }
    return "No help for this parameter...";
}
