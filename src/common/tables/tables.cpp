// Entries and look-ups of the collected tables: an absent key reads as the empty text or 0, and
// the empty key is neither set nor found.
#include "common/tables/tables.hpp"

namespace skinledger {

void BuffItemList::push_back(const BuffItem& item) {
    sales_.push_back({.texts = texts_.append({item.assetID, item.tradeTime, item.buffLink}),
                      .assetIDLength = storedLength(item.assetID.size()),
                      .tradeTimeLength = storedLength(item.tradeTime.size()),
                      .buffLinkLength = storedLength(item.buffLink.size()),
                      .marketName = names_.intern(item.marketName),
                      .buffPrice = item.buffPrice});
}

BuffItemView BuffItemList::operator[](std::size_t n) const {
    const Sale& sale = sales_[n];
    const std::string_view texts = texts_.view(
        sale.texts, std::size_t{sale.assetIDLength} + sale.tradeTimeLength + sale.buffLinkLength);
    return {.assetID = texts.substr(0, sale.assetIDLength),
            .buffPrice = sale.buffPrice,
            .marketName = names_.text(sale.marketName),
            .tradeTime = texts.substr(sale.assetIDLength, sale.tradeTimeLength),
            .buffLink = texts.substr(sale.assetIDLength + sale.tradeTimeLength)};
}

void BuffItemList::clear() {
    texts_.clear();
    names_.clear();
    sales_.clear();
}

bool TextTable::operator==(const TextTable& other) const {
    if (size() != other.size())
        return false;
    for (std::uint32_t n = 0; n < size(); ++n) {
        const std::uint32_t found = other.entries.find(entries.text(n));
        if (found == TextKeys::absent || other.entries.tail(found) != entries.tail(n))
            return false;
    }
    return true;
}

void TextTable::Assignment::operator=(std::string_view value) const {
    setEntry(table, key, value);
}

void RealTable::clear() {
    keys.clear();
    values.clear();
}

void RealTable::Assignment::operator=(double value) const {
    setEntry(table, key, value);
}

void setEntry(TextTable& table, std::string_view key, std::string_view value) {
    if (key.empty())
        return;
    const TextKeys::Entry entry = table.entries.findOrAdd(key, value);
    if (!entry.added)
        table.entries.setTail(entry.index, value);
}

void setEntry(RealTable& table, std::string_view key, double value) {
    if (key.empty())
        return;
    // The value goes in first, so that each key's value stays at its number when adding the key
    // fails.
    table.values.push_back(value);
    try {
        const TextKeys::Entry entry = table.keys.findOrAdd(key);
        if (entry.added)
            return;
        table.values.pop_back();
        table.values[entry.index] = value;
    } catch (...) {
        table.values.pop_back();
        throw;
    }
}

void prefetchEntry(const TextTable& table, std::string_view key) {
    table.entries.prefetch(key);
}

void prefetchEntry(const RealTable& table, std::string_view key) {
    table.keys.prefetch(key);
}

std::string_view valueOrDefault(const TextTable& table, std::string_view key) {
    const std::uint32_t found = key.empty() ? TextKeys::absent : table.entries.find(key);
    return found == TextKeys::absent ? std::string_view() : table.entries.tail(found);
}

double valueOrDefault(const RealTable& table, std::string_view key) {
    const std::uint32_t found = key.empty() ? TextKeys::absent : table.keys.find(key);
    return found == TextKeys::absent ? 0.0 : table.values[found];
}

} // namespace skinledger
