// Distinct texts numbered in the order they were added, found again through an open-addressing
// hash table whose slots hold each text's hash, so that a probe reads a text only when the hashes
// match. Each text may carry a tail, bytes kept right after it: a table's value.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "common/text_arena.hpp"

namespace skinledger {

class TextKeys {
public:
    static constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

    // The text's number, or `absent`.
    std::uint32_t find(std::string_view text) const;
    // Adds a text not yet present; its number.
    std::uint32_t add(std::string_view text, std::string_view tail = {});
    // The text's number, added first when absent.
    std::uint32_t intern(std::string_view text);
    void setTail(std::uint32_t index, std::string_view tail);
    // Starts loading the slot where the text's look-up begins.
    void prefetch(std::string_view text) const;

    std::string_view text(std::uint32_t index) const {
        const Key& key = keys_[index];
        return texts_.view(key.place, key.length);
    }
    std::string_view tail(std::uint32_t index) const {
        const Key& key = keys_[index];
        return texts_.view(key.place, std::size_t{key.length} + key.tailLength).substr(key.length);
    }
    std::size_t size() const { return keys_.size(); }
    void clear();

private:
    struct Key {
        TextArena::Place place;
        std::uint32_t length = 0;
        std::uint32_t tailLength = 0;
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // index + 1, or 0 when free
    };
    void place(Slot slot);

    TextArena texts_;
    std::vector<Key> keys_;
    std::vector<Slot> slots_; // a power of two long, at most half full, or empty
};

} // namespace skinledger
