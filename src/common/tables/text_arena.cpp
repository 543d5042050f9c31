// Blocks grow from small to a megabyte, so that a small table costs little and a large one wastes
// at most the end of its last block; a text longer than a block gets a block of its own.
#include "common/tables/text_arena.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace skinledger {

namespace {

constexpr std::size_t firstBlockBytes = 1024;
constexpr std::size_t largestBlockBytes = 1 << 20;

} // namespace

void TextArena::startBlock(std::size_t length) {
    const std::size_t next =
        blocks_.empty() ? firstBlockBytes : std::min(blocks_.back().size() * 2, largestBlockBytes);
    if (blocks_.size() == std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many text blocks");
    blocks_.emplace_back(std::max(next, length), '\0');
    used_ = 0;
}

void TextArena::clear() {
    if (blocks_.empty())
        return;
    blocks_.front().swap(blocks_.back());
    blocks_.resize(1);
    used_ = 0;
}

void refuseLongText() {
    throw std::length_error("text longer than 4 GiB");
}

} // namespace skinledger
