/*
 * Sizes and zeroes the interpolated ring buffer; setLength allocates, clear keeps length and
 * index.
 */
#include "DelayLine.h"

#include <algorithm>

void DelayLine::setLength (int n)
{
    length = n;
    writeIndex = 0;
    buffer.assign (static_cast<std::size_t> (n) + 1, 0.0f);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
