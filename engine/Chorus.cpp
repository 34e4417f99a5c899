#include "Chorus.h"

Chorus::Chorus (float sampleRate) : lfo (sampleRate)
{
    lines[0].setLength (static_cast<int> (sampleRate * 0.005f));
    lines[1].setLength (static_cast<int> (sampleRate * 0.002f));
    lines[2].setLength (static_cast<int> (sampleRate * 0.003f));
    clear();
}

void Chorus::clear() noexcept
{
    for (auto& line : lines)
        line.clear();
}
