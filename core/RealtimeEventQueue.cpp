#include "RealtimeEventQueue.h"

#include <cstring>

bool RealtimeEventQueue::push(const RealtimeEvent& e)
{
    const auto write = writePos.load(std::memory_order_relaxed);
    if (write - readPos.load(std::memory_order_acquire) >= (uint64_t) capacity)
        return false;
    ring[write % capacity] = e;
    writePos.store(write + 1, std::memory_order_release);
    return true;
}

void RealtimeEventQueue::postParameter(int index, int value, float normalised)
{
    RealtimeEvent e;
    e.kind = RealtimeEvent::parameter;
    e.index = index;
    e.value = value;
    e.normalised = normalised;

    // Once something overflowed, later events go to the overflow slots too, so that
    // an older ring entry can never be applied after a newer value.
    std::lock_guard<std::mutex> lock(writerLock);
    if (!overflowed.load(std::memory_order_acquire) && push(e))
        return;

    uint32_t bits;
    std::memcpy(&bits, &normalised, sizeof bits);
    overflowParameter[(size_t) index].store(((uint64_t) (uint32_t) value << 32) | bits, std::memory_order_release);
    overflowed.store(true, std::memory_order_release);
}

void RealtimeEventQueue::postMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    RealtimeEvent e;
    e.kind = RealtimeEvent::midi;
    e.bytes[0] = status;
    e.bytes[1] = data1;
    e.bytes[2] = data2;

    // Once something overflowed, later events go to the overflow slots too, so that
    // an older ring entry can never be applied after a newer value.
    std::lock_guard<std::mutex> lock(writerLock);
    if (!overflowed.load(std::memory_order_acquire) && push(e))
        return;

    const auto type = status & 0xF0;
    if (type == 0x80 || type == 0x90)
    {
        overflowNote[data1 & 0x7F].store((uint16_t) ((status << 8) | data2), std::memory_order_release);
        overflowed.store(true, std::memory_order_release);
    }
}
