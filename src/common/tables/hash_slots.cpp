// The slots' growth, and the hash of long texts, kept apart so that the short ids' hash stays
// small enough to be inlined.
#include "common/tables/hash_slots.hpp"

#include <algorithm>
#include <stdexcept>

namespace skinledger {

// All but the last two words folded into the seed, then those two as a short text's.
std::uint32_t textHash::ofLongText(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t folded = seed;
    for (; left > 16; at += 16, left -= 16)
        folded = foldedProduct(load8(at) ^ odd, load8(at + 8) ^ folded);
    return static_cast<std::uint32_t>(
        foldedProduct(load8(at + left - 16) ^ odd ^ text.size(), load8(at + left - 8) ^ folded));
}

void HashSlots::add(Probe ended, std::uint32_t hash) {
    if (count_ >= absent - 1)
        throw std::length_error("too many entries");
    if ((std::size_t{count_} + 1) * 2 > slots_.size()) {
        grow();
        ended.slot = freeSlot(hash);
    }
    slots_[ended.slot] = {hash, ++count_};
}

void HashSlots::clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

void HashSlots::grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.entry != 0)
            slots_[freeSlot(slot.hash)] = slot;
}

std::size_t HashSlots::freeSlot(std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].entry != 0)
        at = (at + 1) & mask;
    return at;
}

} // namespace skinledger
