// The display text of a parameter's current value, in the units the user
// thinks in. Shown by the editor; the host sees the parameter's own text.
#include "ZorvanVeltraneAudioProcessor.h"

#include <cmath>
#include <cstdio>

namespace
{
/** int(x) truncated toward zero, limited to the int range; NaN gives 0. */
int truncate(double x) noexcept
{
    if (!(x == x))
        return 0;
    return (int) juce::jlimit(-2147483648.0, 2147483647.0, x);
}
} // namespace

juce::String ZorvanVeltraneAudioProcessor::getParameterValueText(int index)
{
    if (index < 0 || index >= numParameters)
        return {};

    const float x = parameters[index]->getStoredValue();
    char text[128] {};

    switch (index)
    {
        case 15: // mod_rat: 0.25 .. 29.25 Hz
            std::snprintf(text, sizeof text, "%2.2f Hz", (double) (std::pow(x, 4.0f) * 29.0f + 0.25f));
            break;

        case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: // graphic equaliser: -18 .. +18 dB
            std::snprintf(text, sizeof text, "%+2.1f dB", (double) (x * 36.0f - 18.0f));
            break;

        case 29: case 35: case 42: // pha_rat, cho_rat, dly_mrt: 0.001 .. 10 Hz
            std::snprintf(text, sizeof text, "%2.3f Hz", (double) (x * x * 9.999f + 0.001f));
            break;

        case 39: // dly_tim: the delay's time setting, the value limited to 0.1 .. 1, as 50 .. 500 ms
        {
            const float time = x < 0.1f ? 0.1f : std::fmin(x, 1.0f);
            std::snprintf(text, sizeof text, "%3.2f ms", (double) (time * 500.0f));
            break;
        }

        case 45: // edt_tgl: A4 in Hz, 392 .. 494 (one whole tone each way), computed in double precision
            std::snprintf(text, sizeof text, "%d Hz",
                          truncate(std::pow(1.0594630943593, 4.0 * (double) x - 2.0) * 440.0 + 0.5));
            break;

        case 46: case 47: case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
            // edt_t01..edt_t12: -55 .. 55 cents
            std::snprintf(text, sizeof text, " %d cents ", truncate((double) (x * 110.0f - 55.0f)));
            break;

        case 59: case 63: // edt_smd, edt_chb
            return x > 0.0f ? "ON" : "OFF";

        case 60: // edt_bvt
            return x > 0.0f ? "Type A" : "Type B";

        default:
            std::snprintf(text, sizeof text, "%d %%", truncate((double) (x * 100.0f)));
            break;
    }
    return juce::String(text);
}
