#pragma once
#include <atomic>
#include <cstdint>

#include "ParameterTable.h"

/** One parameter's MIDI controller assignment. Values are kept as read from a
    map file (no range check); the MIDI handler and the echo cope with any value. */
struct MidiCcMapping
{
    int32_t cc = -1;        // controller number, -1 = not assigned
    int32_t channel = 0;    // 0 = any channel, 1..16 = that channel only
    int32_t minValue = 0;   // controller value giving the parameter's minimum
    int32_t maxValue = 127; // controller value giving its maximum (min > max reverses)

    bool operator==(const MidiCcMapping& o) const noexcept
    {
        return cc == o.cc && channel == o.channel && minValue == o.minValue && maxValue == o.maxValue;
    }
    bool operator!=(const MidiCcMapping& o) const noexcept { return !(*this == o); }
};

/** The 68 controller assignments, shared between the editor's thread, the
    host's threads and the audio thread without a lock.

    Each entry is a sequence lock: a writer claims the entry by moving its
    sequence number from even to odd, writes the four fields and makes it even
    again; a reader copies the fields and accepts the copy only when the
    sequence number was even and unchanged around it. So no reader ever uses a
    half-written entry. The audio thread uses the try-forms, which give up after
    a few attempts instead of waiting for a writer on another thread.

    Each entry also carries an "edited" mark: set by every explicit change
    (set, trySet), it tells the save of the shared map file which entries are
    this instance's to write, whatever their value. */
class MidiMap
{
public:
    MidiMap() noexcept;

    /** Consistent copy of entry i; waits out a writer. Not for the audio thread. */
    MidiCcMapping get(int i) const noexcept;
    /** Replace entry i and mark it edited. Not for the audio thread. */
    void set(int i, const MidiCcMapping& m) noexcept;
    /** Replace entry i and give its mark the state `edited` (reading the
        shared file, or giving back what a learn replaced). Not for the audio thread. */
    void restore(int i, const MidiCcMapping& m, bool edited) noexcept;

    /** Audio thread: consistent copy into `out`, or false when a writer is busy. */
    bool tryGet(int i, MidiCcMapping& out) const noexcept;
    /** Audio thread: replace entry i and mark it edited, or false when another writer holds it. */
    bool trySet(int i, const MidiCcMapping& m) noexcept;

    /** Every entry to its table default: {defaultCc, 0, 0, 127}, marked edited. */
    void setDefaults() noexcept;
    static MidiCcMapping defaultFor(int i) noexcept;

    bool isEdited(int i) const noexcept { return entries[i].edited.load(); }
    /** Clears entry i's mark; true when it was set. */
    bool takeEdited(int i) noexcept { return entries[i].edited.exchange(false); }
    void markEdited(int i) noexcept { entries[i].edited.store(true); }
    /** Clears every mark (after the shared file was read). */
    void clearEdited() noexcept;

private:
    struct Entry
    {
        std::atomic<uint32_t> sequence { 0 };
        std::atomic<int32_t> cc { -1 }, channel { 0 }, minValue { 0 }, maxValue { 127 };
        std::atomic<bool> edited { false };
    };

    bool tryClaim(Entry& e) noexcept;
    static void store(Entry& e, const MidiCcMapping& m) noexcept;
    static bool tryLoad(const Entry& e, MidiCcMapping& out) noexcept;

    Entry entries[numParameters];
};
