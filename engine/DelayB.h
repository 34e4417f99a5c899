#pragma once

// Long ring buffer for a control signal: returns the value written `delay`
// steps earlier. The string ensemble uses two of them to hold copies of its
// sweeps delayed by about a third of a cycle (up to 0.86 Hz at 48 kHz, i.e.
// close to 19000 samples, hence the 2^18-sample buffer).
//
// The buffer is a fixed array (1 MiB); the owner lives on the heap.
// Audio thread only.
class DelayB
{
public:
    static constexpr int size = 262144; // 2^18 samples
    static constexpr int mask = size - 1;

    DelayB() = default;
    virtual ~DelayB() = default;

    /** Zeroes the buffer; the indices are kept. */
    void clear() noexcept
    {
        for (auto& v : buffer)
            v = 0.0f;
    }

    /** Writes `value` and returns the value written `delay` steps earlier
        (delay 0..262143; delay 0 returns `value`). */
    float process(float value, int delay) noexcept
    {
        readIndex = (writeIndex - delay) & mask;
        buffer[writeIndex] = value;
        if (++writeIndex > mask)
            writeIndex = 0;
        return buffer[readIndex];
    }

    int readIndex = 0;   // last read position
    int writeIndex = 0;  // next write position, 0..262143
    float buffer[size] {};
};
