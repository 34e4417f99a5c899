#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One delay line of the reverb. The buffer is allocated once, for the largest
// room, and only the first length + 10 values are in use.
struct ReverbLine
{
    std::vector<float> buffer;
    int length = 1;  // samples in use, 1..capacity
    int index = 0;   // 0..length-1: the oldest sample, overwritten next

    /** Allocates (and zeroes) room for lengths up to largestLength. Construction only. */
    void allocate (int largestLength);

    /** Sets the length (limited to 1..the allocated largest length), restarts the
        index and zeroes the values in use. Never allocates. */
    void setLength (int n) noexcept;

    /** All-pass with gain 0.5 around the line: y[n] = -0.5 u[n] + u[n-L] + 0.5 y[n-L]. */
    float allPass (float u) noexcept
    {
        const float s = buffer[static_cast<std::size_t> (index)];
        const float y = s - 0.5f * u;
        buffer[static_cast<std::size_t> (index)] = 0.5f * y + u;
        advance();
        return y;
    }

    /** The oldest sample, the one the next write replaces. */
    float oldest() const noexcept { return buffer[static_cast<std::size_t> (index)]; }

    void write (float v) noexcept
    {
        buffer[static_cast<std::size_t> (index)] = v;
        advance();
    }

    void advance() noexcept
    {
        if (++index >= length)
            index = 0;
    }

    /** n steps of the index without touching the values. */
    void skip (int n) noexcept
    {
        index += n % length;
        if (index >= length)
            index -= length;
    }
};

// Stereo reverb, the last unit of the effect chain, always on: the two channels
// mixed to mono pass four diffusing all-passes into a figure-eight tank (each
// branch two all-passes, a one-pole damping low-pass and a long delay, fed by
// the other branch's delay). The branch outputs, scaled by the level, are added
// to left and right; the dry signal passes unchanged.
//
// Every line is allocated in the constructor for the largest room, so no setter
// allocates. Threads: processStereo and clear run on the audio thread; the
// setters are called by whichever thread applies a parameter; setRoomSize
// rewrites the lines and must not overlap processStereo.
class Reverb
{
public:
    static constexpr int numLines = 10;

    /** sampleRate: engine rate in Hz. Level 0.25, decay 0.425, damping 0.5, room size 0.5. */
    explicit Reverb (float sampleRate);

    /** Wet level, b 0..1: level = b^2. */
    void setLevel (float b) noexcept { level = b * b; }
    /** Recirculation gain of the tank, b 0..1 mapped to 0..0.85. */
    void setDecay (float b) noexcept { decay = b * 0.85f; }
    /** Damping low-pass pole, b 0..1: 0 leaves the tank unfiltered, near 1 very dark. */
    void setDamp (float b) noexcept;
    /** Room size, b 0..1: every line gets its base length times sr / 32768 times (b + 0.5).
        All lines restart empty, so a ringing tail stops. Never allocates. */
    void setRoomSize (float b) noexcept;

    /** Adds the reverb to one frame in place. */
    void processStereo (float& left, float& right) noexcept;

    /** Adds the reverb to n frames in place: bit for bit, values and state,
        what n calls of processStereo give. The frames run in chunks no longer
        than the shortest line, so each line runs over a whole chunk in turn.
        At rest (every line and damping state exactly 0 and a silent chunk) the
        lines are not computed, only their indices move: the computed values
        would all be 0. */
    void processBlock (float* left, float* right, int n) noexcept;

    /** Zeroes every line and restarts its index; damping states and settings stay. */
    void clear() noexcept;

    /** True when every line and damping state is exactly 0, known from the
        writes processBlock has seen: its silent chunks then skip the lines. */
    bool isAtRest() const noexcept;

private:
    // user values
    float lengthScale;  // sr / 32768
    float level = 0.25f;
    float decay = 0.425f;
    float dampCoef1 = 0.5f, dampInput1 = 0.5f;
    float dampCoef2 = 0.5f, dampInput2 = 0.5f;
    // running state
    ReverbLine lines[numLines];
    float dampState1 = 0.0f;  // left branch
    float dampState2 = 0.0f;  // right branch
    // Frames since a value other than +0 was last written to a line (or to a
    // damping state), counted by processBlock; processStereo restarts it.
    // Once it reaches the longest line every line holds only zeros.
    int64_t zeroFrames = 0;

    void processChunk (float* left, float* right, int n) noexcept;
    int longestLine() const noexcept;
    int chunkLimit() const noexcept;
    static constexpr int maxChunk = 256;
    float mono[maxChunk];       // per-chunk scratch: the mono input, then the diffused input
    float feed[maxChunk];       // the left branch
    float feedRight[maxChunk];  // the right branch
    friend struct ReverbChunk;
};
