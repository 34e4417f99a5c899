// Audio EQ Cookbook coefficient design for Biquad.

#include "Biquad.h"

#include <cmath>

void computeBiquadCoefficients(Biquad& filter, int type, double frequency, double sampleRate,
                               double qOrBandwidth, double gainDb, bool bandwidthMode) noexcept
{
    const double w0 = 6.283185307179586 * frequency / sampleRate;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = bandwidthMode
                             ? sn * std::sinh(std::log(2.0) / 2.0 * qOrBandwidth * w0 / sn)
                             : sn / (2.0 * qOrBandwidth);

    switch (type)
    {
        case BiquadType::lowpass:
        case BiquadType::highpass:
        case BiquadType::bandpass:
        case BiquadType::notch:
        {
            double b0, b1, b2;
            if (type == BiquadType::lowpass)
            {
                b0 = (1.0 - cs) / 2.0;
                b1 = 1.0 - cs;
                b2 = (1.0 - cs) / 2.0;
            }
            else if (type == BiquadType::highpass)
            {
                b0 = (1.0 + cs) / 2.0;
                b1 = -(1.0 + cs);
                b2 = (1.0 + cs) / 2.0;
            }
            else if (type == BiquadType::bandpass)
            {
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
            }
            else
            {
                b0 = 1.0;
                b1 = -2.0 * cs;
                b2 = 1.0;
            }
            const double a0 = 1.0 + alpha;
            const double a1 = -2.0 * cs;
            const double a2 = 1.0 - alpha;
            filter.b0 = (float)(b0 / a0);
            filter.b1 = (float)(b1 / a0);
            filter.b2 = (float)(b2 / a0);
            filter.a1 = (float)(a1 / a0);
            filter.a2 = (float)(a2 / a0);
            return;
        }
        case BiquadType::peaking:
        case BiquadType::lowShelf:
        {
            const double A = std::pow(10.0, gainDb / 40.0);
            double b0, b1, b2, a0, a1, a2;
            if (type == BiquadType::peaking)
            {
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * cs;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a1 = -2.0 * cs;
                a2 = 1.0 - alpha / A;
            }
            else
            {
                // The cookbook's 2*sqrt(A)*alpha in its Q form; always Q here.
                const double S = std::sqrt(A) * sn / qOrBandwidth;
                b0 = A * ((A + 1.0) - (A - 1.0) * cs + S);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
                b2 = A * ((A + 1.0) - (A - 1.0) * cs - S);
                a0 = (A + 1.0) + (A - 1.0) * cs + S;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
                a2 = (A + 1.0) + (A - 1.0) * cs - S;
            }
            // Each raw value is rounded to single precision first, then widened.
            const double rb0 = (float)b0, rb1 = (float)b1, rb2 = (float)b2;
            const double ra0 = (float)a0, ra1 = (float)a1, ra2 = (float)a2;
            filter.b0 = (float)(rb0 / ra0);
            filter.b1 = (float)(rb1 / ra0);
            filter.b2 = (float)(rb2 / ra0);
            filter.a1 = (float)(ra1 / ra0);
            filter.a2 = (float)(ra2 / ra0);
            return;
        }
        default:
            return; // unassigned shape: no caller uses it; leave the filter as it is
    }
}
