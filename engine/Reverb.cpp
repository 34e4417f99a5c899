#include "Reverb.h"

#include <algorithm>

namespace
{
// Base lengths in samples at 32768 Hz and room size 0.5 (x = 1):
// 0..3 input all-passes, 4..5 left branch all-passes, 6..7 right branch
// all-passes, 8 left branch delay, 9 right branch delay.
constexpr float baseLengths[Reverb::numLines] = { 123, 245, 725, 1156, 1975, 2274, 2156, 1856, 3123, 2945 };

// The order in which a room-size change rebuilds the lines.
constexpr int rebuildOrder[Reverb::numLines] = { 0, 1, 2, 3, 4, 5, 8, 6, 7, 9 };

// A line uses length + 10 values.
constexpr int spareValues = 10;

// Largest room: size 1, x = 1.5.
constexpr float largestRoom = 1.5f;
} // namespace

void ReverbLine::allocate (int largestLength)
{
    buffer.assign (static_cast<std::size_t> (std::max (largestLength, 1) + spareValues), 0.0f);
    length = 1;
    index = 0;
}

void ReverbLine::setLength (int n) noexcept
{
    const int capacity = static_cast<int> (buffer.size()) - spareValues;
    length = std::max (1, std::min (n, capacity));
    index = 0;
    std::fill (buffer.begin(), buffer.begin() + std::min (length + spareValues, static_cast<int> (buffer.size())), 0.0f);
}

Reverb::Reverb (float sampleRate) : lengthScale (sampleRate * (1.0f / 32768.0f))
{
    for (int i = 0; i < numLines; ++i)
        lines[i].allocate (static_cast<int> (lengthScale * baseLengths[i] * largestRoom));

    setRoomSize (0.5f);
}

void Reverb::setDamp (float b) noexcept
{
    dampCoef1 = dampCoef2 = b;
    dampInput1 = dampInput2 = 1.0f - b;
}

void Reverb::setRoomSize (float b) noexcept
{
    // 0.5..1.5 for b in 0..1; the host's parameter can deliver slightly more or
    // less, and the lines hold no more than the largest room.
    const float x = std::clamp (b + 0.5f, 0.0f, largestRoom);

    for (int i : rebuildOrder)
        lines[i].setLength (static_cast<int> (lengthScale * baseLengths[i] * x));
}

void Reverb::clear() noexcept
{
    for (int i : rebuildOrder)
    {
        lines[i].index = 0;
        std::fill (lines[i].buffer.begin(), lines[i].buffer.end(), 0.0f);
    }
}

void Reverb::processStereo (float& left, float& right) noexcept
{
    const float a = (left + right) * 0.5f;

    float d = a;
    for (int i = 0; i < 4; ++i)
        d = lines[i].allPass (d);

    // Left branch, fed by the right branch's delay (read before that line is written this frame).
    const float m = lines[9].oldest() * decay + d;
    const float p = lines[5].allPass (lines[4].allPass (m));
    dampState1 = dampCoef1 * dampState1 + p * dampInput1;
    const float vL = dampState1;
    lines[8].write (vL);

    // Right branch, fed by the left branch's delay at its advanced index: the oldest sample.
    const float h = lines[8].oldest() * decay + d;
    const float q = lines[7].allPass (lines[6].allPass (h));
    dampState2 = q * dampInput2 + dampCoef2 * dampState2;
    const float vR = dampState2;
    lines[9].write (vR);

    left += vL * level;
    right += vR * level;
}
