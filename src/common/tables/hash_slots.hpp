// The open-addressing hash table under every table of distinct texts: slots that hold an entry's
// hash and number, probed linearly, kept at most half full, so that a look-up compares an entry
// only when the hashes match. The entries themselves, numbered from 0 in the order added, are
// kept by the table's user, who says how one is compared; the text hash made for the ids and
// names that fill them stands beside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "common/tables/compiler_builtins.hpp"

namespace skinledger {

class HashSlots {
public:
    static constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

    // Where a look-up ended: at the entry found, or at the free slot where it would go.
    struct Probe {
        std::size_t slot = 0;
        std::uint32_t entry = absent;
    };
    // The look-up of an entry of the hash for which `matches(entry)` holds. Inline: it is every
    // look-up's path.
    template <class Matches> Probe probe(std::uint32_t hash, Matches matches) const {
        if (slots_.empty())
            return {};
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        for (; slots_[at].entry != 0; at = (at + 1) & mask)
            if (slots_[at].hash == hash && matches(slots_[at].entry - 1))
                return {at, slots_[at].entry - 1};
        return {at};
    }
    // Numbers the next entry where the probe for it ended; the slots grow first when they would
    // be more than half full. Its number is the count of entries added before it.
    void add(Probe ended, std::uint32_t hash);
    std::size_t size() const { return count_; }
    // Starts loading the slot where a look-up of the hash begins, once the slots are too many to
    // stay in the cache.
    void prefetch(std::uint32_t hash) const {
        constexpr std::size_t cachedSlots = 32 * 1024 / sizeof(Slot);
        if (slots_.size() > cachedSlots)
            prefetchForReading(&slots_[hash & (slots_.size() - 1)]);
    }
    // Empties the slots, keeping their room.
    void clear();

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // number + 1, or 0 when free
    };
    void grow();
    // The first free slot from the hash's place on.
    std::size_t freeSlot(std::uint32_t hash) const;

    std::vector<Slot> slots_; // a power of two long, at most half full, or empty
    std::uint32_t count_ = 0;
};

namespace textHash {

inline constexpr std::uint64_t seed = 0xa0761d6478bd642f;
inline constexpr std::uint64_t odd = 0xe7037ed1a0b428db;

inline std::uint64_t load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline std::uint64_t load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Texts longer than two words, such as market names.
std::uint32_t ofLongText(std::string_view text);

} // namespace textHash

// The keys are mostly ids of 10 to 20 digits and class keys of 20: read as two words, loaded so
// that they overlap rather than byte by byte, and mixed by one multiplication whose halves are
// folded together, so that every input bit reaches the low bits, which choose the slot. Inline,
// so that the ids' look-ups make no call.
inline std::uint32_t hashOfText(std::string_view text) {
    using namespace textHash;
    const char* at = text.data();
    const std::size_t length = text.size();
    std::uint64_t first = 0, last = 0;
    if (length > 16)
        return ofLongText(text);
    if (length >= 8) {
        first = load8(at);
        last = load8(at + length - 8);
    } else if (length >= 4) {
        first = load4(at);
        last = load4(at + length - 4);
    } else if (length > 0) {
        const auto byte = [&](std::size_t n) { return std::uint64_t{std::uint8_t(at[n])}; };
        first = byte(0) << 16 | byte(length / 2) << 8 | byte(length - 1);
    }
    return static_cast<std::uint32_t>(foldedProduct(first ^ odd ^ length, last ^ seed));
}

} // namespace skinledger
