#pragma once
// Single-producer, single-consumer store of MIDI events with their bytes and
// sample positions: the audio thread appends every incoming event for the
// on-screen keyboard, the editor's timer takes them out. Bounded: when no
// editor drains it, events that do not fit are dropped whole; nothing is ever
// duplicated or reordered, and the producer never waits.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class MidiEventFifo
{
public:
    static constexpr int capacityBytes = 32768;

    MidiEventFifo() = default;

    /** Producer (audio thread). Returns false when the event was dropped. */
    bool push(const uint8_t* data, int numBytes, int samplePosition) noexcept;

    /** Consumer: moves every waiting event, in order, into `dest`. */
    void popAllInto(juce::MidiBuffer& dest);

    /** Consumer: calls fn(data, numBytes, samplePosition) for every waiting event. */
    template <typename Fn>
    void popAll(Fn&& fn)
    {
        uint8_t event[headerBytes + maxEventBytes];
        while (readEvent(event))
        {
            int pos, len;
            std::memcpy(&pos, event, sizeof pos);
            len = (int) event[4] | ((int) event[5] << 8);
            fn(static_cast<const uint8_t*>(event + headerBytes), len, pos);
        }
    }

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

private:
    static constexpr int headerBytes = 6;    // int32 position, uint16 length
    static constexpr int maxEventBytes = 4096; // longer system-exclusive messages are dropped

    bool readEvent(uint8_t* dest) noexcept;
    void write(const uint8_t* src, int n) noexcept;
    void read(uint8_t* dest, int n) noexcept;

    juce::AbstractFifo fifo { capacityBytes };
    std::array<uint8_t, capacityBytes> storage {};
};
