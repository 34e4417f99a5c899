/*
 * Frames each MIDI event as a 6-byte header (the int32 sample position in native byte order, then
 * the length low byte first) followed by its bytes, in a byte ring whose indices
 * juce::AbstractFifo keeps. push writes a whole frame in one write, readEvent reads the header and
 * then the body, and write and read copy in two parts when a region wraps past the end of storage.
 */
#include "MidiEventFifo.h"

void MidiEventFifo::write(const uint8_t* src, int n) noexcept
{
    const auto scope = fifo.write(n);
    // blockSize2 is nonzero only when the region wraps round to the start of storage.
    if (scope.blockSize1 > 0)
        std::memcpy(storage.data() + scope.startIndex1, src, (size_t) scope.blockSize1);
    if (scope.blockSize2 > 0)
        std::memcpy(storage.data() + scope.startIndex2, src + scope.blockSize1, (size_t) scope.blockSize2);
}

void MidiEventFifo::read(uint8_t* dest, int n) noexcept
{
    const auto scope = fifo.read(n);
    if (scope.blockSize1 > 0)
        std::memcpy(dest, storage.data() + scope.startIndex1, (size_t) scope.blockSize1);
    if (scope.blockSize2 > 0)
        std::memcpy(dest + scope.blockSize1, storage.data() + scope.startIndex2, (size_t) scope.blockSize2);
}

bool MidiEventFifo::push(const uint8_t* data, int numBytes, int samplePosition) noexcept
{
    if (data == nullptr || numBytes <= 0 || numBytes > maxEventBytes)
        return false;
    // Header and body go in as one unit so the consumer never sees half an event.
    if (fifo.getFreeSpace() < headerBytes + numBytes)
        return false;

    uint8_t event[headerBytes + maxEventBytes];
    std::memcpy(event, &samplePosition, sizeof samplePosition);
    event[4] = (uint8_t) (numBytes & 0xFF);
    event[5] = (uint8_t) (numBytes >> 8);
    std::memcpy(event + headerBytes, data, (size_t) numBytes);
    write(event, headerBytes + numBytes);
    return true;
}

bool MidiEventFifo::readEvent(uint8_t* dest) noexcept
{
    // Only the header is checked: push commits header and body in one write, so a visible header
    // means its body is visible too.
    if (fifo.getNumReady() < headerBytes)
        return false;
    read(dest, headerBytes);
    const int len = (int) dest[4] | ((int) dest[5] << 8);
    read(dest + headerBytes, len);
    return true;
}

void MidiEventFifo::popAllInto(juce::MidiBuffer& dest)
{
    popAll([&dest](const uint8_t* data, int len, int pos) { dest.addEvent(data, len, pos); });
}
