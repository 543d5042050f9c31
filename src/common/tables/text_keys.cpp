// The keys' texts and tails, kept in the arena with their lengths before them.
#include "common/tables/text_keys.hpp"

#include <cstring>

namespace skinledger {

namespace {

std::size_t lengthBytes(std::uint32_t length) {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

// Writes the length in 7-bit groups, low first; just past it.
char* writeLength(char* to, std::uint32_t length) {
    for (; length >= 0x80; length >>= 7)
        *to++ = static_cast<char>((length & 0x7F) | 0x80);
    *to++ = static_cast<char>(length);
    return to;
}

char* writeText(char* to, std::string_view text) {
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

} // namespace

std::uint32_t TextKeys::find(std::string_view text) const {
    return probe(text, hashOfText(text)).entry;
}

TextKeys::Entry TextKeys::findOrAdd(std::string_view text, std::string_view tail) {
    const std::uint32_t hash = hashOfText(text);
    const HashSlots::Probe ended = probe(text, hash);
    if (ended.entry != absent)
        return {ended.entry, false};
    keys_.push_back(store(text, tail));
    try {
        slots_.add(ended, hash);
    } catch (...) {
        keys_.pop_back();
        throw;
    }
    return {static_cast<std::uint32_t>(keys_.size() - 1), true};
}

std::uint32_t TextKeys::intern(std::string_view text) {
    return findOrAdd(text).index;
}

// The tail follows its text, so a new tail of another length moves both.
void TextKeys::setTail(std::uint32_t index, std::string_view tail) {
    if (this->tail(index) != tail)
        keys_[index] = store(text(index), tail);
}

void TextKeys::clear() {
    texts_.clear();
    keys_.clear();
    slots_.clear();
}

// The text may be a view of the arena's own texts: it lies before the room, clear of its copy.
TextArena::Place TextKeys::store(std::string_view text, std::string_view tail) {
    const std::uint32_t length = storedLength(text.size());
    const std::uint32_t tailLength = storedLength(tail.size());
    const TextArena::Room room =
        texts_.extend(lengthBytes(length) + lengthBytes(tailLength) + length + tailLength);
    writeText(writeText(writeLength(writeLength(room.to, length), tailLength), text), tail);
    return room.place;
}

} // namespace skinledger
