// Blocks grow from small to a megabyte, so that a small table costs little and a large one wastes
// at most the end of its last block; a text longer than a block gets a block of its own.
#include "common/text_arena.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace skinledger {

namespace {

constexpr std::size_t firstBlockBytes = 1024;
constexpr std::size_t largestBlockBytes = 1 << 20;

} // namespace

TextArena::Place TextArena::append(std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < length) {
        const std::size_t next = blocks_.empty()
                                     ? firstBlockBytes
                                     : std::min(blocks_.back().capacity() * 2, largestBlockBytes);
        if (blocks_.size() == std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("too many text blocks");
        blocks_.emplace_back().reserve(std::max(next, length));
    }
    std::string& block = blocks_.back();
    const Place place{static_cast<std::uint32_t>(blocks_.size() - 1), storedLength(block.size())};
    for (std::string_view part : parts)
        block.append(part);
    return place;
}

std::uint32_t storedLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("text longer than 4 GiB");
    return static_cast<std::uint32_t>(length);
}

} // namespace skinledger
