#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The slots of an open hash table over the entries of an array that its user keeps. A slot holds
// an entry's number alone, so that a table of a million entries takes a few megabytes; the user
// keeps each entry's hash, which tells nearly every other entry apart without reading its text.
// At most half of the slots are used, so that a search ends soon at a free one.
class HashSlots {
public:
    HashSlots() { reset(0); }

    // Free slots for `entries` entries.
    void reset(std::size_t entries)
    {
        std::size_t size = 16;
        while (size < entries * 2)
            size *= 2;
        slots_.assign(size, 0);
    }
    bool holds(std::size_t entries) const { return entries * 2 <= slots_.size(); }

    // The slot of the entry with `hash` for which `isEntry(number)` holds, or the free slot where
    // such an entry would go. `isEntry` best compares the entry's hash before its text.
    template <typename IsEntry>
    std::size_t slotOf(std::uint64_t hash, const IsEntry &isEntry) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
            if (slots_[slot] == 0 || isEntry(slots_[slot] - 1))
                return slot;
    }
    bool isFree(std::size_t slot) const { return slots_[slot] == 0; }
    // The number of the entry in a slot that is not free.
    std::size_t entryAt(std::size_t slot) const { return slots_[slot] - 1; }
    void fill(std::size_t slot, std::size_t entry) { slots_[slot] = std::uint32_t(entry + 1); }
    // Puts an entry known to be new into a free slot.
    void add(std::uint64_t hash, std::size_t entry)
    {
        fill(slotOf(hash, [](std::size_t) { return false; }), entry);
    }

private:
    std::vector<std::uint32_t> slots_; // the entry's number plus one; 0 in a free slot
};
