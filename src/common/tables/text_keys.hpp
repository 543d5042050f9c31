// Distinct texts numbered in the order they were added, found again through the hash slots. Each
// text may carry a tail, bytes kept right after it: a table's value. Emptied, the keys keep their
// slots and room for texts, as a vector keeps its capacity, so that refilling them to the same
// size allocates nothing; assigning empty keys hands the memory back.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/tables/hash_slots.hpp"
#include "common/tables/text_arena.hpp"

namespace skinledger {

class TextKeys {
public:
    static constexpr std::uint32_t absent = HashSlots::absent;

    // The text's number, or `absent`.
    std::uint32_t find(std::string_view text) const;
    struct Entry {
        std::uint32_t index = 0;
        bool added = false;
    };
    // The text's number; when absent, the text is added first, with the tail. One look-up for
    // both.
    Entry findOrAdd(std::string_view text, std::string_view tail = {});
    // The text's number, added first when absent.
    std::uint32_t intern(std::string_view text);
    void setTail(std::uint32_t index, std::string_view tail);
    // Starts loading the slot where the text's look-up begins, once the slots are too many to
    // stay in the cache.
    void prefetch(std::string_view text) const { slots_.prefetch(hashOfText(text)); }

    std::string_view text(std::uint32_t index) const {
        const char* at = texts_.at(keys_[index]);
        const std::uint32_t length = readLength(at);
        readLength(at);
        return {at, length};
    }
    std::string_view tail(std::uint32_t index) const {
        const char* at = texts_.at(keys_[index]);
        const std::uint32_t length = readLength(at);
        const std::uint32_t tailLength = readLength(at);
        return {at + length, tailLength};
    }
    std::size_t size() const { return keys_.size(); }
    void clear();

private:
    // A key is kept in the arena as the text's length, the tail's, the text and the tail, the
    // lengths in 7-bit groups, low first, the high bit set on all but the last: a key of a short
    // text costs two bytes more than its text, and its place besides.
    static std::uint32_t readLength(const char*& at) {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<std::uint8_t>(*at++);
            length |= std::uint32_t{byte & 0x7Fu} << shift;
            if (byte < 0x80)
                return length;
        }
    }
    HashSlots::Probe probe(std::string_view text, std::uint32_t hash) const {
        return slots_.probe(hash, [&](std::uint32_t index) { return this->text(index) == text; });
    }
    TextArena::Place store(std::string_view text, std::string_view tail);

    TextArena texts_;
    std::vector<TextArena::Place> keys_; // where each key starts in texts_, by number
    HashSlots slots_;
};

} // namespace skinledger
