#include "common/text_keys.hpp"

#include <functional>
#include <stdexcept>

namespace skinledger {

namespace {

std::uint32_t hashOf(std::string_view text) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

} // namespace

std::uint32_t TextKeys::find(std::string_view text) const {
    if (slots_.empty())
        return absent;
    const std::uint32_t hash = hashOf(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask)
        if (slots_[at].hash == hash && this->text(slots_[at].entry - 1) == text)
            return slots_[at].entry - 1;
    return absent;
}

std::uint32_t TextKeys::add(std::string_view text, std::string_view tail) {
    if (keys_.size() >= absent - 1)
        throw std::length_error("too many texts");
    const auto index = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(
        {texts_.append({text, tail}), storedLength(text.size()), storedLength(tail.size())});
    // Kept at most half full, so that probe runs stay short.
    if (keys_.size() * 2 > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.entry != 0)
                place(slot);
    }
    place({hashOf(text), index + 1});
    return index;
}

std::uint32_t TextKeys::intern(std::string_view text) {
    const std::uint32_t found = find(text);
    return found != absent ? found : add(text);
}

// The tail follows its text, so a new tail of another length moves both.
void TextKeys::setTail(std::uint32_t index, std::string_view tail) {
    Key& key = keys_[index];
    if (this->tail(index) == tail)
        return;
    key.place = texts_.append({text(index), tail});
    key.tailLength = storedLength(tail.size());
}

void TextKeys::prefetch(std::string_view text) const {
    if (!slots_.empty())
        __builtin_prefetch(&slots_[hashOf(text) & (slots_.size() - 1)]);
}

void TextKeys::clear() {
    texts_.clear();
    keys_.clear();
    slots_.clear();
}

void TextKeys::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != 0)
        at = (at + 1) & mask;
    slots_[at] = slot;
}

} // namespace skinledger
