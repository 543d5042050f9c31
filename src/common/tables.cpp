// Entries and look-ups of the collected tables: an absent key reads as the empty text or 0, and
// the empty key is neither set nor found.
#include "common/tables.hpp"

#include <utility>

namespace skinledger {

void setEntry(TextTable& table, std::string_view key, std::string value) {
    if (!key.empty())
        table.insert_or_assign(std::string(key), std::move(value));
}

void setEntry(RealTable& table, std::string_view key, double value) {
    if (!key.empty())
        table.insert_or_assign(std::string(key), value);
}

std::string valueOrDefault(const TextTable& table, std::string_view key) {
    if (key.empty())
        return {};
    auto found = table.find(key);
    return found == table.end() ? std::string() : found->second;
}

double valueOrDefault(const RealTable& table, std::string_view key) {
    if (key.empty())
        return 0.0;
    auto found = table.find(key);
    return found == table.end() ? 0.0 : found->second;
}

} // namespace skinledger
