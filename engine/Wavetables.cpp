// Wavetable build. The source waves are in SourceWaves.cpp.

#include "Wavetables.h"

// From note 48 to 93 a rational curve is computed in double and rounded to float. At 93 it gives
// about 0.988 (0.031567 / 0.031958), and from 94 on the clamp returns exactly 1.
float wavetableCrossfade(int note) noexcept
{
    if (note < 48)
        return 0.0f;
    if (note > 93)
        return 1.0f;
    const double n = note;
    return (float)((0.000719 * n - 0.0353) / (1.0 - 0.01943935 * n + 0.0000971 * n * n));
}

float wavetableRamp(int note) noexcept
{
    if (note < 48)
        return 0.0f;
    if (note > 93)
        return 1.0f;
    // Note 70 gives 22 / 45, about 0.489.
    return (float)((double)(note - 48) / 45.0);
}

// Below note 48 both tables are wave 2 alone. Above note 93, A is wave 1 alone and B is 1.6 times
// wave 1.
void buildWavetables(float (*wavetableA)[wavetableColumns], float (*wavetableB)[wavetableColumns]) noexcept
{
    for (int n = 0; n < wavetableColumns; ++n)
    {
        const float c = wavetableCrossfade(n);
        const float a = wavetableRamp(n);
        for (int k = 0; k < wavetableRows; ++k)
        {
            wavetableA[k][n] = sourceWave1[k] * c + sourceWave2[k] * (1.0f - c);
            wavetableB[k][n] = sourceWave1[k] * (1.6f * a) + sourceWave2[k] * (1.0f - a);
        }
    }
}

void buildHermiteSegments(const float (*table)[wavetableColumns], float (*segments)[wavetableRows][4]) noexcept
{
    const int n = wavetableCycle;
    for (int column = 0; column < wavetableColumns; ++column)
    {
        for (int i = 0; i <= n; ++i)
        {
            // Only the wrap past 400 ever applies. At i = 400 the next rows are 1 and 2, at i =
            // 399 y2 is row 1, and at i = 0 the previous row is 400.
            const int r0 = i > n ? i - n : i;
            const int r1 = i + 1 > n ? i + 1 - n : i + 1;
            const int r2 = i + 2 > n ? i + 2 - n : i + 2;
            int rm = i - 1;
            if (rm < 0)
                rm = n;
            const float ym = table[rm][column];
            const float y0 = table[r0][column];
            const float y1 = table[r1][column];
            const float y2 = table[r2][column];
            // These single-precision steps keep this exact order so their rounding matches
            // render's.
            const float c = (y1 - ym) * 0.5f;
            const float v = y0 - y1;
            const float w = c + v;
            const float a = w + v + (y2 - y0) * 0.5f;
            const float b = w + a;
            float* segment = segments[column][i];
            segment[0] = a;
            segment[1] = b;
            segment[2] = c;
            segment[3] = y0;
        }
    }
}
