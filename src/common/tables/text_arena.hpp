// Texts kept one after another in blocks, each found again by where it starts: millions of short
// texts cost their bytes and little more, where a string each would cost a heap block each.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <limits>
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

    // Room for `length` bytes after the last text, to be filled before the next append: where it
    // starts, and where to write. Inline, as tables append a few short texts at a time.
    struct Room {
        Place place;
        char* to = nullptr;
    };
    Room extend(std::size_t length) {
        if (blocks_.empty() || blocks_.back().size() - used_ < length)
            startBlock(length);
        // An offset lies within the first megabyte: a larger block holds one append alone.
        const Room room{
            {static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_)},
            blocks_.back().data() + used_};
        used_ += length;
        return room;
    }
    // Appends the parts one right after another; the place of the first. A part may be a view of
    // the arena's own texts: those lie before the room, clear of their copies.
    Place append(std::initializer_list<std::string_view> parts) {
        std::size_t length = 0;
        for (std::string_view part : parts)
            length += part.size();
        const Room room = extend(length);
        char* to = room.to;
        for (std::string_view part : parts) {
            if (!part.empty())
                std::memcpy(to, part.data(), part.size());
            to += part.size();
        }
        return room.place;
    }
    const char* at(Place place) const { return blocks_[place.block].data() + place.offset; }
    std::string_view view(Place place, std::size_t length) const { return {at(place), length}; }
    // Keeps the last, largest block for the texts that follow.
    void clear();

private:
    // A block with room for at least `length` bytes, where `used_` starts again at 0.
    void startBlock(std::size_t length);

    // Blocks never move, so views of them outlive an append. Each is as long as its room, the
    // last filled up to `used_`: texts are copied in without the string's own bookkeeping.
    std::deque<std::string> blocks_;
    std::size_t used_ = 0;
};

// Throws std::length_error; out of line, so that storedLength costs a comparison.
[[noreturn]] void refuseLongText();

// The length of a text that a table keeps; longer than 4 GiB is refused (std::length_error).
inline std::uint32_t storedLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max())
        refuseLongText();
    return static_cast<std::uint32_t>(length);
}

} // namespace skinledger
