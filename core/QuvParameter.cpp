#include "ZorvanVeltraneAudioProcessor.h"

using QuvParameter = ZorvanVeltraneAudioProcessor::QuvParameter;

QuvParameter::QuvParameter(ZorvanVeltraneAudioProcessor& o, int maxVal, const juce::String& parameterId,
                           const juce::String& parameterName, float defaultVal)
    : owner(o), maxValue(maxVal), defaultValue(defaultVal), id(parameterId), name(parameterName), value(defaultVal)
{
}

QuvParameter::~QuvParameter() = default;

float QuvParameter::getValue() const { return limitForHost(getStoredValue()); }

void QuvParameter::setValue(float newValue)
{
    // Stored unclamped; applyParameter drops integers outside 0..127.
    value.store(newValue, std::memory_order_relaxed);
    owner.applyParameter(getParameterIndex(), toIntegerValue(maxValue, newValue));
}

int QuvParameter::toIntegerValue(int maxValue, float normalised) noexcept
{
    // int(maxValue * x), truncated. A host may send anything: converting NaN or a
    // huge product to int is undefined, and every such value lies outside
    // 0..127, which applyParameter drops, so it becomes -1.
    const float product = (float) maxValue * normalised;
    return (product > -1.0f && product < 128.0f) ? (int) product : -1;
}

void QuvParameter::setValueNotifying(float newValue)
{
    setValue(newValue);
    sendValueChangedMessageToListeners(limitForHost(newValue));
}

float QuvParameter::getDefaultValue() const { return defaultValue; }
juce::String QuvParameter::getName(int) const { return name; }
juce::String QuvParameter::getLabel() const { return {}; }
float QuvParameter::getValueForText(const juce::String& text) const { return text.getFloatValue(); }
bool QuvParameter::isMetaParameter() const { return true; }
juce::AudioProcessorParameter::Category QuvParameter::getCategory() const { return genericParameter; }
