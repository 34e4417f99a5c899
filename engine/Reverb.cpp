#include "Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CpuFeatures.h"
#include "FloatBits.h"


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
// The block loops below are plain loops over distinct arrays that the
// compiler turns into vector code lane by lane (the same operations on every
// value); compiled twice, for the baseline and for AVX's wider registers.

// count all-pass steps over one stretch of a line (each position once, so the
// steps do not depend on each other). Returns the written values' bits, or-ed.
inline __attribute__ ((always_inline)) uint32_t allPassStretch (float* __restrict b, float* __restrict u,
                                                                int count) noexcept
{
    uint32_t written = 0;
    for (int j = 0; j < count; ++j)
    {
        const float s = b[j];
        const float y = s - 0.5f * u[j];
        const float w = 0.5f * y + u[j];
        b[j] = w;
        u[j] = y;
        written |= bitsOf (w);
    }
    return written;
}

inline __attribute__ ((always_inline)) uint32_t copyStretch (float* __restrict b, const float* __restrict v,
                                                             int count) noexcept
{
    uint32_t written = 0;
    for (int j = 0; j < count; ++j)
    {
        b[j] = v[j];
        written |= bitsOf (v[j]);
    }
    return written;
}

// n all-pass steps of a line in place (n may exceed the length), stretch by stretch.
inline __attribute__ ((always_inline)) uint32_t allPassBlock (ReverbLine& line, float* io, int n) noexcept
{
    uint32_t written = 0;
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, line.length - line.index);
        written |= allPassStretch (line.buffer.data() + line.index, io + done, count);
        line.index += count;
        if (line.index >= line.length)
            line.index = 0;
        done += count;
    }
    return written;
}

// n writes in order; returns their bits, or-ed.
inline __attribute__ ((always_inline)) uint32_t writeBlock (ReverbLine& line, const float* v, int n) noexcept
{
    uint32_t written = 0;
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, line.length - line.index);
        written |= copyStretch (line.buffer.data() + line.index, v + done, count);
        line.index += count;
        if (line.index >= line.length)
            line.index = 0;
        done += count;
    }
    return written;
}

// The n values at the positions offset .. offset + n - 1 past the index (n <= length).
void readAhead (const ReverbLine& line, float* u, int offset, int n) noexcept
{
    int p = (line.index + offset) % line.length;
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, line.length - p);
        std::memcpy (u + done, line.buffer.data() + p, sizeof (float) * static_cast<std::size_t> (count));
        done += count;
        p = 0;
    }
}
} // namespace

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

// The frames of a chunk (n <= chunkLimit), one unit at a time over all of them.
struct ReverbChunk
{
    // The damping low-pass over a branch in place, s = c * s + v * in per value:
    // the products v * in first (in vector lanes), then the recursion. Returns s.
    static inline __attribute__ ((always_inline)) float damp (float* __restrict v, int n, float coef, float input,
                                                              float state) noexcept
    {
        for (int i = 0; i < n; ++i)
            v[i] = v[i] * input;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            v[i] = state = coef * state + v[i];
            v[i + 1] = state = coef * state + v[i + 1];
            v[i + 2] = state = coef * state + v[i + 2];
            v[i + 3] = state = coef * state + v[i + 3];
        }
        for (; i < n; ++i)
            v[i] = state = coef * state + v[i];
        return state;
    }

    static inline __attribute__ ((always_inline)) void run (Reverb& r, float* left, float* right, int n) noexcept
    {
        float* __restrict d = r.mono;
        float* __restrict vL = r.feed;
        float* __restrict vR = r.feedRight;
        uint32_t written = 0;
        for (int i = 0; i < 4; ++i)
            written |= allPassBlock (r.lines[i], d, n);

        // Left branch, fed by the right branch's delay (read before that line is written).
        readAhead (r.lines[9], vL, 0, n);
        const float decay = r.decay;
        for (int i = 0; i < n; ++i)
            vL[i] = vL[i] * decay + d[i];
        written |= allPassBlock (r.lines[4], vL, n);
        written |= allPassBlock (r.lines[5], vL, n);
        r.dampState1 = damp (vL, n, r.dampCoef1, r.dampInput1, r.dampState1);

        // Right branch, fed by the left branch's delay at its advanced index:
        // read one position ahead of this chunk's writes, all before them.
        readAhead (r.lines[8], vR, 1, n);
        written |= writeBlock (r.lines[8], vL, n);
        for (int i = 0; i < n; ++i)
            vR[i] = vR[i] * decay + d[i];
        written |= allPassBlock (r.lines[6], vR, n);
        written |= allPassBlock (r.lines[7], vR, n);
        // q * in + c * s: the same sum as c * s + q * in (addition commutes exactly).
        r.dampState2 = damp (vR, n, r.dampCoef2, r.dampInput2, r.dampState2);
        written |= writeBlock (r.lines[9], vR, n);

        const float level = r.level;
        for (int i = 0; i < n; ++i)
        {
            left[i] += vL[i] * level;
            right[i] += vR[i] * level;
        }

        r.zeroFrames = written == 0 ? r.zeroFrames + n : 0;
    }

    static void runBaseline (Reverb& r, float* left, float* right, int n) noexcept { run (r, left, right, n); }

#ifdef ZV_HAS_AVX_DISPATCH
    __attribute__ ((target ("avx"))) static void runAvx (Reverb& r, float* left, float* right, int n) noexcept
    {
        run (r, left, right, n);
    }
#endif
};

void Reverb::processChunk (float* left, float* right, int n) noexcept
{
    uint32_t silent = 0;
    for (int i = 0; i < n; ++i)
    {
        mono[i] = (left[i] + right[i]) * 0.5f;
        silent |= bitsOf (mono[i]) & 0x7fffffffu;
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

#ifdef ZV_HAS_AVX_DISPATCH
    if (cpuHasAvx)
    {
        ReverbChunk::runAvx (*this, left, right, n);
        return;
    }
#endif
    ReverbChunk::runBaseline (*this, left, right, n);
}
