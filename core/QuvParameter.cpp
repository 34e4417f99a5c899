#include "ZorvanVeltraneAudioProcessor.h"

using QuvParameter = ZorvanVeltraneAudioProcessor::QuvParameter;

QuvParameter::QuvParameter(ZorvanVeltraneAudioProcessor& o, int maxVal, const juce::String& parameterId,
                           const juce::String& parameterName, float defaultVal)
    : owner(o), maxValue(maxVal), defaultValue(defaultVal), id(parameterId), name(parameterName), value(defaultVal)
{
}

QuvParameter::~QuvParameter() = default;

float QuvParameter::getValue() const { return value.load(std::memory_order_relaxed); }

void QuvParameter::setValue(float newValue)
{
    // Stored unclamped; applyParameter drops integers outside 0..127.
    value.store(newValue, std::memory_order_relaxed);
    owner.applyParameter(getParameterIndex(), (int) ((float) maxValue * newValue));
}

void QuvParameter::setValueNotifying(float newValue)
{
    setValue(newValue);
    sendValueChangedMessageToListeners(newValue);
}

float QuvParameter::getDefaultValue() const { return defaultValue; }
juce::String QuvParameter::getName(int) const { return name; }
juce::String QuvParameter::getLabel() const { return {}; }
float QuvParameter::getValueForText(const juce::String& text) const { return text.getFloatValue(); }
bool QuvParameter::isMetaParameter() const { return true; }
juce::AudioProcessorParameter::Category QuvParameter::getCategory() const { return genericParameter; }
