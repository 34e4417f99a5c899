#pragma once
// The one way in to the audio thread for parameter values and MIDI that other
// threads produce (host automation, the editor's controls, the on-screen
// keyboard, program loads). Writers on other threads share a mutex that the
// audio thread never takes; the audio thread reads without waiting.
//
// The ring holds events in the order they were posted. When it is full, the
// event is not lost: a parameter keeps its latest value in a per-index slot and
// a note keeps its latest on/off in a per-key slot, drained after the ring.
// Only other MIDI messages (none are posted today) are dropped on overflow.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ParameterTable.h"

struct RealtimeEvent
{
    enum Kind : uint8_t { parameter, midi };

    Kind kind = parameter;
    uint8_t bytes[3] {};     // midi: status, data 1, data 2
    int32_t index = 0;       // parameter: index 0..67
    int32_t value = 0;       // parameter: integer value 0..maxValue
    float normalised = 0.0f; // parameter: the normalised value it came from
};

class RealtimeEventQueue
{
public:
    static constexpr int capacity = 4096;

    /** Any thread but the audio thread. Never fails; may coalesce on overflow. */
    void postParameter(int index, int value, float normalised);
    void postMidi(uint8_t status, uint8_t data1, uint8_t data2);

    /** Audio thread: hands every waiting event to `handle`, in posted order. */
    template <typename Handler>
    void drain(Handler&& handle) noexcept
    {
        auto read = readPos.load(std::memory_order_relaxed);
        const auto write = writePos.load(std::memory_order_acquire);
        while (read != write)
        {
            handle(static_cast<const RealtimeEvent&>(ring[read % capacity]));
            ++read;
        }
        readPos.store(read, std::memory_order_release);

        if (overflowed.exchange(false, std::memory_order_acquire))
        {
            for (int i = 0; i < numParameters; ++i)
            {
                auto packed = overflowParameter[(size_t) i].exchange(noOverflow, std::memory_order_acq_rel);
                if (packed != noOverflow)
                {
                    RealtimeEvent e;
                    e.kind = RealtimeEvent::parameter;
                    e.index = i;
                    e.value = (int32_t) (packed >> 32);
                    uint32_t bits = (uint32_t) packed;
                    static_assert(sizeof(float) == sizeof(uint32_t), "float is 32 bits");
                    __builtin_memcpy(&e.normalised, &bits, sizeof bits);
                    handle(static_cast<const RealtimeEvent&>(e));
                }
            }
            for (int note = 0; note < 128; ++note)
            {
                auto packed = overflowNote[(size_t) note].exchange(0, std::memory_order_acq_rel);
                if (packed != 0)
                {
                    RealtimeEvent e;
                    e.kind = RealtimeEvent::midi;
                    e.bytes[0] = (uint8_t) (packed >> 8);
                    e.bytes[1] = (uint8_t) note;
                    e.bytes[2] = (uint8_t) packed;
                    handle(static_cast<const RealtimeEvent&>(e));
                }
            }
        }
    }

    /** Events waiting in the ring (for tests). */
    int size() const noexcept { return (int) (writePos.load() - readPos.load()); }

private:
    static constexpr uint64_t noOverflow = ~uint64_t(0);

    bool push(const RealtimeEvent& e); // under writerLock

    std::mutex writerLock;
    std::array<RealtimeEvent, capacity> ring {};
    std::atomic<uint64_t> writePos { 0 }, readPos { 0 };

    std::atomic<bool> overflowed { false };
    std::array<std::atomic<uint64_t>, numParameters> overflowParameter; // noOverflow = empty
    std::array<std::atomic<uint16_t>, 128> overflowNote {}; // status << 8 | velocity, 0 = none

public:
    RealtimeEventQueue() noexcept
    {
        for (auto& slot : overflowParameter)
            slot.store(noOverflow);
    }
};
