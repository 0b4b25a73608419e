#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The slots of an open hash table over the entries of an array that its user keeps. A slot holds
// an entry's number and half of its hash, which tells nearly every other entry apart without
// reading it; at most half of the slots are used, so that a search ends soon at a free one.
class HashSlots {
public:
    HashSlots() { reset(0); }

    // Free slots for `entries` entries.
    void reset(std::size_t entries)
    {
        std::size_t size = 16;
        while (size < entries * 2)
            size *= 2;
        slots_.assign(size, Slot{});
    }
    bool holds(std::size_t entries) const { return entries * 2 <= slots_.size(); }

    // The slot of the entry with `hash` for which `isEntry(number)` holds, or the free slot where
    // such an entry would go.
    template <typename IsEntry>
    std::size_t slotOf(std::uint64_t hash, const IsEntry &isEntry) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot &candidate = slots_[slot];
            if (candidate.entry == 0 ||
                (candidate.check == checkOf(hash) && isEntry(candidate.entry - 1)))
                return slot;
        }
    }
    bool isFree(std::size_t slot) const { return slots_[slot].entry == 0; }
    // The number of the entry in a slot that is not free.
    std::size_t entryAt(std::size_t slot) const { return slots_[slot].entry - 1; }
    void fill(std::size_t slot, std::uint64_t hash, std::size_t entry)
    {
        slots_[slot] = {checkOf(hash), std::uint32_t(entry + 1)};
    }
    // Puts an entry known to be new into a free slot.
    void add(std::uint64_t hash, std::size_t entry)
    {
        fill(slotOf(hash, [](std::size_t) { return false; }), hash, entry);
    }

private:
    struct Slot {
        std::uint32_t check = 0;
        std::uint32_t entry = 0; // the entry's number plus one; 0 in a free slot
    };

    static std::uint32_t checkOf(std::uint64_t hash) { return std::uint32_t(hash >> 32); }

    std::vector<Slot> slots_;
};
