// The graphic equaliser at rest (silent input, a step that changes nothing)
// returns its last output without computing it; the result must be the
// computed one, bit for bit, through silence and back into sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GraphicEq.h"

TEST(GraphicEqRest, SilenceBetweenTonesGivesTheComputedOutputBitForBit)
{
    GraphicEq fast(44100.0f);
    GraphicEq reference(44100.0f);
    const float gains[8] = { 0.9f, 0.2f, 0.5f, 0.7f, 0.35f, 0.6f, 0.8f, 0.55f };
    for (int b = 0; b < 8; ++b)
    {
        fast.setBand(b, gains[b]);
        reference.setBand(b, gains[b]);
    }
    for (int n = 0; n < 5 * 44100; ++n)
    {
        // Tone, silence long enough for the filters to settle exactly, tone again.
        const bool sounding = n < 4410 || n >= 4 * 44100;
        const float x = sounding ? 0.5f * (float)std::sin(n * 0.031) : 0.0f;
        // Setting a band (to its own value) ends any rest: the reference computes every step.
        reference.setBand(3, gains[3]);
        const float a = fast.process(x);
        const float b = reference.process(x);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sample " << n << ": " << a << " vs " << b;
    }
}
