// Texts kept one after another in blocks, each found again by where it starts: millions of short
// texts cost their bytes and little more, where a string each would cost a heap block each.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace skinledger {

class TextArena {
public:
    // Where a text starts. Places, unlike pointers, stay right in a copy of the arena.
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
    };

    // Appends the parts one right after another; the place of the first. A part may be a view of
    // the arena's own texts.
    Place append(std::initializer_list<std::string_view> parts);
    std::string_view view(Place place, std::size_t length) const {
        return std::string_view(blocks_[place.block]).substr(place.offset, length);
    }
    void clear() { blocks_.clear(); }

private:
    std::deque<std::string> blocks_; // blocks never move, so views of them outlive an append
};

// The length of a text that a table keeps; longer than 4 GiB is refused (std::length_error).
std::uint32_t storedLength(std::size_t length);

} // namespace skinledger
