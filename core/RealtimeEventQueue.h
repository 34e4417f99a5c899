#pragma once
// The one way in to the audio thread for parameter values and MIDI that arrive
// outside processBlock: host automation (also on the audio thread itself, where
// a VST3 host's parameter changes are applied inside process() before
// processBlock and VST2 hosts call setParameter), the editor's controls, the
// on-screen keyboard and program loads.
//
// Posting never waits: the ring is a lock-free multi-producer ring. A producer
// claims a cell with one compare-and-swap on the write position (it retries only
// when another producer claimed the same cell at that instant), fills it and
// publishes it with the cell's sequence number. The audio thread reads the
// published cells in claim order without waiting; a cell still being filled
// ends that drain and is read by the next one.
//
// The ring holds events in the order they were claimed. When it is full, the
// event is not lost: a parameter keeps its latest value in a per-index slot and
// a note keeps its latest on/off in a per-key slot, drained after the ring. Once
// something overflowed, later events go to the overflow slots too until the
// audio thread has drained them, so an older ring entry is never applied after
// a newer value. Only other MIDI messages (none are posted today) are dropped on
// overflow.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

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

    RealtimeEventQueue() noexcept;

    /** Any thread, the audio thread included. Never waits, never fails; may
        coalesce on overflow. */
    void postParameter(int index, int value, float normalised) noexcept;
    void postMidi(uint8_t status, uint8_t data1, uint8_t data2) noexcept;

    /** Audio thread (the one consumer): hands every published event to
        `handle`, in posted order, then the overflow slots. */
    template <typename Handler>
    void drain(Handler&& handle) noexcept
    {
        auto read = readPos.load(std::memory_order_relaxed);
        const auto end = writePos.load(std::memory_order_acquire);
        while (read != end)
        {
            auto& cell = ring[read % capacity];
            if (cell.sequence.load(std::memory_order_acquire) != read + 1)
                break; // claimed but still being filled: the next drain reads it
            handle(static_cast<const RealtimeEvent&>(cell.event));
            cell.sequence.store(read + capacity, std::memory_order_release); // free for the next lap
            ++read;
        }
        readPos.store(read, std::memory_order_release);

        if (overflowed.exchange(false, std::memory_order_acq_rel))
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
                    const auto bits = (uint32_t) packed;
                    static_assert(sizeof(float) == sizeof(uint32_t), "float is 32 bits");
                    std::memcpy(&e.normalised, &bits, sizeof bits);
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

    /** Events claimed in the ring and not yet read (for tests). */
    int size() const noexcept { return (int) (writePos.load() - readPos.load()); }

private:
    static constexpr uint64_t noOverflow = ~uint64_t(0);
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the ring's positions must be lock-free");

    /** One ring cell. `sequence` is the write position that may fill it next;
        position + 1 once it holds a published event. */
    struct Cell
    {
        std::atomic<uint64_t> sequence { 0 };
        RealtimeEvent event;
    };

    bool push(const RealtimeEvent& e) noexcept;
    void post(const RealtimeEvent& e) noexcept;

    std::array<Cell, capacity> ring;
    alignas(64) std::atomic<uint64_t> writePos { 0 }; // next position a producer claims
    alignas(64) std::atomic<uint64_t> readPos { 0 };  // next position the audio thread reads

    std::atomic<bool> overflowed { false };
    std::array<std::atomic<uint64_t>, numParameters> overflowParameter; // noOverflow = empty
    std::array<std::atomic<uint16_t>, 128> overflowNote {}; // status << 8 | velocity, 0 = none
};
