#include "Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

namespace
{
uint32_t bitsOf (float v) noexcept
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}
} // namespace

uint32_t ReverbLine::allPassBlock (float* io, int n) noexcept
{
    uint32_t written = 0;
    int done = 0;
    while (done < n)
    {
        // One stretch up to the end of the line: each position once, so the
        // steps of the stretch do not depend on each other.
        const int count = std::min (n - done, length - index);
        float* b = buffer.data() + index;
        float* u = io + done;
        int j = 0;
#if defined(__SSE2__) || defined(_M_X64)
        const __m128 half = _mm_set1_ps (0.5f);
        __m128i bits = _mm_setzero_si128();
        for (; j + 4 <= count; j += 4)
        {
            const __m128 s = _mm_loadu_ps (b + j);
            const __m128 x = _mm_loadu_ps (u + j);
            const __m128 y = _mm_sub_ps (s, _mm_mul_ps (half, x));
            const __m128 w = _mm_add_ps (_mm_mul_ps (half, y), x);
            _mm_storeu_ps (b + j, w);
            _mm_storeu_ps (u + j, y);
            bits = _mm_or_si128 (bits, _mm_castps_si128 (w));
        }
        alignas (16) uint32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), bits);
        written |= lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
        for (; j < count; ++j)
        {
            const float s = b[j];
            const float y = s - 0.5f * u[j];
            const float w = 0.5f * y + u[j];
            b[j] = w;
            u[j] = y;
            written |= bitsOf (w);
        }
        index += count;
        if (index >= length)
            index = 0;
        done += count;
    }
    return written;
}

void ReverbLine::readOldest (float* u, int offset, int n) const noexcept
{
    int p = (index + offset) % length;
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, length - p);
        std::memcpy (u + done, buffer.data() + p, sizeof (float) * static_cast<std::size_t> (count));
        done += count;
        p = 0;
    }
}

uint32_t ReverbLine::writeBlock (const float* v, int n) noexcept
{
    uint32_t written = 0;
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, length - index);
        float* b = buffer.data() + index;
        for (int j = 0; j < count; ++j)
        {
            b[j] = v[done + j];
            written |= bitsOf (v[done + j]);
        }
        index += count;
        if (index >= length)
            index = 0;
        done += count;
    }
    return written;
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
    zeroFrames = 0; // only processBlock keeps count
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

int Reverb::longestLine() const noexcept
{
    int longest = 1;
    for (const auto& line : lines)
        longest = std::max (longest, line.length);
    return longest;
}

int Reverb::chunkLimit() const noexcept
{
    // Within a chunk the left branch reads line 9 before any of the chunk's
    // writes to it reach the position read (chunk <= its length), and the right
    // branch reads line 8 one position ahead of its writes (chunk < its length).
    return std::min ({ maxChunk, lines[9].length, lines[8].length - 1 });
}

bool Reverb::isAtRest() const noexcept
{
    // Lines and damping states all +0 and finite coefficients: a silent frame
    // then computes +0 everywhere (0 * c + 0 * (1 - c) is +0 for any finite c).
    return zeroFrames >= longestLine() && bitsOf (dampState1) == 0 && bitsOf (dampState2) == 0
           && std::isfinite (decay) && std::isfinite (dampCoef1) && std::isfinite (dampInput1)
           && std::isfinite (dampCoef2) && std::isfinite (dampInput2);
}

void Reverb::processBlock (float* left, float* right, int n) noexcept
{
    const int limit = chunkLimit();
    if (limit < 1)
    {
        for (int i = 0; i < n; ++i)
            processStereo (left[i], right[i]);
        return;
    }
    for (int done = 0; done < n;)
    {
        const int count = std::min (limit, n - done);
        processChunk (left + done, right + done, count);
        done += count;
    }
}

void Reverb::processChunk (float* left, float* right, int n) noexcept
{
    float* d = mono;
    uint32_t silent = 0;
    for (int i = 0; i < n; ++i)
    {
        d[i] = (left[i] + right[i]) * 0.5f;
        silent |= bitsOf (d[i]) & 0x7fffffffu;
    }

    if (silent == 0 && isAtRest())
    {
        // Every value the frames would compute is +0: only the indices move.
        for (auto& line : lines)
            line.skip (n);
        zeroFrames += n;
        const float wet = 0.0f * level;
        for (int i = 0; i < n; ++i)
        {
            left[i] += wet;
            right[i] += wet;
        }
        return;
    }

    uint32_t written = 0;
    for (int i = 0; i < 4; ++i)
        written |= lines[i].allPassBlock (d, n);

    // Left branch, fed by the right branch's delay (read before that line is written).
    float* vL = feed;
    lines[9].readOldest (vL, 0, n);
    for (int i = 0; i < n; ++i)
        vL[i] = vL[i] * decay + d[i];
    written |= lines[4].allPassBlock (vL, n);
    written |= lines[5].allPassBlock (vL, n);
    float state = dampState1;
    for (int i = 0; i < n; ++i)
    {
        state = dampCoef1 * state + vL[i] * dampInput1;
        vL[i] = state;
    }
    dampState1 = state;

    // Right branch, fed by the left branch's delay at its advanced index: read
    // one position ahead of this chunk's writes, all before them.
    float vR[maxChunk];
    lines[8].readOldest (vR, 1, n);
    written |= lines[8].writeBlock (vL, n);
    for (int i = 0; i < n; ++i)
        vR[i] = vR[i] * decay + d[i];
    written |= lines[6].allPassBlock (vR, n);
    written |= lines[7].allPassBlock (vR, n);
    state = dampState2;
    for (int i = 0; i < n; ++i)
    {
        state = vR[i] * dampInput2 + dampCoef2 * state;
        vR[i] = state;
    }
    dampState2 = state;
    written |= lines[9].writeBlock (vR, n);

    for (int i = 0; i < n; ++i)
    {
        left[i] += vL[i] * level;
        right[i] += vR[i] * level;
    }

    zeroFrames = written == 0 ? zeroFrames + n : 0;
}
