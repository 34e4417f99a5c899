#pragma once

// One delay line of the string ensemble, read with four-point cubic Hermite
// interpolation. 4096 samples; every index is masked, so any delay reads
// inside the buffer. The ensemble keeps delays between 1 and about 600
// samples. Audio thread only, single precision.
struct BbdLine
{
    static constexpr int size = 4096;
    static constexpr int mask = size - 1;

    /** Appends one sample. */
    void write(float value) noexcept
    {
        buffer[writeIndex] = value;
        if (++writeIndex > mask)
            writeIndex = 0;
    }

    /** Reads `delay` samples back (delay >= 1; fractional). Read before this
        sample's write, delay 1 returns the previous sample. An integer delay
        returns the stored sample exactly. */
    float readCubic(float delay) const noexcept
    {
        const int i = static_cast<int>(delay);
        const float f = delay - static_cast<float>(i);
        const int n = writeIndex - i;

        const float y0 = buffer[n & mask];
        const float yn = buffer[(n + 1) & mask]; // one sample newer
        const float y1 = buffer[(n - 1) & mask]; // older
        const float y2 = buffer[(n - 2) & mask];

        const float c1 = 0.5f * (y1 - yn);
        const float c2 = 2.0f * y1 + yn - 0.5f * (5.0f * y0 + y2);
        const float c3 = 0.5f * (3.0f * (y0 - y1) - yn + y2);
        return ((c3 * f + c2) * f + c1) * f + y0;
    }

    /** Zeroes the samples; the write index is kept. */
    void clear() noexcept
    {
        for (auto& v : buffer)
            v = 0.0f;
    }

    int writeIndex = 1024; // only differences to it matter
    float buffer[size] {};
};
