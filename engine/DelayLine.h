#pragma once

#include <cstddef>
#include <vector>

// Ring buffer with linear-interpolated reads, used by the chorus and the delay.
// Read positions count from the newest sample: position 0 is the newest,
// position 1 the oldest, position p (1..length-1) the sample written
// length - p steps before the newest. Read before write, so a read at p
// delays the signal by length - p + 1 samples.
struct DelayLine
{
    int length = 0;      // samples in use
    int writeIndex = 0;  // 0..length-1, slot of the newest sample
    std::vector<float> buffer;  // length + 1 values; the last one is never used

    /** Sets the length in samples (>= 1) and zeroes the line. Allocates: construction only. */
    void setLength (int n);

    /** Zeroes the samples; length and index stay. */
    void clear() noexcept;

    /** p: 0 <= p < length. */
    float read (float p) const noexcept { return readAt (buffer.data(), length, writeIndex, p); }

    void write (float v) noexcept { writeAt (buffer.data(), length, writeIndex, v); }

    /** The buffer, length and index copied out for a block loop: the same
        read and write, on values the compiler may keep in registers. */
    struct Cursor
    {
        float* buffer;
        int length;
        int writeIndex;

        float read (float p) const noexcept { return readAt (buffer, length, writeIndex, p); }
        void write (float v) noexcept { writeAt (buffer, length, writeIndex, v); }
    };

    Cursor cursor() noexcept { return { buffer.data(), length, writeIndex }; }
    /** Takes back the index a cursor has moved. */
    void keep (const Cursor& c) noexcept { writeIndex = c.writeIndex; }

    static float readAt (const float* buffer, int length, int writeIndex, float p) noexcept
    {
        const int i = static_cast<int> (p);
        int a = writeIndex + i;
        if (a >= length)
            a -= length;
        int b = a + 1;
        if (b >= length)
            b -= length;
        return (buffer[b] - buffer[a]) * (p - static_cast<float> (i)) + buffer[a];
    }

    static void writeAt (float* buffer, int length, int& writeIndex, float v) noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
        buffer[writeIndex] = v;
    }
};
