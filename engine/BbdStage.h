#pragma once

// The stage after each tap of the string ensemble: a cubic saturator that
// clips at +1 and at -0.9761 (the asymmetry of a bucket-brigade output),
// followed by a one-pole DC remover y = r y1 + (a - a1). Values within
// +-1.1754944e-34 are flushed to zero. Audio thread only.
struct BbdStage
{
    float process(float x) noexcept
    {
        const float a = shape(x);
        float y = r * y1 + (a - x1);
        if (y >= -1.1754944e-34f && y <= 1.1754944e-34f)
            y = 0.0f;
        y1 = y;
        x1 = (a <= 1.1754944e-34f && a >= -1.1754944e-34f) ? 0.0f : a;
        return y;
    }

    /** The saturator alone: 1 above 1, -0.9761 below -1, a cubic in between
        (evaluated in double with x squared in single precision first). */
    static float shape(float x) noexcept
    {
        if (x > 1.0f)
            return 1.0f;
        if (x < -1.0f)
            return -0.9761f;
        const float xx = x * x;
        const double xd = x, x2 = xx;
        return static_cast<float>(xd * x2 * 0.074999901728955 + x2 * 0.017679532761088
                                  + xd * 0.912890447963023 + 0.005893177587029);
    }

    float y1 = 0.0f; // last output
    float x1 = 0.0f; // last shaped input
    float r = 0.9f;  // pole; the ensemble sets a 40 Hz corner
};
