/*
 * Keeps one controller mapping per parameter, each guarded by its own sequence count, so readers
 * never keep a half-written entry and no lock is taken. A writer claims an entry by turning its
 * even count odd, stores the four fields, then makes the count even again. A reader copies the
 * fields and keeps the copy only if the count was even before and unchanged after. The edited flag
 * records which entries changed since the marks were last cleared.
 */
#include "MidiCcMapping.h"

#include <thread>

// Uses restore with edited false, so the built-in defaults are not counted as changes.
MidiMap::MidiMap() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        restore(i, defaultFor(i), false);
}

MidiCcMapping MidiMap::defaultFor(int i) noexcept
{
    MidiCcMapping m;
    m.cc = parameterTable[i].defaultCc;
    return m;
}

// Goes through set, so every entry is marked edited.
void MidiMap::setDefaults() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        set(i, defaultFor(i));
}

bool MidiMap::tryClaim(Entry& e) noexcept
{
    auto seq = e.sequence.load(std::memory_order_relaxed);
    // A failed exchange means another writer claimed the entry first; the caller decides whether
    // to retry.
    return (seq & 1u) == 0 && e.sequence.compare_exchange_strong(seq, seq + 1, std::memory_order_acquire);
}

void MidiMap::store(Entry& e, const MidiCcMapping& m) noexcept
{
    std::atomic_thread_fence(std::memory_order_release);
    e.cc.store(m.cc, std::memory_order_relaxed);
    e.channel.store(m.channel, std::memory_order_relaxed);
    e.minValue.store(m.minValue, std::memory_order_relaxed);
    e.maxValue.store(m.maxValue, std::memory_order_relaxed);
    // For example, a count of 4 becomes 5 on claim and 6 here; a reader that saw 4 before and 6
    // after discards its copy.
    e.sequence.fetch_add(1, std::memory_order_release);
}

bool MidiMap::tryLoad(const Entry& e, MidiCcMapping& out) noexcept
{
    const auto before = e.sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;
    MidiCcMapping m;
    m.cc = e.cc.load(std::memory_order_relaxed);
    m.channel = e.channel.load(std::memory_order_relaxed);
    m.minValue = e.minValue.load(std::memory_order_relaxed);
    m.maxValue = e.maxValue.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (e.sequence.load(std::memory_order_relaxed) != before)
        return false;
    out = m;
    return true;
}

MidiCcMapping MidiMap::get(int i) const noexcept
{
    MidiCcMapping m;
    while (!tryLoad(entries[i], m))
        std::this_thread::yield();
    return m;
}

void MidiMap::set(int i, const MidiCcMapping& m) noexcept { restore(i, m, true); }

void MidiMap::restore(int i, const MidiCcMapping& m, bool edited) noexcept
{
    auto& e = entries[i];
    while (!tryClaim(e))
        std::this_thread::yield();
    store(e, m);
    // Marked after the value: a save that takes the mark in between still
    // finds the new value unlike what it last wrote.
    e.edited.store(edited);
}

void MidiMap::clearEdited() noexcept
{
    for (auto& e : entries)
        e.edited.store(false);
}

bool MidiMap::tryGet(int i, MidiCcMapping& out) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
        if (tryLoad(entries[i], out))
            return true;
    return false;
}

// Tries the claim eight times without yielding; on false, neither the entry nor its mark changes.
bool MidiMap::trySet(int i, const MidiCcMapping& m) noexcept
{
    auto& e = entries[i];
    for (int attempt = 0; attempt < 8; ++attempt)
        if (tryClaim(e))
        {
            store(e, m);
            e.edited.store(true);
            return true;
        }
    return false;
}
