#pragma once

#include <cmath>

// One-pole DC blocker y = r y1 + (x - x1) on the string ensemble's output.
// Values within +-1.1754944e-34 are flushed to zero. Audio thread only.
struct DcBlocker
{
    float process(float x) noexcept
    {
        float y = r * y1 + (x - x1);
        if (std::fabs(y) <= 1.1754944e-34f)
            y = 0.0f;
        y1 = y;
        x1 = std::fabs(x) <= 1.1754944e-34f ? 0.0f : x;
        return y;
    }

    float y1 = 0.0f;
    float x1 = 0.0f;
    float r = 0.9f; // the ensemble sets 1 - 2 pi 40 / max(sr, 32000)
};
