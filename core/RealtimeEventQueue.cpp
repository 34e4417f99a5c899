#include "RealtimeEventQueue.h"

RealtimeEventQueue::RealtimeEventQueue() noexcept
{
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i].sequence.store(i, std::memory_order_relaxed);
    for (auto& slot : overflowParameter)
        slot.store(noOverflow, std::memory_order_relaxed);
}

bool RealtimeEventQueue::push(const RealtimeEvent& e) noexcept
{
    auto pos = writePos.load(std::memory_order_relaxed);
    for (;;)
    {
        auto& cell = ring[pos % capacity];
        const auto sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lag = (int64_t) (sequence - pos);
        if (lag == 0)
        {
            // The cell is free for this position: claim it. On failure `pos`
            // holds the position another producer has just moved it to.
            if (writePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
            {
                cell.event = e;
                cell.sequence.store(pos + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false; // the cell still holds an unread event from the lap before: full
        }
        else
        {
            pos = writePos.load(std::memory_order_relaxed); // another producer got there first
        }
    }
}

void RealtimeEventQueue::post(const RealtimeEvent& e) noexcept
{
    // Once something overflowed, later events go to the overflow slots too, so that
    // an older ring entry can never be applied after a newer value.
    if (!overflowed.load(std::memory_order_acquire) && push(e))
        return;

    if (e.kind == RealtimeEvent::parameter)
    {
        uint32_t bits;
        std::memcpy(&bits, &e.normalised, sizeof bits);
        overflowParameter[(size_t) e.index].store(((uint64_t) (uint32_t) e.value << 32) | bits, std::memory_order_release);
        overflowed.store(true, std::memory_order_release);
        return;
    }

    const auto type = e.bytes[0] & 0xF0;
    if (type == 0x80 || type == 0x90)
    {
        overflowNote[e.bytes[1] & 0x7F].store((uint16_t) ((e.bytes[0] << 8) | e.bytes[2]), std::memory_order_release);
        overflowed.store(true, std::memory_order_release);
    }
}

void RealtimeEventQueue::postParameter(int index, int value, float normalised) noexcept
{
    if (index < 0 || index >= numParameters)
        return;
    RealtimeEvent e;
    e.kind = RealtimeEvent::parameter;
    e.index = index;
    e.value = value;
    e.normalised = normalised;
    post(e);
}

void RealtimeEventQueue::postMidi(uint8_t status, uint8_t data1, uint8_t data2) noexcept
{
    RealtimeEvent e;
    e.kind = RealtimeEvent::midi;
    e.bytes[0] = status;
    e.bytes[1] = data1;
    e.bytes[2] = data2;
    post(e);
}
