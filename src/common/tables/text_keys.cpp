// The keys' hash, made for the ids and class keys that fill the tables, and the probing of their
// open-addressing slots.
#include "common/tables/text_keys.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/tables/compiler_builtins.hpp"

namespace skinledger {

namespace {

constexpr std::uint64_t mixSeed = 0xa0761d6478bd642f;
constexpr std::uint64_t mixOdd = 0xe7037ed1a0b428db;

std::uint64_t load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Texts longer than two words, such as market names: all but the last two words folded into the
// seed. Kept apart, so that the ids' hash stays small enough to be inlined.
[[gnu::noinline]] std::uint32_t hashOfLong(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t seed = mixSeed;
    for (; left > 16; at += 16, left -= 16)
        seed = foldedProduct(load8(at) ^ mixOdd, load8(at + 8) ^ seed);
    return static_cast<std::uint32_t>(
        foldedProduct(load8(at + left - 16) ^ mixOdd ^ text.size(), load8(at + left - 8) ^ seed));
}

// The keys are mostly ids of 10 to 20 digits and class keys of 20: read as two words, loaded so
// that they overlap rather than byte by byte, and mixed by one multiplication whose halves are
// folded together, so that every input bit reaches the low bits, which choose the slot.
std::uint32_t hashOf(std::string_view text) {
    const char* at = text.data();
    const std::size_t length = text.size();
    std::uint64_t first = 0, last = 0;
    if (length > 16)
        return hashOfLong(text);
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
    return static_cast<std::uint32_t>(foldedProduct(first ^ mixOdd ^ length, last ^ mixSeed));
}

// Appends the length in 7-bit groups, low first; the room holds five.
char* writeLength(char* to, std::uint32_t length) {
    for (; length >= 0x80; length >>= 7)
        *to++ = static_cast<char>((length & 0x7F) | 0x80);
    *to++ = static_cast<char>(length);
    return to;
}

} // namespace

std::uint32_t TextKeys::find(std::string_view text) const {
    if (slots_.empty())
        return absent;
    const Slot& slot = slots_[slotOf(text, hashOf(text))];
    return slot.entry == 0 ? absent : slot.entry - 1;
}

TextKeys::Entry TextKeys::findOrAdd(std::string_view text, std::string_view tail) {
    const std::uint32_t hash = hashOf(text);
    if (slots_.empty())
        return {add(text, tail, hash, 0), true};
    const std::size_t at = slotOf(text, hash);
    if (slots_[at].entry != 0)
        return {slots_[at].entry - 1, false};
    return {add(text, tail, hash, at), true};
}

std::uint32_t TextKeys::intern(std::string_view text) {
    return findOrAdd(text).index;
}

// The tail follows its text, so a new tail of another length moves both.
void TextKeys::setTail(std::uint32_t index, std::string_view tail) {
    if (this->tail(index) != tail)
        keys_[index] = store(text(index), tail);
}

void TextKeys::prefetch(std::string_view text) const {
    // Slots that fit in the nearest cache are there already: hashing for them would be waste.
    constexpr std::size_t cachedSlots = 32 * 1024 / sizeof(Slot);
    if (slots_.size() > cachedSlots)
        prefetchForReading(&slots_[hashOf(text) & (slots_.size() - 1)]);
}

void TextKeys::clear() {
    texts_.clear();
    keys_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

// The parts may be views of the arena's own texts: the arena copies them before it moves on.
TextArena::Place TextKeys::store(std::string_view text, std::string_view tail) {
    char lengths[10];
    char* end =
        writeLength(writeLength(lengths, storedLength(text.size())), storedLength(tail.size()));
    return texts_.append({{lengths, static_cast<std::size_t>(end - lengths)}, text, tail});
}

// `at` is the free slot where the text's probe ended, unless the slots grow first.
std::uint32_t TextKeys::add(std::string_view text, std::string_view tail, std::uint32_t hash,
                            std::size_t at) {
    if (keys_.size() >= absent - 1)
        throw std::length_error("too many texts");
    // Kept at most half full, so that probe runs stay short.
    if ((keys_.size() + 1) * 2 > slots_.size()) {
        grow();
        at = freeSlot(hash);
    }
    const auto index = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(store(text, tail));
    slots_[at] = {hash, index + 1};
    return index;
}

void TextKeys::grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.entry != 0)
            slots_[freeSlot(slot.hash)] = slot;
}

std::size_t TextKeys::freeSlot(std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].entry != 0)
        at = (at + 1) & mask;
    return at;
}

// Inline: it is every look-up's path.
inline std::size_t TextKeys::slotOf(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    for (; slots_[at].entry != 0; at = (at + 1) & mask)
        if (slots_[at].hash == hash && this->text(slots_[at].entry - 1) == text)
            break;
    return at;
}

} // namespace skinledger
